/*
 * Tests the local save file and the player's answer to an offered cloud text, without going
 * through game services. Starting the farm writes the store's save text to GameData.txt. The
 * offer() helper then plants a text in dovrel_engine and waits for the panel, where Yes merges it
 * and reopens the farm and No settles the offer. A rejected text must leave file, store and scene
 * as they were.
 */
#include <gtest/gtest.h>

#include "FarmFixture.h"
#include "TempDir.h"
#include "app/StateDump.h"
#include "farm/cameraMovement.h"
#include "shell/SaveLayout.h"
#include "shell/dovrel_engine.h"
#include "shell/saveDATA.h"
#include "state/GameOutbound.h"

using namespace qm;

namespace {

class SaveDataTest : public FarmFixture {
protected:
    void SetUp() override {
        FarmFixture::SetUp();
        dataDir = dir.path;
    }
    std::string savedFile() { return readBytes(dir.file("GameData.txt")); }
    saveDATA& save() {
        saveDATA* s = saveDATA::find(*eng);
        if (!s) throw std::runtime_error("no saveDATA on Engine");
        return *s;
    }
    // The cloud text that reached the farm and waits for the player's answer.
    void offer(const std::string& text) {
        dovrel_engine* boot = dovrel_engine::find(*eng);
        ASSERT_NE(boot, nullptr);
        // Both fields are filled by hand in place of a cloud read; the run gives the farm time to
        // notice them. A failed ASSERT leaves only this helper, so the calling test still goes on.
        boot->loadedstring = text;
        boot->dataOnServer = true;
        run(0.7);
        ASSERT_TRUE(shown("UI Root/save_panel"));
        ASSERT_TRUE(cameraMovement::isStopCameraFun);
    }
    TempDir dir;
};

} // namespace

TEST_F(SaveDataTest, StartWritesTheStoresSaveTextAsUtf8AtFullListLengths) {
    store.setText("PlayerName", "Zoë");
    // Both lists are stored far shorter than the layout, yet the file must parse, which needs
    // every section at full length.
    store.setText("FarmStoreItemsCount", "3,4");
    store.setText("levelBatch", "1");
    enter();
    const std::string file = savedFile();
    EXPECT_EQ(file, writeSaveText(saveValuesOf(store)));
    EXPECT_NE(file.find(",Zoë,\n"), std::string::npos);
    std::string why;
    auto v = parseSaveText(file, &why);
    ASSERT_TRUE(v) << why;
    EXPECT_EQ(v->farm[kFarmListAt], 3);
    EXPECT_EQ(v->farm[kFarmListAt + 1], 4);
    // The level section holds levelDetail first, so index kLevelCount is the first levelBatch
    // entry.
    EXPECT_EQ(v->level[kLevelCount], 1);
    EXPECT_EQ(save().fileBytes, file);
    // The first start marks the cloud text as still to be offered.
    EXPECT_EQ(store.getInt("isLoadFromServer"), 1);
}

TEST_F(SaveDataTest, NoDataFolderKeepsNoFileAndStillAnswers) {
    dataDir.clear();
    enter();
    EXPECT_TRUE(save().localFile().empty());
    // With no file to write, the save text is still built and kept in memory.
    EXPECT_NE(save().fileBytes.find("#FarmDataEntry#"), std::string::npos);
    EXPECT_FALSE(save().ReadGameDataLocally());
}

TEST_F(SaveDataTest, CloudSaveRequestRewritesTheFileOnlyOnceTheOfferIsSettled) {
    enter();
    // The outbound port has to be this saveDATA object, or the requests below would test something
    // else.
    ASSERT_EQ(&outbound(*eng).cloudSave(), static_cast<CloudSaveOutbound*>(&save()));
    store.setInt("Total_cash", 777);
    outbound(*eng).cloudSave().requestCloudSave();
    run(0.1);
    auto coinsSaved = [&] {
        auto v = parseSaveText(savedFile(), nullptr);
        // An unreadable file gives -1, so the last check needs a text that parses as well as the
        // right coins.
        return v ? v->farm[2] : -1;
    };
    EXPECT_NE(coinsSaved(), 777) << "saved while the cloud text is still to be offered";
    store.setInt("isLoadFromServer", 0);
    outbound(*eng).cloudSave().requestCloudSave();
    run(0.1);
    EXPECT_EQ(coinsSaved(), 777);
}

TEST_F(SaveDataTest, DeclinedOfferFreesTheFarmAndIsNotMadeAgain) {
    enter();
    // The marker alone is no valid save text, which does not matter because No never merges it.
    offer("#FarmDataEntry#\n");
    tap("UI Root/save_panel/prompt/saveNo");
    run(1);
    EXPECT_FALSE(shown("UI Root/save_panel"));
    EXPECT_FALSE(cameraMovement::isStopCameraFun);
    EXPECT_EQ(store.getInt("isLoadFromServer"), 0);
    EXPECT_GE(count("promptOutSound"), 1);
}

TEST_F(SaveDataTest, AcceptedTextIsMergedAndTheFarmOpensAgain) {
    enter();
    SaveValues v = saveValuesOf(store);
    v.farm[2] = 4321;  // coins
    v.playerName = "Birch";
    offer(writeSaveText(v));
    // Read after the offer, so a higher count can come only from the answer.
    const unsigned long long loads = eng->sceneLoads();
    tap("UI Root/save_panel/prompt/saveYes");
    run(0.2);
    EXPECT_EQ(store.getInt("Total_cash"), 4321);
    EXPECT_EQ(store.getText("PlayerName"), "Birch");
    EXPECT_EQ(store.getInt("isLoadFromServer"), 0);
    EXPECT_EQ(store.getInt("askedForData"), 1);
    EXPECT_GT(eng->sceneLoads(), loads);
    EXPECT_EQ(eng->sceneName(), "home");
    EXPECT_EQ(savedFile(), writeSaveText(v)) << "the accepted text is the save file";
}

TEST_F(SaveDataTest, AcceptedTextThatIsRejectedChangesNothing) {
    enter();
    SaveValues v = saveValuesOf(store);
    v.farm[2] = 4321;
    std::string text = writeSaveText(v);
    // The parser takes only the exact words True and False, so this spoils both kinds. Each word
    // must occur in the text, because replace() throws when find() returns npos.
    text.replace(text.find("True"), 4, "true");
    text.replace(text.find("False"), 5, "true");  // whichever flag comes first
    const std::string fileBefore = savedFile();
    nlohmann::json before = dumpState(store);
    LogCapture log;
    offer(text);
    const unsigned long long loads = eng->sceneLoads();
    tap("UI Root/save_panel/prompt/saveYes");
    run(1);
    nlohmann::json after = dumpState(store);
    // The one key left out of the comparison, as a Yes may set it even for a rejected text.
    // isLoadFromServer stays in, so the offer must remain unsettled.
    after.erase("askedForData");
    EXPECT_EQ(after, before);
    EXPECT_EQ(savedFile(), fileBefore);
    EXPECT_EQ(eng->sceneLoads(), loads);
    EXPECT_FALSE(shown("UI Root/save_panel"));
    EXPECT_FALSE(cameraMovement::isStopCameraFun);
    EXPECT_TRUE(log.contains("rejected"));
}

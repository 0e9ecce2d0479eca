/*
 * Drives the farm's cloud save from sign-in to commit against game services that the tests script.
 * A test prepares the store and the snapshot, calls enter() to start the farm, then runs it so
 * that answers can arrive. A cloud text read at start is offered on the save panel, and while
 * isLoadFromServer stays 1 a requested cloud save is held back. The local file keeps UTF-8 while
 * the cloud gets an ASCII copy, so several checks compare through asciiCopy(). The last test swaps
 * in the desktop services and a real folder.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "FarmFixture.h"
#include "TempDir.h"
#include "app/StateDump.h"
#include "platform/desktop/DesktopGameServices.h"
#include "platform/fake/ScriptedGameServices.h"
#include "shell/SaveLayout.h"
#include "shell/dovrel_engine.h"
#include "shell/saveDATA.h"
#include "state/GameOutbound.h"

using namespace qm;

namespace {

const char* kSnap = saveDATA::kSnapshot;

// The farm entered with game services whose answers come at the next pump, the player signed in.
class SaveCloudTest : public FarmFixture {
protected:
    void SetUp() override {
        FarmFixture::SetUp();
        // The folder and services are set here but used from enter() on, so a test can still
        // replace them before that call.
        dataDir = dir.path;
        services = &gs;
        gs.setSignedIn(true);
        gs.setSignInAnswer(true);
    }
    std::string savedFile() { return readBytes(dir.file("GameData.txt")); }
    dovrel_engine& boot() {
        dovrel_engine* b = dovrel_engine::find(*eng);
        if (!b) throw std::runtime_error("no dovrel_engine on Engine");
        return *b;
    }
    // Another device's save text: this store's, with other coins and name.
    std::string otherText(int coins, const std::string& name) {
        // Starting from the store's own values leaves coins and name as the two differences a
        // merge could bring in.
        SaveValues v = saveValuesOf(store);
        v.farm[2] = coins;
        v.playerName = name;
        return writeSaveText(v);
    }
    static int coinsIn(const std::string& text) {
        auto v = parseSaveText(text, nullptr);
        // A text that does not parse gives -1, which matches none of the coin amounts used here.
        return v ? v->farm[2] : -1;
    }
    // Zero means the offer has been answered. Without it a requested cloud save does not reach the
    // file or the cloud.
    void settled() { store.setInt("isLoadFromServer", 0); }
    void askCloudSave() {
        outbound(*eng).cloudSave().requestCloudSave();
        // The request is not finished when it returns; the run gives the services pumps in which
        // to answer.
        run(0.2);
    }
    TempDir dir;
    ScriptedGameServices gs{achievementDefinitionsIn(QM_SOURCE_DIR "/assets")};
};

} // namespace

TEST_F(SaveCloudTest, SignedInStartOffersTheCloudTextAsAscii) {
    const std::string zoe = otherText(4321, "Zoë");
    gs.setSnapshot(kSnap, zoe);
    enter();
    EXPECT_TRUE(shown("UI Root/save_panel"));
    // The two bytes of ë have already become one question mark here, which is why the merged name
    // below is "Zo?".
    EXPECT_EQ(boot().loadedstring, asciiCopy(zoe));
    EXPECT_EQ(store.getInt("isLoadFromServer"), 1) << "only the player's answer settles the offer";
    tap("UI Root/save_panel/prompt/saveYes");
    run(0.2);
    EXPECT_EQ(store.getInt("Total_cash"), 4321);
    EXPECT_EQ(store.getText("PlayerName"), "Zo?");
    EXPECT_EQ(store.getInt("isLoadFromServer"), 0);
}

TEST_F(SaveCloudTest, EmptyCloudAtStartGetsTheLocalStateAndOffersNothing) {
    store.setInt("Total_cash", 650);
    enter();
    run(0.2);
    EXPECT_FALSE(shown("UI Root/save_panel"));
    // An empty snapshot is filled from the local file at start, without a request and although the
    // offer flag is still 1.
    EXPECT_EQ(gs.snapshot(kSnap), savedFile());
    EXPECT_EQ(coinsIn(gs.snapshot(kSnap)), 650);
    EXPECT_EQ(store.getInt("isLoadFromServer"), 1);
}

// What the services hold after each kind of open, read or commit failure, and what the game did.
TEST_F(SaveCloudTest, FailuresAtStartChangeNothingAndKeepTheOffer) {
    struct Case {
        const char* name;
        ScriptedGameServices::Fail fail;
        bool online;
    };
    for (const Case& c : {Case{"open", ScriptedGameServices::Fail::Open, true},
                          Case{"read", ScriptedGameServices::Fail::Read, true},
                          Case{"offline", ScriptedGameServices::Fail::None, false}}) {
        SCOPED_TRACE(c.name);
        const std::string birch = otherText(4321, "Birch");
        gs.setSnapshot(kSnap, birch);
        gs.setFailing(c.fail);
        gs.setOnline(c.online);
        // The cases share one store, so flag and coins are set again before each start.
        store.setInt("isLoadFromServer", 1);
        store.setInt("Total_cash", 100);
        enter();
        // Counted after enter(), so the farm's own first load is not taken for a reopening.
        const unsigned long long loads = eng->sceneLoads();
        nlohmann::json before = dumpState(store);
        run(1);
        // A failure must not pass for an empty cloud: that would upload the local 100 coins over
        // the 4321 held there.
        EXPECT_EQ(dumpState(store), before);
        EXPECT_EQ(eng->sceneLoads(), loads) << "the farm is not opened again";
        EXPECT_FALSE(shown("UI Root/save_panel"));
        EXPECT_TRUE(boot().loadedstring.empty());
        EXPECT_EQ(gs.snapshot(kSnap), birch) << "the cloud copy is untouched";
        // Asked for, a cloud save is still held back while the offer stands.
        askCloudSave();
        EXPECT_EQ(gs.snapshot(kSnap), birch);
        gs.setFailing(ScriptedGameServices::Fail::None);
        gs.setOnline(true);
    }
}

TEST_F(SaveCloudTest, CloudSaveCommitsTheFileInAsciiWhenAsked) {
    store.setText("PlayerName", "Zoë Żółw");
    settled();
    enter();
    // Changed after the start, so 777 can reach the file only through the save request.
    store.setInt("Total_cash", 777);
    askCloudSave();
    const std::string file = savedFile();
    EXPECT_NE(file.find(",Zoë Żółw,\n"), std::string::npos) << "the local file keeps UTF-8";
    EXPECT_EQ(coinsIn(file), 777);
    EXPECT_EQ(gs.snapshot(kSnap), asciiCopy(file));
    // Each of ë, Ż, ó and ł becomes one question mark, while the space and the w stay.
    EXPECT_NE(gs.snapshot(kSnap).find(",Zo? ???w,\n"), std::string::npos);
    EXPECT_EQ(boot().loadedstring, file);
}

TEST_F(SaveCloudTest, CloudSaveThatCannotReachTheCloudStillWritesTheFile) {
    for (auto fail : {ScriptedGameServices::Fail::Open, ScriptedGameServices::Fail::Commit}) {
        gs.setSnapshot(kSnap, "old");
        gs.setFailing(fail);
        settled();
        enter();
        // The local write must not depend on the cloud: the file gets 777 whether the open or the
        // commit fails, and the snapshot stays as it was.
        store.setInt("Total_cash", 777);
        askCloudSave();
        EXPECT_EQ(coinsIn(savedFile()), 777);
        EXPECT_EQ(gs.snapshot(kSnap), "old");
    }
    // Signed out, nothing is opened and the file is all there is.
    gs.setFailing(ScriptedGameServices::Fail::None);
    gs.setSignedIn(false);
    gs.setSignInAnswer(false);
    enter();
    // One more than the loop's 777, so a file left from there cannot satisfy the check.
    store.setInt("Total_cash", 778);
    askCloudSave();
    EXPECT_EQ(coinsIn(savedFile()), 778);
    EXPECT_EQ(gs.snapshot(kSnap), "old");
}

TEST_F(SaveCloudTest, SignInAtStartIsAskedOnceAndADeclineIsLogged) {
    gs.setSignedIn(false);
    gs.setSignInAnswer(false);
    gs.setSnapshot(kSnap, otherText(4321, "Birch"));
    // Has to exist before enter(), since the declined sign-in is logged during the start.
    LogCapture log;
    enter();
    run(0.2);
    EXPECT_EQ(gs.signInRequests(), 1);
    EXPECT_TRUE(log.contains("save data login failed"));
    EXPECT_FALSE(shown("UI Root/save_panel"));

    gs.setSignInAnswer(true);
    enter();
    // The count goes from 1 to 2: one request for each start, with no retry inside a run.
    EXPECT_EQ(gs.signInRequests(), 2);
    EXPECT_TRUE(gs.isSignedIn());
    EXPECT_TRUE(shown("UI Root/save_panel")) << "signed in at start, the cloud text is read";
}

// On opening to read, the other device's copy wins when it holds data, else ours is kept; the
// kept text is then read and offered.
TEST_F(SaveCloudTest, ConflictAtStartKeepsTheOtherCopyWhenItHasData) {
    struct Case {
        const char* name;
        bool otherHasData;
    };
    for (const Case& c : {Case{"other has data", true}, Case{"other is empty", false}}) {
        SCOPED_TRACE(c.name);
        store.setInt("isLoadFromServer", 1);
        gs.setSnapshot(kSnap, otherText(1, "Ours"));
        const std::string other = c.otherHasData ? otherText(4321, "Birch") : std::string();
        // Armed before enter(), so the conflict hits the open that reads at start.
        gs.conflictNextOpen(other);
        enter();
        run(0.2);
        // When the other copy is empty, the text kept is this device's save file in ASCII, not the
        // one-coin "Ours" snapshot set above.
        const std::string kept = c.otherHasData ? other : asciiCopy(savedFile());
        EXPECT_EQ(gs.snapshot(kSnap), kept);
        EXPECT_EQ(boot().loadedstring, kept);
        EXPECT_TRUE(shown("UI Root/save_panel"));
    }
}

TEST_F(SaveCloudTest, ConflictOnSavingIsResolvedThenThisDevicesTextCommitted) {
    settled();
    enter();
    // Armed after enter(), so it meets the open made for saving. The other copy's 4321 coins must
    // not end up in the snapshot, which gets this device's 777.
    gs.conflictNextOpen(otherText(4321, "Birch"));
    store.setInt("Total_cash", 777);
    askCloudSave();
    EXPECT_EQ(gs.snapshot(kSnap), asciiCopy(savedFile()));
    EXPECT_EQ(coinsIn(gs.snapshot(kSnap)), 777);
}

// A restart while an answer is on its way: the old run's answer reaches nobody, the new run's
// own answer offers the text once.
TEST_F(SaveCloudTest, AnswerForAnEndedRunIsDropped) {
    gs.setLatencyPumps(30);
    const std::string birch = otherText(4321, "Birch");
    gs.setSnapshot(kSnap, birch);
    enter();
    enter();
    // Without an answer still under way the test would prove nothing about dropping one.
    ASSERT_TRUE(gs.pending());
    // Has to last longer than the 30 pumps of latency; the final pending() check confirms that it
    // did.
    run(1.5);
    EXPECT_TRUE(shown("UI Root/save_panel"));
    EXPECT_EQ(boot().loadedstring, birch);
    EXPECT_FALSE(gs.pending());
}

// The desktop's services on a folder a sync tool shares: the other machine's conflict copy is
// kept, offered and merged, and this machine's next cloud save replaces it in the folder.
TEST_F(SaveCloudTest, ASyncedFoldersConflictCopyIsKeptOfferedAndThenSavedOver) {
    TempDir synced;
    ServicesSettings settings;
    settings.cloudFolder = synced.path;
    DesktopGameServices desk(dir.path, settings, achievementDefinitionsIn(QM_SOURCE_DIR "/assets"));
    services = &desk;
    const std::string birch = otherText(4321, "Birch");
    // Each temporary stream closes at the end of its statement, so both files are complete before
    // the farm starts.
    std::ofstream(synced.file(kSnap)) << otherText(1, "Ours");
    std::ofstream(synced.file(std::string(kSnap) + ".sync-conflict-20260301-080000-XYZ")) << birch;
    enter();
    run(0.2);
    EXPECT_EQ(readBytes(synced.file(kSnap)), birch);
    EXPECT_TRUE(SnapshotFolder(synced.path).conflictCopies(kSnap).empty());
    ASSERT_TRUE(shown("UI Root/save_panel"));
    tap("UI Root/save_panel/prompt/saveYes");
    run(0.2);
    EXPECT_EQ(store.getInt("Total_cash"), 4321);
    EXPECT_EQ(store.getText("PlayerName"), "Birch");
    // Differs from the merged 4321, so the folder's text must come from this save and not from the
    // conflict copy.
    store.setInt("Total_cash", 4400);
    askCloudSave();
    EXPECT_EQ(readBytes(synced.file(kSnap)), asciiCopy(savedFile()));
    EXPECT_EQ(coinsIn(readBytes(synced.file(kSnap))), 4400);
    // desk and synced are locals that end with this body, while eng belongs to the fixture and
    // would outlive them.
    eng.reset();  // the game goes before its services
}

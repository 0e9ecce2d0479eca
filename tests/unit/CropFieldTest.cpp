#include <string>
#include <vector>

#include "FarmFixture.h"
#include "engine/Clock.h"
#include "farm/FarmSelection.h"
#include "farm/FarmTimePrompt.h"
#include "farm/cropHandling.h"

using namespace qm;

// The lemon field (Vegtable3) of the game's farm, bought, with three plots.
class CropFieldTest : public FarmFixture {
protected:
    void SetUp() override {
        FarmFixture::SetUp();
        store.setInt("Vegtable3_isBought", 1);
        store.setInt("Vegtable3_baseNo", 3);
    }
    void enterField() {
        enter();
        Node* n = eng->find("vegetables/lemon_veg");
        ASSERT_NE(n, nullptr);
        field = n->get<cropHandling>();
        ASSERT_NE(field, nullptr);
    }
    std::string ago(int seconds) { return ticksToText(clock.nowTicks() - int64_t(seconds) * kTicksPerSecond); }
    Node* plot(int k) { return eng->find("vegetables/lemon_veg/base" + std::to_string(k)); }

    cropHandling* field = nullptr;
};

// What is left of a 300 s lemon is read from its planting time whenever the field starts.
TEST_F(CropFieldTest, TheFieldStartsFromThePlantingTimes) {
    struct Case {
        const char* what;
        bool stored;
        int secondsAgo;
        const char* tag;
        int left;
    };
    const std::vector<Case> cases = {
        {"planted 90 s ago", true, 90, "notReady", 210},
        {"planted 299 s ago", true, 299, "notReady", 1},
        {"time ran out", true, 300, "ready", 0},
        {"long ripe", true, 100000, "ready", 0},
        {"clock set back", true, -500, "notReady", 300},
        {"no time stored", false, 0, "ready", 0},
    };
    enterField();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.setText("Vegtable3_StartedBase", "##2");
        store.setText("Vegtable32_StartedTime", c.stored ? ago(c.secondsAgo) : "");
        field->startUp();
        EXPECT_EQ(plot(2)->tag, c.tag);
        EXPECT_EQ(field->remainigTimeAll[1], c.left);
        EXPECT_EQ(plot(1)->tag, "notStarted");
        // The picture follows: young, half grown after half the time, ripe at the end.
        std::string picture = c.left == 0 ? "lemon" : c.left <= 150 ? "herb" : "seedling";
        EXPECT_EQ(plot(2)->child(0)->sprite->id, picture);
    }
}

TEST_F(CropFieldTest, GrowingEntriesThatAreNoOwnedPlotAreIgnoredAndLogged) {
    store.setText("Vegtable3_StartedBase", "##0##2##7##x");
    store.setText("Vegtable32_StartedTime", ago(10));
    LogCapture log;
    enterField();
    EXPECT_EQ(plot(2)->tag, "notReady");
    for (int k : {1, 3}) EXPECT_EQ(plot(k)->tag, "notStarted") << k;
    EXPECT_TRUE(log.contains("growing plot 0 is not one of the 3 owned"));
    EXPECT_TRUE(log.contains("growing plot 7 is not one of the 3 owned"));
    EXPECT_TRUE(log.contains("\"x\" is no plot number"));
    EXPECT_EQ(store.getText("Vegtable3_StartedBase"), "##0##2##7##x") << "the start writes nothing";
}

// A crop slower than the old fixed 300 s step back is still ripe after the finish and a restart.
TEST_F(CropFieldTest, TheInstantFinishHoldsForAnyGrowthTime) {
    store.setInt("Total_gem", 500);
    enterField();
    field->preparationTime = 3600;
    store.setText("Vegtable3_StartedBase", "##1");
    store.setText("Vegtable31_StartedTime", ago(600));
    field->startUp();
    ASSERT_EQ(field->remainigTimeAll[0], 3000);
    field->ClickedOnChild_checkIT(plot(1));
    ASSERT_TRUE(FarmTimePrompt::isOpen(*eng));
    EXPECT_EQ(text("UI Root/TimePrompt/instantBtn/no"), "100");
    field->instantGrow();
    EXPECT_EQ(store.getInt("Total_gem"), 400);
    EXPECT_EQ(plot(1)->tag, "ready");
    EXPECT_EQ(store.getText("Vegtable31_StartedTime"), ago(3600));
    EXPECT_EQ(FarmSelection::selectedBaseParent, nullptr);
    field->startUp();  // as the next launch does
    EXPECT_EQ(plot(1)->tag, "ready");
    // Finishing a ripe plot again costs nothing.
    field->instantGrow();
    EXPECT_EQ(store.getInt("Total_gem"), 400);
}

// A store that cannot save changes nothing: no gems taken, no plot planted, finished or cut.
TEST_F(CropFieldTest, NothingHappensWhenTheStateCannotBeSaved) {
    store.setInt("Total_gem", 50);
    store.setInt("Total_cash", 500);
    store.setText("Vegtable3_StartedBase", "##1##2");
    store.setText("Vegtable31_StartedTime", ago(100));
    store.setText("Vegtable32_StartedTime", ago(1000));
    enterField();
    field->ClickedOnChild_checkIT(plot(1));
    ASSERT_TRUE(FarmTimePrompt::isOpen(*eng));
    store.setWritable(false);
    field->instantGrow();
    EXPECT_FALSE(field->cuttingProcess(plot(2)));
    field->startMakingProcess(plot(3));
    field->AddNewBase();
    field->AddNewBase();
    EXPECT_EQ(store.getInt("Total_gem"), 50);
    EXPECT_EQ(store.getInt("Total_cash"), 500);
    EXPECT_EQ(store.getInt("Vegtable3_baseNo"), 3);
    EXPECT_EQ(store.getInt("FarmStoreCurrentCount"), 0);
    EXPECT_EQ(store.getText("Vegtable3_StartedBase"), "##1##2");
    EXPECT_EQ(plot(1)->tag, "notReady");
    EXPECT_EQ(plot(2)->tag, "ready");
    EXPECT_EQ(plot(3)->tag, "notStarted");
    EXPECT_GE(count("errorSound"), 3);
}

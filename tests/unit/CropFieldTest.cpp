#include <string>
#include <vector>

#include "FarmFixture.h"
#include "TestAssets.h"
#include "farm/FarmComponents.h"
#include "platform/fake/MemoryStore.h"
#include "engine/Clock.h"
#include "farm/FarmSelection.h"
#include "farm/FarmTimePrompt.h"
#include "farm/cropHandling.h"
#include "platform/StateHelpers.h"
#include "state/GameOutbound.h"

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

// The tutorial's local branches: the starter crop is free to buy and to finish, and each step
// the player takes on it tells the tutorial to move on.
namespace {
struct TutorialRecorder : FarmTutorialOutbound {
    int advanced = 0;
    std::vector<std::string> callouts;
    void resetTutorial(bool, bool advance) override { advanced += advance; }
    void showCallout(const std::string& text) override { callouts.push_back(text); }
};
} // namespace

TEST_F(CropFieldTest, TheStarterCropIsFreeAndMovesTheTutorialOn) {
    TutorialRecorder tutorial;
    store.setInt("Total_gem", 0);
    store.setInt("Total_cash", 0);
    enter();
    outward.install(&tutorial);  // in place of the farm's own tutorial
    store.setInt("isTutorialActive", 1);
    auto* carrot = eng->find("plants/carrot_plant")->get<cropHandling>();
    Node* base1 = eng->find("plants/carrot_plant/base1");
    ASSERT_NE(carrot, nullptr);
    int before = tutorial.advanced;

    carrot->ClickedOnChild_checkIT(base1);
    EXPECT_EQ(text("UI Root/BuyCrop_Factory_panel/prompt/buyBtn/amount"), "Free");
    EXPECT_EQ(tutorial.callouts, std::vector<std::string>{"Buy from here."});
    carrot->itemBoughtReset();
    EXPECT_EQ(store.getInt("Plant1_isBought"), 1);
    EXPECT_EQ(getIntArray(store, "FarmStoreItemsCount")[0], 1);
    EXPECT_EQ(tutorial.advanced, before + 1);
    run(1);

    carrot->ClickedOnChild_checkIT(base1);  // the first tap on an empty plot is a step
    EXPECT_EQ(tutorial.advanced, before + 2);
    carrot->ClickedOnChild_checkIT(base1);  // a second is not
    EXPECT_EQ(tutorial.advanced, before + 2);
    carrot->startMakingProcess(base1);  // planting is a step, and shows the time at once
    EXPECT_EQ(tutorial.advanced, before + 3);
    ASSERT_TRUE(FarmTimePrompt::isOpen(*eng));
    EXPECT_EQ(text("UI Root/TimePrompt/instantBtn/no"), "Free");
    carrot->instantGrow();  // finishing it costs nothing and is a step
    EXPECT_EQ(store.getInt("Total_gem"), 0);
    EXPECT_EQ(base1->tag, "ready");
    EXPECT_EQ(tutorial.advanced, before + 4) << "the finish; the ripe plot waits for the player's own tap";
    EXPECT_FALSE(shown("UI Root/BaseTapPrompt"));
    carrot->ClickedOnChild_checkIT(base1);  // the first tap on a ripe plot is a step, and shows the cutter
    EXPECT_EQ(tutorial.advanced, before + 5);
    EXPECT_TRUE(shown("UI Root/BaseTapPrompt"));
    int clicked = store.getInt("clickedObjectNo");
    EXPECT_TRUE(carrot->cuttingProcess(base1));
    EXPECT_EQ(store.getInt("clickedObjectNo"), clicked + 1);
    EXPECT_EQ(tutorial.advanced, before + 6);
    eng.reset();
    outward.install(static_cast<FarmTutorialOutbound*>(nullptr));
}

// A field the scene got wrong still opens: each fault is a log line and a safe reading.
TEST(CropFieldDataTest, AFieldWithBadSettingsIsLoggedAndStillWorks) {
    Log::setQuiet(true);
    TestAssets assets;
    assets.scene("farm", R"({"roots": [
      {"name": "odd_veg", "components": [{"type": "cropHandling", "CropType": 7, "preparationTime": 0,
        "cropImg": ["carrot", "carrot"]}],
       "children": [
         {"name": "base1", "collider": {"box": [1, 1]}, "children": [{"name": "crop", "sprite": {"id": "carrot"}}]},
         {"name": "base2", "collider": {"box": [1, 1]}}
       ]}
    ]})");
    Engine eng(assets.dir());
    std::string err;
    ASSERT_TRUE(eng.loadAssets(&err)) << err;
    registerFarmComponents(eng.registry());
    MemoryStore store;
    ManualClock clock(ticksFromCivil({2026, 3, 1, 9, 0, 0}));
    eng.provide<KeyValueStore>(&store);
    eng.provide<WallClock>(&clock);
    store.setInt("Plant1_isBought", 1);
    store.setInt("Plant1_baseNo", 2);
    store.setText("Plant1_StartedBase", "##1");
    store.setText("Plant11_StartedTime", ticksToText(clock.nowTicks()));
    LogCapture log;
    ASSERT_TRUE(eng.loadSceneNow("farm"));
    eng.tick();
    auto* field = eng.find("odd_veg")->get<cropHandling>();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(log.contains("CropType 7 is no crop kind; read as Plant"));
    EXPECT_TRUE(log.contains("no plot base3"));
    EXPECT_TRUE(log.contains("cropImg needs four pictures"));
    EXPECT_TRUE(log.contains("preparationTime below a second; read as 1"));
    // Read as a Plant field with a one-second crop: plot 1 grows, and a second later is ripe.
    EXPECT_EQ(eng.find("odd_veg/base1")->tag, "notReady");
    for (int i = 0; i < 61; ++i) eng.tick();
    EXPECT_EQ(eng.find("odd_veg/base1")->tag, "ready");
    // Without the tool bubble a tap says so and does nothing else.
    field->ClickedOnChild_checkIT(eng.find("odd_veg/base1"));
    EXPECT_TRUE(log.contains("no BaseTapPrompt to hand out the tools"));
}

// A full store that is still in ruins has no prompt to open: the refused harvest only sounds the
// error, and is no tap towards the store's repair.
TEST_F(CropFieldTest, AHarvestRefusedByAStoreInRuinsLeavesItsRepairAlone) {
    store.setInt("FarmStoreUpgradeNo", 0);
    store.setInt("FarmStoreLimit", 2);
    store.setText("Vegtable3_StartedBase", "##1");
    store.setText("Vegtable31_StartedTime", ago(1000));
    enterField();
    played.clear();
    EXPECT_FALSE(field->cuttingProcess(plot(1)));
    EXPECT_EQ(count("errorSound"), 1);
    EXPECT_EQ(Farm_UIHandling::FUM->countMain_temp, 0);
    EXPECT_FALSE(shown("UI Root/FarmStoreUpgrade_panel"));
    EXPECT_EQ(plot(1)->tag, "ready");
    EXPECT_EQ(store.getText("Vegtable3_StartedBase"), "##1");
}

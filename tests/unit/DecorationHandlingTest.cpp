#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "FarmFixture.h"
#include "TempDir.h"
#include "app/Validator.h"
#include "farm/DecorationHandling.h"
#include "farm/cameraMovement.h"
#include "state/GameOutbound.h"

using namespace qm;

namespace {

// What the decorations ask of the farm tutorial, in order.
struct TutorialCalls : FarmTutorialOutbound {
    std::vector<std::pair<bool, bool>> resets;  // (colliderActive, advance)
    std::vector<std::string> callouts;
    void resetTutorial(bool colliderActive, bool advance) override { resets.push_back({colliderActive, advance}); }
    void showCallout(const std::string& text) override { callouts.push_back(text); }
};

class DecorationHandlingTest : public FarmFixture {
protected:
    DecorationHandling* deco = nullptr;
    void enterFarm() {
        enter();
        deco = eng->find("GamePlay")->get<DecorationHandling>();
        ASSERT_NE(deco, nullptr);
    }
    Node* panel() { return eng->find("UI Root/BuyDecorate_panel"); }
    Node* decoration(const char* name) { return eng->find(std::string("DecorationParent/") + name); }
};

// The farm start draws each decoration from its key: bought ones finished and deaf to taps, the
// others worn (or as the scene draws them) and tappable.
TEST_F(DecorationHandlingTest, TheStartDrawsEachDecorationFromItsKey) {
    struct Case {
        const char* key;
        const char* part;  // below DecorationParent
        int bought;
        const char* look;  // nullptr: the scene's own
        bool tappable;
    };
    const Case cases[] = {
        {"BigHeart", "1_BigHeart_level2", 1, "pottedPlant", false},
        {"SmallHeart", "2_SmallHeart_level3", 0, "wornPotted", true},
        {"SunFlower1", "11_SunFlower1_level2/f2", 1, "sunflower", false},
        {"SunFlower2", "12_SunFlower2_level5/f1", 0, "wornSunflower", true},
        {"Fench1", "17_fencesBreakAble1_level1/3", 1, "fenceHedge", false},
        {"Fench2", "18_fencesBreakAble2_level1/fence", 0, "fenceBroken", true},
        {"BridgeMain", "23_BridgeMain_level1/deck", 1, "bridgeWood", false},
        {"playHutPark", "25_playHutPark_level28", 1, "hut", false},
        {"mainGate", "28_MainEntrance_level1", 0, "wornGate", true},
    };
    for (const Case& c : cases) store.setInt(c.key, c.bought);
    store.setInt("henStatue", 2);
    store.setInt("cowStatue", 3);
    enterFarm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        Node* n = decoration(c.part);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->sprite->id, c.look);
        EXPECT_EQ(n->collider->enabled, c.tappable);
    }
    EXPECT_TRUE(shown("DecorationParent/25_playHutPark_level28/built"));
    EXPECT_FALSE(shown("DecorationParent/28_MainEntrance_level1/built"));
    EXPECT_EQ(decoration("2_HenStatue_level12")->sprite->id, "henStatueSilver");
    EXPECT_TRUE(decoration("2_HenStatue_level12")->collider->enabled);
    EXPECT_EQ(decoration("3_CowStatue_level16")->sprite->id, "cowStatueGold");
    EXPECT_FALSE(decoration("3_CowStatue_level16")->collider->enabled);
}

TEST_F(DecorationHandlingTest, APurchaseWithoutItsOpenPromptPaysNothing) {
    store.setInt("Total_cash", 1000);
    store.setInt("pigStatue", 3);
    enterFarm();
    // A gold statue offers nothing more: no prompt, and its upgrade pays nothing.
    deco->Open_DecoBuyPrompt_statue(decoration("1_PigStatue_level8"));
    EXPECT_FALSE(panel()->activeSelf());
    deco->buy_StatueItem();
    deco->buyClickedItem();
    EXPECT_EQ(store.getInt("Total_cash"), 1000);
    EXPECT_EQ(store.getInt("pigStatue"), 3);

    // The entrance's prompt does not buy a statue, nor the entrance once it has been bought meanwhile.
    deco->Open_DecoBuyPrompt(decoration("28_MainEntrance_level1"));
    ASSERT_TRUE(panel()->activeSelf());
    deco->buy_StatueItem();
    EXPECT_EQ(store.getInt("henStatue"), 0);
    store.setInt("mainGate", 1);
    store.setInt("Total_cash", 1000);
    deco->buyClickedItem();
    EXPECT_EQ(store.getInt("Total_cash"), 1000);
    EXPECT_TRUE(panel()->activeSelf());
}

// A purchase that cannot be saved keeps the coins and the look, tells the player, and leaves the
// prompt open for another try.
TEST_F(DecorationHandlingTest, AnUnsavedPurchaseChangesNothing) {
    store.setInt("Total_cash", 500);
    enterFarm();
    Node* statue = decoration("1_PigStatue_level8");
    std::vector<int> levels(70, 0);
    for (int i = 0; i < 8; ++i) levels[size_t(i)] = 1;
    setIntArray(store, "levelDetail", levels);
    struct Offer {
        const char* what;
        std::function<void()> open, buy;
        const char* key;
    };
    const Offer offers[] = {
        {"bush", [&] { deco->Open_DecoBuyPrompt(decoration("1_BigHeart_level2")); }, [&] { deco->buyClickedItem(); }, "BigHeart"},
        {"statue", [&] { deco->Open_DecoBuyPrompt_statue(statue); }, [&] { deco->buy_StatueItem(); }, "pigStatue"},
    };
    for (const Offer& o : offers) {
        SCOPED_TRACE(o.what);
        o.open();
        ASSERT_TRUE(panel()->activeSelf());
        store.setWritable(false);
        const int errors = count("errorSound");
        o.buy();
        EXPECT_EQ(count("errorSound"), errors + 1);
        store.setWritable(true);
        EXPECT_EQ(store.getInt("Total_cash"), 500);
        EXPECT_EQ(store.getInt(o.key), 0);
        EXPECT_TRUE(panel()->activeSelf());
        o.buy();
        EXPECT_EQ(store.getInt(o.key), 1);
        run(0.7);
        store.setInt("Total_cash", 500);
    }
    EXPECT_EQ(decoration("1_BigHeart_level2")->sprite->id, "pottedPlant");
    EXPECT_EQ(statue->sprite->id, "pigStatueCopper");
}

TEST_F(DecorationHandlingTest, APartKeepsItsColliderUntilItsPromptOpensAndGetsItBackWhenItClosesUnbought) {
    store.setInt("Total_cash", 1000);
    enterFarm();
    // Level 2 is closed: the sun flower's part is told it is locked and stays tappable.
    Node* part = decoration("11_SunFlower1_level2/f2");
    deco->clickedItem = part;
    deco->Open_DecoBuyPrompt(part->parent());
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_TRUE(part->collider->enabled);


    // Open, the prompt takes the part's collider while it shows; closed unbought, the part has it back.
    std::vector<int> levels(70, 0);
    levels[0] = levels[1] = 1;
    setIntArray(store, "levelDetail", levels);
    deco->clickedItem = part;
    deco->Open_DecoBuyPrompt(part->parent());
    ASSERT_TRUE(panel()->activeSelf());
    EXPECT_FALSE(part->collider->enabled);
    EXPECT_TRUE(cameraMovement::isStopCameraFun);
    deco->close_DecoPanel();
    run(0.7);
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_TRUE(part->collider->enabled);
    EXPECT_FALSE(cameraMovement::isStopCameraFun);
    EXPECT_EQ(store.getInt("SunFlower1"), 0);
    EXPECT_EQ(store.getInt("Total_cash"), 1000);
}

TEST_F(DecorationHandlingTest, TheTutorialsEntranceAndFencesHandItBack) {
    TutorialCalls tutorial;
    store.setInt("Total_cash", 0);
    enterFarm();
    outward.install(&tutorial);  // in place of the farm's own tutorial
    store.setInt("isTutorialActive", 1);
    tutorial.resets.clear();  // the farm's own start shows its step

    // The entrance: opening moves the tutorial on; buying it (free) does once the prompt is gone.
    deco->Open_DecoBuyPrompt(decoration("28_MainEntrance_level1"));
    EXPECT_EQ(text("UI Root/BuyDecorate_panel/prompt/buyBtn/amount"), "Free");
    EXPECT_FALSE(shown("UI Root/BuyDecorate_panel/prompt/crossBtn"));
    EXPECT_EQ(tutorial.resets, (std::vector<std::pair<bool, bool>>{{false, true}}));
    deco->buyClickedItem();
    EXPECT_EQ(store.getInt("mainGate"), 1);
    run(0.7);
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_EQ(tutorial.resets, (std::vector<std::pair<bool, bool>>{{false, true}, {true, true}}));
    EXPECT_TRUE(shown("DecorationParent/28_MainEntrance_level1/built"));

    // The first fence: opening moves on; after buying the tutorial praises it and moves on 2 s later.
    tutorial.resets.clear();
    deco->Open_DecoBuyPrompt(decoration("18_fencesBreakAble2_level1"));
    EXPECT_EQ(tutorial.resets, (std::vector<std::pair<bool, bool>>{{false, true}}));
    deco->buyClickedItem();
    run(0.7);
    EXPECT_EQ(tutorial.callouts, std::vector<std::string>{"Wow! these are looking nice"});
    EXPECT_EQ(tutorial.resets, (std::vector<std::pair<bool, bool>>{{false, true}, {false, false}}));
    run(2.1);
    EXPECT_EQ(tutorial.resets.back(), (std::pair<bool, bool>{false, true}));

    // The second fence only redraws its step when its prompt opens.
    tutorial.resets.clear();
    deco->Open_DecoBuyPrompt(decoration("17_fencesBreakAble1_level1"));
    EXPECT_EQ(tutorial.resets, (std::vector<std::pair<bool, bool>>{{false, false}}));
    EXPECT_EQ(store.getInt("Total_cash"), 0);
    outward.install(static_cast<FarmTutorialOutbound*>(nullptr));
}

// --validate on a copy of the game's assets whose decorations are misnamed: each name that would
// reach the prompts wrongly is one line.
TEST(DecorationNamesValidate, AMisnamedDecorationIsListed) {
    TempDir tmp("qm-deco-validate");
    std::filesystem::copy(QM_SOURCE_DIR "/assets", tmp.path, std::filesystem::copy_options::recursive);
    const std::string scene = tmp.file("scenes/home.json");
    auto doc = nlohmann::ordered_json::parse(readBytes(scene));
    const std::map<std::string, std::string> renames = {
        {"1_BigHeart_level2", "1_BigHeart_lvl2"},
        {"2_SmallHeart_level3", "3_SmallHeart_level3"},
        {"4_CrabStatue_level20", "5_CrabStatue_level20"},
    };
    int renamed = 0;
    for (auto& root : doc["roots"])
        if (root.value("name", "") == "DecorationParent")
            for (auto& child : root["children"])
                if (auto it = renames.find(child.value("name", "")); it != renames.end()) {
                    child["name"] = it->second;
                    ++renamed;
                }
    ASSERT_EQ(renamed, 3);
    std::ofstream(scene) << doc.dump(1);
    Log::setQuiet(true);
    std::ostringstream out;
    EXPECT_EQ(validateAll(tmp.path, out), 1);
    for (const char* line : {"DecorationParent/1_BigHeart_lvl2 is not named <number>_<word>_level<N>",
                             "DecorationParent/3_TreeHeart1_level4 has the number of DecorationParent/3_SmallHeart_level3",
                             "DecorationParent/5_CrabStatue_level20: number 5 is past the statues' 4"})
        EXPECT_NE(out.str().find(line), std::string::npos) << line << "\ngot: " << out.str();
}

} // namespace

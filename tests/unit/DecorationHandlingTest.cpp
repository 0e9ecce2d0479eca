#include <string>
#include <utility>
#include <vector>

#include "FarmFixture.h"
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
    outward.install(&tutorial);
    store.setInt("Total_cash", 0);
    enterFarm();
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

} // namespace

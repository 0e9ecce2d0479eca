#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FarmFixture.h"
#include "app/TapInput.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "farm/FarmTutorialSteps.h"
#include "farm/TutorialHandling.h"

using qm::FarmTutorialSteps;

// A restart goes back to a step the player can still do; every other step stays.
TEST(FarmTutorialStepsTest, ARestartResumesAtAStepThePlayerCanStillDo) {
    struct Case {
        int saved;
        bool dairyBought;
        int step, target;
        const char* cameraAt;
    } cases[] = {
        {0, false, 0, -1, nullptr},
        {3, false, 2, -1, nullptr},
        {14, false, 14, -1, "plants/carrot_plant/base1"},
        {15, false, 14, -1, "plants/carrot_plant/base1"},
        {18, false, 17, -1, "plants/carrot_plant/base1"},
        {19, false, 19, -1, nullptr},
        {22, false, 21, -1, "fruits/banana_fruit/base1"},
        {25, false, 24, -1, "fruits/banana_fruit/base1"},
        {27, false, 27, -1, nullptr},
        {27, true, 28, -1, "GamePlay/cowFactory"},
        {29, true, 29, -1, "GamePlay/cowFactory"},
        {36, false, 36, -1, nullptr},
        {37, false, 37, 10, nullptr},
        {40, false, 37, 10, nullptr},
        {41, false, 41, -1, nullptr},
        {43, false, 42, -1, nullptr},
        {44, false, 44, -1, nullptr},
        {46, false, 45, 11, nullptr},
        {48, false, 45, 11, nullptr},
    };
    for (const Case& c : cases) {
        auto r = FarmTutorialSteps::resume(c.saved, c.dairyBought);
        EXPECT_EQ(r.step, c.step) << c.saved;
        EXPECT_EQ(r.target, c.target) << c.saved;
        EXPECT_STREQ(r.cameraAt ? r.cameraAt : "", c.cameraAt ? c.cameraAt : "") << c.saved;
        EXPECT_EQ(r.raise, c.cameraAt ? 3.f : 0.f) << c.saved;
    }
}

class FarmTutorialTest : public FarmFixture {
protected:
    qm::TutorialHandling& tutorial() { return *qm::TutorialHandling::TH; }
    int step() { return store.getInt("TutorialActiveStep"); }
};

// Reports of the features after the tutorial (a repair, a purchase) never bring a step back.
TEST_F(FarmTutorialTest, OutsideTheTutorialReportsChangeNothing) {
    enter();
    ASSERT_NE(qm::TutorialHandling::TH, nullptr);
    tutorial().resetTutorial(true, true);
    tutorial().showCallout("Wow it's looks cool");
    run(0.1);
    EXPECT_EQ(step(), 0);
    EXPECT_FALSE(shown("UI Root/Tutorial_panel"));
    EXPECT_FALSE(shown("UI Root/blackScreen"));
}

// A step that cannot be saved stays; the bubble says the same and nothing moves on.
TEST_F(FarmTutorialTest, AStepThatCannotBeSavedStays) {
    store.setInt("isTutorialActive", 1);
    store.setInt("TutorialActiveStep", 11);
    enter();
    ASSERT_EQ(step(), 11);
    qm::LogCapture log;
    store.setWritable(false);
    tutorial().tut_Btn();
    tutorial().resetTutorial(true, true);
    store.setWritable(true);
    EXPECT_EQ(step(), 11);
    EXPECT_TRUE(log.contains("could not be saved"));
    tutorial().tut_Btn();
    EXPECT_EQ(step(), 12);
}

// An announcement whose mark cannot be saved is not shown, so it cannot come twice; the next
// start shows it.
TEST_F(FarmTutorialTest, AnAnnouncementWhoseMarkCannotBeSavedWaits) {
    store.setText("levelDetail", "1,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    enter();
    ASSERT_TRUE(shown("UI Root/Tutorial_panel/Tut"));
    store.setInt("counter4_Bought", 0);
    qm::LogCapture log;
    store.setWritable(false);
    tutorial().tut_Btn();
    run(0.2);
    EXPECT_FALSE(shown("UI Root/Tutorial_panel/Tut"));
    tutorial().CheckTutorialForOtherLevels();
    store.setWritable(true);
    EXPECT_EQ(store.getInt("counter4_Bought"), 0);
    EXPECT_FALSE(shown("UI Root/Tutorial_panel/Tut"));
    EXPECT_TRUE(log.contains("counter4_Bought"));
    tutorial().CheckTutorialForOtherLevels();
    EXPECT_EQ(store.getInt("counter4_Bought"), 1);
    EXPECT_TRUE(shown("UI Root/Tutorial_panel/Tut"));
}

namespace {
struct UiRect {
    float left, right, bottom, top;
    bool overlaps(const UiRect& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
};
UiRect uiRect(const qm::Node* n) {
    qm::Vec3 at = n->worldPosition();
    qm::Vec3 scale = n->worldScale();
    float w = n->sprite->size.x * std::abs(scale.x) / 2, h = n->sprite->size.y * std::abs(scale.y) / 2;
    return {at.x - w, at.x + w, at.y - h, at.y + h};
}
void shownSprites(qm::Node* n, std::vector<qm::Node*>& out) {
    if (!n || !n->activeInHierarchy()) return;
    if (n->sprite) out.push_back(n);
    for (auto& c : n->children()) shownSprites(c.get(), out);
}
} // namespace

// Once the camera has arrived, the arrow stands on the object the step asks for: a little under
// its tip (which rests a few pixels off the object while its clip grows it) the tap reaches the
// object, just over the tip it does not (the arrow is not drawn on it).
TEST_F(FarmTutorialTest, TheArrowStandsOnTopOfTheObjectItShows) {
    struct Case {
        int step;
        const char* object;
    } cases[] = {
        {2, "DecorationParent/28_MainEntrance_level1"},
        {5, "DecorationParent/18_fencesBreakAble2_level1/fence"},
        {8, "GamePlay/OtherBuildings/farmStore"},
        {9, "GamePlay/OtherBuildings/mainBuilding"},
        {27, "GamePlay/cowFactory"},
        {35, "MarketHandling/counter17"},
        {37, "GamePlay/TruckHandling/Truck"},
        {45, "MarketHandling/play"},
    };
    for (const Case& c : cases) {
        store.setInt("isTutorialActive", 1);
        store.setInt("TutorialActiveStep", c.step);
        enter();
        ASSERT_EQ(step(), c.step);
        ASSERT_TRUE(runUntil([&] { return shown("UI Root/Tutorial_panel/Arrow"); }, 15)) << c.step;
        run(0.5);
        qm::Node* hand = eng->find("UI Root/Tutorial_panel/Arrow/arrow");
        qm::Node* object = eng->find(c.object);
        ASSERT_TRUE(hand && hand->sprite && object);
        // The tip at the arrow's rest size, in screen pixels (y down).
        qm::Vec3 mid = eng->find("UI Root/Tutorial_panel/Arrow")->worldPosition();
        qm::Vec2 tip = eng->screen.uiToScreen({mid.x, mid.y - hand->sprite->size.y / 2});
        qm::Node* below = eng->hitTest({tip.x, tip.y + 24});
        qm::Node* above = eng->hitTest({tip.x, tip.y - 12});
        EXPECT_TRUE(qm::tapReaches(below, object)) << c.step << ": under the tip lies " << (below ? below->path() : "nothing");
        EXPECT_FALSE(qm::tapReaches(above, object)) << c.step << ": the arrow is drawn on " << c.object;
    }
}

// The compact bubble keeps clear of the top bar, which it leaves usable while a prompt is open.
TEST_F(FarmTutorialTest, TheCompactBubbleKeepsClearOfTheTopBar) {
    store.setInt("isTutorialActive", 1);
    store.setInt("TutorialActiveStep", 42);  // the step that asks for the top bar's truck button
    enter();
    run(1);
    ASSERT_TRUE(shown("UI Root/Tutorial_panel/Tut/type2"));
    ASSERT_TRUE(shown("UI Root/HUD/coinData"));
    std::vector<qm::Node*> bubble, bar;
    shownSprites(eng->find("UI Root/Tutorial_panel/Tut/type2"), bubble);
    bubble.push_back(eng->find("UI Root/Tutorial_panel/Tut/bg"));
    for (const char* item : {"coinData", "gemData", "storeData", "SettingPrompt"})
        shownSprites(eng->find(std::string("UI Root/HUD/") + item), bar);
    ASSERT_FALSE(bar.empty());
    for (qm::Node* b : bubble)
        for (qm::Node* t : bar) EXPECT_FALSE(uiRect(b).overlaps(uiRect(t))) << b->path() << " covers " << t->path();
}

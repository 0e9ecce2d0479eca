#include <gtest/gtest.h>

#include "FarmFixture.h"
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

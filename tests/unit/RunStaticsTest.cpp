/*
 * Checks that starting a run through bootInto() puts class-wide values back to empty, false or
 * zero, apart from the level passed in. The first test dirties the values, boots and looks for
 * leftovers. The second clears freshRun between two boots and expects a value to survive.
 */
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "farm/DecorationHandling.h"
#include "farm/Farm_UIHandling.h"
#include "market/MarketLevelState.h"
#include "progression/LevelsHandling.h"
#include "store/MarketStore_Counters.h"

using namespace qm;

namespace {

class RunStaticsTest : public GameFixture {};

// What one run leaves in class-wide values is gone when the next run starts, as after a relaunch.
TEST_F(RunStaticsTest, AFreshRunStartsWithNoneOfTheLastRunsValues) {
    LevelsHandling::levelDetail = {1, 1, 1};
    LevelsHandling::levelBatch = {1, 1};
    LevelsHandling::maxOpenLevel = 3;
    LevelsHandling::selectedLevel = 12;
    LevelsHandling::openOnArrival = true;
    MarketStore_Counters::currentCounterClicked = 7;
    Farm_UIHandling::isfromStore = true;
    MarketLevelState::current().currentServeCustomer = 9;
    DecorationHandling::decoNo = 4;

    // Level 5 differs from both the stale 12 and zero, so the first check tells a passed level
    // from a leftover or a plain reset.
    bootInto("market_Upgrade", 5);
    EXPECT_EQ(LevelsHandling::selectedLevel, 5);  // the command line's level
    EXPECT_FALSE(LevelsHandling::openOnArrival);
    EXPECT_EQ(LevelsHandling::maxOpenLevel, 0);
    EXPECT_TRUE(LevelsHandling::levelDetail.empty());
    EXPECT_TRUE(LevelsHandling::levelBatch.empty());
    EXPECT_EQ(MarketStore_Counters::currentCounterClicked, 0);
    EXPECT_FALSE(Farm_UIHandling::isfromStore);
    EXPECT_EQ(MarketLevelState::current().currentServeCustomer, 0);
    EXPECT_EQ(DecorationHandling::decoNo, 0);
}

TEST_F(RunStaticsTest, ARunWithinTheSameProcessKeepsThemWhenAsked) {
    bootInto("market_Upgrade", 5);
    LevelsHandling::openOnArrival = true;
    freshRun = false;
    bootInto("market_Upgrade", 5);
    EXPECT_TRUE(LevelsHandling::openOnArrival);
    // Reset by hand, as the value belongs to the class and outlives this test.
    LevelsHandling::openOnArrival = false;
}

} // namespace

/*
 * Checks two small functions of a number of seconds: the countdown text, in a farm and an upgrade
 * form, and the gem price of finishing at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/InstantPrice.h"
#include "shell/RemainingTime.h"

using namespace qm;

TEST(RemainingTimeTest, TextForms) {
    struct Case {
        int seconds;
        std::string farm, upgrade;
    };
    // From an hour up the seconds are dropped, so 3959 reads like 3900. The two forms differ only
    // at zero and below.
    const std::vector<Case> cases = {
        {3900, "1h5m", "1h5m"},    {3959, "1h5m", "1h5m"}, {3600, "1h0m", "1h0m"},  {7322, "2h2m", "2h2m"},
        {3599, "59m59s", "59m59s"}, {599, "9m59s", "9m59s"}, {270, "4m30s", "4m30s"}, {300, "5m0s", "5m0s"},
        {60, "1m0s", "1m0s"},      {59, "59sec", "59sec"},  {45, "45sec", "45sec"},   {1, "1sec", "1sec"},
        {0, "Ready", "0sec"},      {-5, "Ready", "0sec"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(remainingTimeText(c.seconds), c.farm) << c.seconds;
        EXPECT_EQ(upgradeRemainingTimeText(c.seconds), c.upgrade) << c.seconds;
    }
}

TEST(InstantPriceTest, TwoGemsPerWholeMinuteOneUnderAMinute) {
    // Part minutes are not charged: 599 seconds hold 9 whole minutes, hence 18, and 119 cost the
    // same as 60.
    const std::vector<std::pair<int, int>> cases = {
        {599, 18}, {330, 10}, {120, 4}, {119, 2}, {60, 2}, {59, 1}, {1, 1}, {0, 1}, {1199, 38}, {3600, 120},
    };
    for (auto [seconds, gems] : cases) EXPECT_EQ(instantFinishPrice(seconds), gems) << seconds;
}

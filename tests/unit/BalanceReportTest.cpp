#include <gtest/gtest.h>

#include "app/BalanceReport.h"

#include <filesystem>
#include <sstream>

#include "TempDir.h"
#include "progression/MarketLevelTable.h"

using namespace qm;

TEST(BalanceReport, LevelRanges) {
    struct Case {
        const char* text;
        bool ok;
        int first, last;
    } cases[] = {
        {"1-70", true, 1, 70}, {"12", true, 12, 12}, {"5-5", true, 5, 5}, {"0-3", false, 0, 0},
        {"3-71", false, 0, 0}, {"9-2", false, 0, 0}, {"1-", false, 0, 0}, {"a-b", false, 0, 0},
        {"1-3x", false, 0, 0}, {"", false, 0, 0},
    };
    for (auto& c : cases) {
        int first = 0, last = 0;
        EXPECT_EQ(parseLevelRange(c.text, first, last), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(first, c.first) << c.text;
            EXPECT_EQ(last, c.last) << c.text;
        }
    }
}

TEST(BalanceReport, TheMostALevelCanPay) {
    // Units cost 10, 15 or 20 coins by item; a perfect player adds the 3-coin bonus to each.
    const MarketLevelRow planLongerThanOrders{99, 3, 2, 100, 0, 1, 0, 1, {{{3, 1}, {1, 5}}}};
    const MarketLevelRow fewerCustomersThanOrders{99, 4, 1, 100, 60, 1, 0, 1, {{{3, 1}, {1, 5}}}};
    struct Case {
        const char* what;
        const MarketLevelRow* row;
        int most;
    } cases[] = {
        {"level 1: two carrot-priced units", marketLevelRow(1), 2 * 13},
        {"level 28: all 26 units of its 12 order entries", marketLevelRow(28), 380 + 26 * 3},
        {"the dearest units when the plan holds more than the orders", &planLongerThanOrders, 23 + 3 * 13},
        {"one customer draws only the largest entry", &fewerCustomersThanOrders, 23 + 2 * 13},
        // 65 coins a round of 4 customers; its 65 s let 16 customers come, one each 4 s.
        {"level 3 comes round again while its clock runs", marketLevelRow(3), 65 * 16 / 4},
    };
    for (auto& c : cases) EXPECT_EQ(maxLevelEarnings(*c.row), c.most) << c.what;
}

TEST(BalanceReport, TheLongestALevelLasts) {
    // The clock with its extra ten seconds after the 3-s start; level 1 holds a time but runs no clock.
    EXPECT_DOUBLE_EQ(longestLevelSeconds(*marketLevelRow(3)), 3 + 55 + 10);
    EXPECT_DOUBLE_EQ(longestLevelSeconds(*marketLevelRow(1)), 3 + 2 * (9 + 0.5 + 36 * 1.65f));
}

// A run cut short is reported with its seed, and the report still ends well.
TEST(BalanceReport, AStalledRunIsCutAndNamed) {
    TempDir dir;
    BalanceOptions o;
    o.first = o.last = 1;
    o.runs = 2;
    o.assetDir = QM_SOURCE_DIR "/assets";
    o.chartFile = dir.file("chart.png");
    struct Case {
        double slack;
        bool stalls;
    } cases[] = {{-1e6, true}, {600, false}};
    for (auto& c : cases) {
        o.stallSlack = c.slack;
        std::ostringstream out;
        EXPECT_EQ(runBalance(o, out), 0) << out.str();
        const std::string text = out.str();
        EXPECT_EQ(text.find("stalled (seed 1001)  stalled (seed 1002)") != std::string::npos, c.stalls) << text;
        EXPECT_NE(text.find("max   26  served"), std::string::npos) << text;
        EXPECT_EQ(text.find("unreachable\n"), std::string::npos) << text;
        EXPECT_NE(text.find("won at least once: " + std::string(c.stalls ? "0" : "1") + " of 1 levels"), std::string::npos) << text;
        EXPECT_TRUE(std::filesystem::exists(o.chartFile));
    }
}

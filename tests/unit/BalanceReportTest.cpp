#include <gtest/gtest.h>

#include "app/BalanceReport.h"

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

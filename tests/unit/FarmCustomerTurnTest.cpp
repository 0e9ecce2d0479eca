#include <gtest/gtest.h>

#include "engine/Clock.h"
#include "farm/FarmCustomerTurn.h"

using namespace qm;

namespace {
constexpr int64_t kHour = 3600 * kTicksPerSecond;
const int64_t kStart = ticksFromCivil({2026, 3, 1, 9, 0, 0});
} // namespace

TEST(FarmCustomerTurnTest, TheHoursAreTheComponentNotTheTotal) {
    struct Case {
        int64_t since;
        int hours;
    } cases[] = {{0, 0}, {kHour - 1, 0}, {3 * kHour, 3}, {23 * kHour + 59 * 60 * kTicksPerSecond, 23},
                 {25 * kHour, 1}, {48 * kHour, 0}, {-5 * kHour, 0}};
    for (auto& c : cases) EXPECT_EQ(hoursComponent(kStart, kStart + c.since), c.hours) << c.since / kTicksPerSecond << " s";
}

TEST(FarmCustomerTurnTest, WhoIsSentAndWhenTheStartDateIsRenewed) {
    struct Case {
        const char* name;
        int inFarm;
        bool hasDate;
        int64_t since;
        bool tutorialShown;
        int wait, nextStatus;
        bool send, renew;
    } cases[] = {
        {"before the tutorial's customer: at once", 0, true, 0, false, 6, 0, true, true},
        {"three hours, waiting two", 1, true, 3 * kHour, true, 2, 0, true, true},
        {"three hours, waiting six", 1, true, 3 * kHour, true, 6, 0, false, false},
        {"25 hours read as one", 0, true, 25 * kHour, true, 2, 0, false, false},
        {"a customer walking away may come again", 2, true, 7 * kHour, true, 6, 3, true, true},
        {"the next customer still walking in", 1, true, 7 * kHour, true, 2, 1, false, true},
        {"the next customer still waiting", 1, true, 7 * kHour, true, 2, 2, false, true},
        {"three on their way: one more", 3, true, 7 * kHour, true, 2, 0, true, true},
        {"four on their way: none", 4, true, 7 * kHour, true, 2, 0, false, true},
        {"no start date", 0, false, 7 * kHour, true, 2, 0, false, false},
        {"no start date, four on their way", 4, false, 7 * kHour, true, 2, 0, false, true},
        {"the clock set back", 0, true, -7 * kHour, true, 2, 0, false, false},
    };
    for (auto& c : cases) {
        FarmCustomerTurn t;
        t.inFarm = c.inFarm;
        if (c.hasDate) t.startDate = kStart;
        t.now = kStart + c.since;
        t.tutorialShown = c.tutorialShown;
        t.wait = c.wait;
        t.nextStatus = c.nextStatus;
        FarmCustomerTurn::Decision d = t.decide();
        EXPECT_EQ(d.send, c.send) << c.name;
        EXPECT_EQ(d.renewDate, c.renew) << c.name;
    }
}

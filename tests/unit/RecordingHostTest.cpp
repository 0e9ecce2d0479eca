/*
 * Checks how the recording test host keeps scheduled notifications against a clock that moves only
 * when told to. The schedule, cancel and countdown helpers all work on one host, and takeDue hands
 * over what has come due, so the order of clock steps and takeDue calls decides what a test sees.
 */
#include <gtest/gtest.h>

#include "engine/Clock.h"
#include "platform/Notifications.h"
#include "platform/fake/RecordingHost.h"

using namespace qm;

namespace {

// The test host keeps the schedule by the desktop host's rules, so game code that waits on a
// notification behaves the same in tests as in the program.
class RecordingHostScheduleTest : public ::testing::Test {
protected:
    ManualClock clock{ticksFromCivil({2026, 3, 14, 9, 0, 0})};
    RecordingHost host{&clock};
    std::vector<int32_t> dueIds() {
        std::vector<int32_t> ids;
        for (auto& n : host.takeDue()) ids.push_back(n.id);
        return ids;
    }
};

TEST_F(RecordingHostScheduleTest, CountsDownOnTheClockAndHandsOutDueOnesOnceInOrder) {
    scheduleNotification(host, "late", 20, 1010);
    scheduleNotification(host, "early", 10, 1001);
    // Id 2002 is scheduled again below with 30 seconds, and the later call replaces this one.
    scheduleNotification(host, "replaced", 600, 2002);
    scheduleNotification(host, "dropped", 5, 3003);
    scheduleNotification(host, "again", 30, 2002);
    cancelNotification(host, "dropped", 5, 3003);
    EXPECT_EQ(secondsLeft(host, 1001), 10);
    clock.advanceSeconds(9.5);
    // Half a second is left and counts as 1: the countdown rounds up.
    EXPECT_EQ(secondsLeft(host, 1001), 1);
    EXPECT_TRUE(dueIds().empty());
    clock.advanceSeconds(15.5);
    EXPECT_EQ(dueIds(), (std::vector<int32_t>{1001, 1010}));
    EXPECT_TRUE(dueIds().empty());
    // Handed out but still counted: 10 - 25 = -15, while the cancelled 3003 reads 0.
    EXPECT_EQ(secondsLeft(host, 1001), -15);
    EXPECT_EQ(secondsLeft(host, 3003), 0);
    clock.advanceSeconds(5);
    auto due = host.takeDue();
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].message, "again");
    EXPECT_EQ(due[0].title, kNotificationTitle);
    EXPECT_EQ(host.count("takeDue"), 0);  // asked every tick, so not recorded
}

TEST_F(RecordingHostScheduleTest, AScriptedAnswerWinsAndNoClockMeansNoSchedule) {
    scheduleNotification(host, "m", 600, 7);
    host.setCallback(7, "42");
    EXPECT_EQ(secondsLeft(host, 7), 42);
    RecordingHost noClock;
    scheduleNotification(noClock, "m", 600, 7);
    EXPECT_EQ(secondsLeft(noClock, 7), 0);
    EXPECT_TRUE(noClock.takeDue().empty());
}

} // namespace

/*
 * Checks the arithmetic behind a factory's batch on plain numbers, with no engine, store or host.
 * Quantities are whole units and times are seconds. The tables lean on the edges: an empty, full
 * or overfull batch, a negative time, a level out of range.
 */
#include <gtest/gtest.h>

#include <vector>

#include "farm/FactoryBatch.h"

using namespace qm;
using namespace qm::factoryBatch;

TEST(FactoryBatchTest, BatchGrowsWithTheLevel) {
    // Levels outside 1 to 3 are clamped: 0 gives the 6 of level 1, and 7 the 15 of level 3.
    const std::vector<std::pair<int, int>> cases = {{1, 6}, {2, 10}, {3, 15}, {0, 6}, {7, 15}};
    for (auto [level, max] : cases) EXPECT_EQ(maxQuantity(level), max) << level;
}

// The unit under way keeps its time; each further unit takes t.
TEST(FactoryBatchTest, SecondsUntilTheBatchIsFull) {
    struct Case {
        int max, q, t, underWay, seconds;
    };
    // With nothing under way the next unit costs a whole t, (6 - 2) * 60 = 240; with 10 s left on
    // it, 10 + (6 - 2 - 1) * 60 = 190.
    const std::vector<Case> cases = {
        {6, 2, 60, 0, 240},   // two waiting, nothing under way
        {6, 0, 30, 0, 180},   // an empty batch
        {6, 2, 60, 10, 190},  // 10 s left on the third unit, three more after it
        {6, 5, 60, 25, 25},   // the last unit
        {10, 6, 45, 0, 180},  // an upgrade from 6 to 10 with the old batch full
        {6, 6, 60, 0, 0},     // full
        {6, 9, 60, 0, 0},     // more than a batch (a lowered level): nothing to make
    };
    for (const Case& c : cases)
        EXPECT_EQ(secondsUntilFull(c.max, c.q, c.t, c.underWay), c.seconds) << c.q << " " << c.underWay;
}

TEST(FactoryBatchTest, TheHostsAnswerAfterTheGameWasAway) {
    struct Case {
        const char* what;
        int state, q, max, t, reported;
        int made, underWay;
        // Not the same as underWay > 0: a finished repair has 0 s left and still counts, a full
        // batch has 0 and does not.
        bool counting;
    };
    // In the first row 130 s at 60 s a unit means three units to come, the first in 130 - 2 * 60 =
    // 10 s; four were missing, so 4 - 3 = 1 was made. An exact multiple such as 240 leaves a whole
    // 60 s under way, not 0.
    const std::vector<Case> cases = {
        {"130 s left of a 240 s batch: one more unit, the next due in 10 s", Working, 2, 6, 60, 130, 1, 10, true},
        {"just scheduled: nothing made, the next unit takes t", Working, 2, 6, 60, 240, 0, 60, true},
        {"a unit under way keeps its time", Working, 2, 6, 60, 190, 0, 10, true},
        {"the last unit: its own time", Working, 5, 6, 60, 42, 0, 42, true},
        {"0 left: the batch is full, no countdown", Working, 2, 6, 60, 0, 4, 0, false},
        {"a negative answer counts as 0", Working, 0, 6, 30, -5, 6, 0, false},
        {"a full batch waits for the basket", Working, 6, 6, 60, 100, 0, 0, false},
        {"nearly done: made is capped by the batch", Working, 0, 10, 45, 1, 9, 1, true},
        {"a repair counts down the host's time", Repairing, 3, 6, 60, 77, 0, 77, true},
        {"a finished repair ends at the next tick", Repairing, 3, 6, 60, 0, 0, 0, true},
        {"a broken factory makes nothing", Broken, 2, 6, 60, 0, 0, 0, false},
        {"nor does one not bought", NotBought, 0, 6, 60, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Readback r = readBack(c.state, c.q, c.max, c.t, c.reported);
        EXPECT_EQ(r.made, c.made);
        EXPECT_EQ(r.underWay, c.underWay);
        EXPECT_EQ(r.counting, c.counting);
    }
}

TEST(FactoryBatchTest, ACollectionTakesWhatFits) {
    struct Case {
        int q, count, limit, moved;
    };
    // The smaller of the units and the room left, 50 - 47 = 3, and not below zero: a store at 55
    // of 50 takes 0, not -5.
    const std::vector<Case> cases = {
        {6, 10, 50, 6}, {6, 44, 50, 6}, {6, 47, 50, 3}, {6, 50, 50, 0}, {6, 55, 50, 0}, {0, 10, 50, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(collectable(c.q, c.count, c.limit), c.moved) << c.count << "/" << c.limit;
}

// With 2 batches of 6 between breakdowns the thirteenth unit breaks the factory.
TEST(FactoryBatchTest, TheUnitPastTheBreakdownTurnsBreaksTheFactory) {
    // Reaching the limit is still allowed: 3 * 6 = 18 runs and 19 breaks, while a batch of 10
    // raises the limit to 30.
    EXPECT_FALSE(breaksDown(12, 2, 6));
    EXPECT_TRUE(breaksDown(13, 2, 6));
    EXPECT_FALSE(breaksDown(18, 3, 6));
    EXPECT_TRUE(breaksDown(19, 3, 6));
    EXPECT_FALSE(breaksDown(30, 3, 10));
}

TEST(FactoryBatchTest, TheBarClampsWhenTheClockMovesBack) {
    // The bar shows the part done, 1 - 30 / 120 = 0.75. 500 s left of 120 would fall below 0 and
    // -3 of 60 rise above 1, so both are clamped; a total of 0 reads as full.
    EXPECT_FLOAT_EQ(progress(30, 120), 0.75f);
    EXPECT_FLOAT_EQ(progress(0, 60), 1.f);
    EXPECT_FLOAT_EQ(progress(500, 120), 0.f);
    EXPECT_FLOAT_EQ(progress(-3, 60), 1.f);
    EXPECT_FLOAT_EQ(progress(10, 0), 1.f);
}

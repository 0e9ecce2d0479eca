/*
 * Feeds extreme or damaged saved values to the helpers that read them and checks that each gives a
 * usable result. Sums and times stop at the limits of their type, a broken level list is repaired
 * entry by entry, and malformed UTF-8 is refused. The cases are tables, so a new bad value needs
 * only a new row.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/HostActivity.h"
#include "platform/StateHelpers.h"
#include "platform/fake/MemoryStore.h"
#include "progression/LevelProgress.h"
#include "state/SavedState.h"

using namespace qm;

namespace {

// A sum past the range stays at the nearest limit. INT_MAX - 10 plus 26 would be 16 too high and
// gives INT_MAX; a wrapped sum would turn a fortune into a debt.
TEST(HostileValuesTest, CoinsAndGemsSaturateInsteadOfWrapping) {
    struct Case {
        int stored, delta, expected;
    } const cases[] = {
        {INT_MAX - 10, 26, INT_MAX},
        {INT_MAX, 1, INT_MAX},
        {INT_MIN + 3, -10, INT_MIN},
        {500, 26, 526},
        {500, -50, 450},
    };
    MemoryStore store;
    Engine engine("");
    // addToKey gets only the engine and reaches the store through it, so the store has to be
    // provided first.
    engine.provide<KeyValueStore>(&store);
    for (auto& c : cases) {
        store.setInt("Total_cash", c.stored);
        addToKey(engine, "Total_cash", c.delta);
        EXPECT_EQ(store.getInt("Total_cash"), c.expected) << c.stored << " + " << c.delta;
    }
}

// Subtracting these times directly would overflow 64 bits, for example INT64_MIN minus now. The
// result is held within 32-bit seconds instead.
TEST(HostileValuesTest, ExtremeDueTimesDoNotOverflow) {
    const int64_t now = *parseIsoTicks("2026-03-14T09:00:00");
    struct Case {
        int64_t due, now;
        int64_t seconds;
    } const cases[] = {
        {INT64_MIN, now, INT32_MIN},
        {INT64_MAX, now, INT32_MAX},
        {INT64_MIN, INT64_MAX, INT32_MIN},
        {INT64_MAX, INT64_MIN, INT32_MAX},
        {now + 90 * kTicksPerSecond, now, 90},
    };
    for (auto& c : cases) EXPECT_EQ(secondsUntilDue(c.due, c.now), c.seconds) << c.due << " from " << c.now;
    // Adding a delay stops at the 64-bit limits in the same way, so a far due time can't wrap into
    // the past.
    EXPECT_EQ(dueTicksAfter(INT64_MAX - 5, 600, 1), INT64_MAX);
    EXPECT_EQ(dueTicksAfter(INT64_MIN + 5, -600, 1), INT64_MIN);
}

// Fills the list up to kLevelCount with "0", so its length is right and only the given entries can
// be at fault: {"1", "x"} becomes 1,x,0,0 and so on.
std::string levels(std::vector<std::string> head) {
    std::string out;
    for (size_t i = 0; i < size_t(kLevelCount); ++i) out += (i ? "," : "") + (i < head.size() ? head[i] : std::string("0"));
    return out;
}

// A bad entry counts as open when a later level is open, as with the x in fourth place of nine.
// After the last open level it counts as closed, as with zz. Level 1 is open in any case.
TEST(HostileValuesTest, ABadLevelEntryIsRepairedAloneAndNeverClosesAnOpenLevel) {
    struct Case {
        const char* what;
        std::string stored;
        std::vector<int> openLevels;  // 1-based
    } const cases[] = {
        {"a word among nine open levels", levels({"1", "1", "1", "x", "1", "1", "1", "1", "1"}), {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"a bad entry after the last open one", levels({"1", "1", "1", "zz"}), {1, 2, 3}},
        {"a number out of range", levels({"1", "1", "7", "1"}), {1, 2, 3, 4}},
        {"an empty entry", levels({"1", "", "1"}), {1, 2, 3}},
        {"level 1 damaged", levels({"?", "0"}), {1}},
    };
    for (auto& c : cases) {
        MemoryStore store;
        store.setText("levelDetail", c.stored);
        LogCapture log;
        std::vector<int> got = loadOrSeedLevelDetail(store);
        std::vector<int> open;
        for (int l = 1; l <= kLevelCount; ++l)
            if (isLevelOpen(got, l)) open.push_back(l);
        EXPECT_EQ(open, c.openLevels) << c.what;
        EXPECT_TRUE(log.contains("levelDetail")) << c.what;
        EXPECT_EQ(getIntArray(store, "levelDetail"), got) << c.what << ": the repair is saved";
    }
}

// The refused texts are a byte that never occurs in UTF-8, a cut-off sequence, an overlong form, a
// surrogate, a code point above U+10FFFF and a stray continuation byte.
TEST(HostileValuesTest, Utf8Check) {
    struct Case {
        std::string text;
        bool valid;
    } const cases[] = {
        {"", true}, {"plain", true}, {"h\xc3\xa9llo", true}, {"\xf0\x9f\x8d\x85", true},
        {"\xff", false}, {"\xc3", false}, {"\xc0\xaf", false}, {"\xed\xa0\x80", false},
        {"\xf4\x90\x80\x80", false}, {"ab\x80", false},
    };
    for (auto& c : cases) EXPECT_EQ(validUtf8(c.text), c.valid) << c.text;
}

} // namespace

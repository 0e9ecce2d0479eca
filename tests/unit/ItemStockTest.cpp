/*
 * Drives the stock of fifteen item counts through reads, single changes and whole writes, and
 * checks what lands in the key-value store, in the log and in the mirrored arrays of AlStateKey.
 * Each change starts from the text held under the stock's key, is fitted to fifteen counts of zero
 * or more, and goes back as the array and, for the market and farm stores, its total. The mirror
 * lives in a component, so tests that look at it call launch first; the read test runs on the bare
 * store.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <optional>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/StateHelpers.h"
#include "platform/fake/MemoryStore.h"
#include "state/AlStateKey.h"
#include "state/ItemStock.h"

using namespace qm;

namespace {

using Units = std::vector<int>;

// Short lists are padded with zeros, so {1, 2, 7} stands for 1, 2, 7 and twelve zeros; a longer
// list would be cut to fifteen.
Units units15(std::initializer_list<int> first) {
    Units u(first);
    u.resize(15, 0);
    return u;
}

int sum(const Units& u) { return std::accumulate(u.begin(), u.end(), 0); }

// A state store with the state defaults on it, so the mirrors are live.
class ItemStockTest : public ::testing::Test {
protected:
    // The engine is handed plain pointers to the store and the clock, so both are declared before
    // it and outlive it.
    MemoryStore store;
    ManualClock clock{*parseIsoTicks("2026-03-14T09:00:00")};
    std::unique_ptr<Engine> eng;

    // Kept out of SetUp so that a test can run with no engine and no mirror.
    void launch() {
        eng = std::make_unique<Engine>(QM_SOURCE_DIR "/assets");
        eng->provide<KeyValueStore>(&store);
        eng->provide<WallClock>(&clock);
        eng->addComponent<AlStateKey>(eng->createNode("Engine"));
    }
    void TearDown() override { eng.reset(); }
};

// The result of change is the difference really made, not the one asked for: item 3 holds 3, so a
// delta of -5 leaves 0 and gives -3. Items count from 1, so item 3 is the third entry. The total
// is summed afresh from the repaired array: the long case drops its sixteenth entry, 9, and ends
// at 16 although 24 was stored.
TEST_F(ItemStockTest, AChangeWritesFifteenEntriesTheirSumAndTheMirror) {
    struct Case {
        const char* what;
        std::optional<std::string> stored;  // the array's text, or no key
        std::optional<int> total;           // the total as stored, or no key
        int item, delta;
        Units after;
        int made;
        const char* logs;  // a part of the log line, or "" for none
    } const cases[] = {
        {"add", "1,2,3,0,0,0,0,0,0,0,0,0,0,0,0", 6, 3, 4, units15({1, 2, 7}), 4, ""},
        {"remove", "1,2,3,0,0,0,0,0,0,0,0,0,0,0,0", 6, 2, -2, units15({1, 0, 3}), -2, ""},
        {"remove below zero", "1,2,3,0,0,0,0,0,0,0,0,0,0,0,0", 6, 3, -5, units15({1, 2, 0}), -3, ""},
        {"no key yet", std::nullopt, std::nullopt, 15, 2, units15({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}), 2, ""},
        {"short", "3,2", 5, 2, -1, units15({3, 1}), -1, "holds 2 entries"},
        {"long", "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,9", 24, 1, 1, units15({2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), 1,
         "holds 16 entries"},
        {"garbage", "lots", 40, 4, 3, units15({0, 0, 0, 3}), 3, "malformed"},
        {"negative entry", "-4,5", 1, 2, 1, units15({0, 6}), 1, "below 0"},
        {"total out of step", "1,2,3,0,0,0,0,0,0,0,0,0,0,0,0", 99, 1, 1, units15({2, 2, 3}), 1, "sums to 6"},
        {"total below zero", "1,2,3,0,0,0,0,0,0,0,0,0,0,0,0", -8, 1, -1, units15({0, 2, 3}), -1, "sums to 6"},
    };
    launch();
    // The same cases run on both stores, which differ in their keys and in the mirror member they
    // point to.
    for (const ItemStock* stock : {&ItemStock::marketStore, &ItemStock::farmStore}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(stock->itemsKey) + ": " + c.what);
            if (c.stored) store.setText(stock->itemsKey, *c.stored);
            else store.deleteKey(stock->itemsKey);
            if (c.total) store.setInt(stock->totalKey, *c.total);
            else store.deleteKey(stock->totalKey);
            LogCapture log;
            EXPECT_EQ(stock->change(store, c.item, c.delta), c.made);
            EXPECT_EQ(getIntArray(store, stock->itemsKey), c.after);
            // The fallback of -1 can't equal a sum of counts, so a total that was never written
            // fails here.
            EXPECT_EQ(store.getInt(stock->totalKey, -1), sum(c.after));
            EXPECT_EQ(AlStateKey::instance->*stock->mirror, c.after);
            // An empty text demands a silent log. The front line is fetched only when the check
            // fails, and then there is at least one line to fetch.
            if (*c.logs) EXPECT_TRUE(log.contains(c.logs));
            else EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        }
    }
}

// Bad entries and bad text are treated differently: in "2,-1" just the negative count becomes 0,
// while the space in "1, 2" turns the whole array to zeros.
TEST_F(ItemStockTest, ANegativeOrMisshapenStoredArrayReadsAsFifteenCountsFromZero) {
    struct Case {
        std::optional<std::string> stored;
        Units read;
        bool logs;
    } const cases[] = {
        {std::nullopt, Units(15, 0), false},
        {"-4,0,0,0,0,0,0,0,0,0,0,0,0,0,0", Units(15, 0), true},
        {"2,-1", units15({2}), true},
        {"1,2,3", units15({1, 2, 3}), true},
        {"1, 2", Units(15, 0), true},
        {"5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5", Units(15, 5), true},
    };
    for (const Case& c : cases) {
        if (c.stored) store.setText("MarketStoreItemsCount", *c.stored);
        else store.deleteKey("MarketStoreItemsCount");
        // The fallback text lets a missing key be compared as well, so a read that created the key
        // would show up.
        const std::string before = store.getText("MarketStoreItemsCount", "(none)");
        LogCapture log;
        EXPECT_EQ(ItemStock::marketStore.read(store), c.read) << before;
        EXPECT_EQ(!log.lines().empty(), c.logs) << before;
        EXPECT_EQ(store.getText("MarketStoreItemsCount", "(none)"), before) << "a read writes nothing";
    }
}

TEST_F(ItemStockTest, AWholeWriteIsFittedAndTotalled) {
    launch();
    LogCapture log;
    // Three entries are padded to fifteen and -2 is raised to 0 before the sum is taken, so the
    // total is 4 + 0 + 6 = 10.
    ItemStock::marketStore.write(store, {4, -2, 6});
    EXPECT_EQ(store.getText("MarketStoreItemsCount"), "4,0,6,0,0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(store.getInt("MarketStoreCurrentCount"), 10);
    EXPECT_EQ(AlStateKey::instance->MarketStoreItemsCount, units15({4, 0, 6}));
    EXPECT_TRUE(log.contains("given 3 entries"));
}

TEST_F(ItemStockTest, TheTruckKeepsNoTotal) {
    launch();
    ItemStock::truck.change(store, 7, 3);
    EXPECT_EQ(getIntArray(store, "TruckItemsCount"), units15({0, 0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(AlStateKey::instance->TruckItemsCount, units15({0, 0, 0, 0, 0, 0, 3}));
    // All keys are searched, so a truck total would be found whatever the rest of its name.
    for (const std::string& key : store.keys()) EXPECT_EQ(key.find("TruckCurrent"), std::string::npos) << key;
}

TEST_F(ItemStockTest, AnItemOutsideTheTableChangesNothing) {
    launch();
    ItemStock::marketStore.write(store, units15({1, 1}));
    // Items run from 1 to 15, so 0 and 16 are the nearest misses on each side.
    for (int item : {0, 16, -3}) {
        LogCapture log;
        EXPECT_EQ(ItemStock::marketStore.change(store, item, 5), 0);
        EXPECT_TRUE(log.contains("no item " + std::to_string(item)));
        EXPECT_EQ(getIntArray(store, "MarketStoreItemsCount"), units15({1, 1}));
        EXPECT_EQ(store.getInt("MarketStoreCurrentCount"), 2);
    }
}

// The mirror follows the store the engine was given. A change to another store must leave it
// alone, or the 9 written there would appear beside the 5.
TEST_F(ItemStockTest, OnlyTheMirroredStoreMovesTheMirror) {
    launch();
    ItemStock::marketStore.change(store, 1, 5);
    MemoryStore other;
    ItemStock::marketStore.change(other, 2, 9);
    EXPECT_EQ(getIntArray(other, "MarketStoreItemsCount"), units15({0, 9}));
    EXPECT_EQ(AlStateKey::instance->MarketStoreItemsCount, units15({5}));
    // Dropping the engine clears the static instance, and a change must then skip the mirror and
    // still report what it did.
    eng.reset();
    ASSERT_EQ(AlStateKey::instance, nullptr);
    EXPECT_EQ(ItemStock::marketStore.change(store, 1, 1), 1) << "no state component: the store alone";
}

} // namespace

/*
 * Checks the rules of a ship order without an engine: how many orders are allowed, what one pays,
 * how a new one is drawn, and how it passes through the store. An order is three boxes held as
 * parallel arrays of items, counts and done flags, so index 0 in all three is box 1.
 * newShipOrder() draws from the unlocked items and falls back on the previous order's items, while
 * writeShipOrder() and readShipOrder() turn the arrays into comma-separated text and back. Reading
 * has to yield a usable order whatever the text holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "engine/Log.h"
#include "engine/Random.h"
#include "farm/ShipOrder.h"
#include "platform/fake/MemoryStore.h"

using namespace qm;

TEST(ShipOrderTest, OrdersAreRationedByTheHighestOpenLevel) {
    struct Case {
        // Half the levels past 24, rounded down: 29 gives 5 / 2 = 2 and 70 gives 46 / 2 = 23.
        int maxOpenLevel, ration;
    } const cases[] = {{0, 0}, {24, 0}, {25, 0}, {26, 1}, {27, 1}, {28, 2}, {29, 2}, {30, 3}, {70, 23}};
    for (auto& c : cases) {
        EXPECT_EQ(shipOrderRation(c.maxOpenLevel), c.ration) << c.maxOpenLevel;
        // The ration is the number of orders in all: the last one allowed is turn ration - 1.
        if (c.ration > 0) {
            EXPECT_TRUE(shipOrdersRemain(c.ration - 1, c.maxOpenLevel)) << c.maxOpenLevel;
        }
        // Turns count from 0, so with a ration of 1 turn 0 is allowed and turn 1 is not. A ration
        // of 0 refuses even turn 0.
        EXPECT_FALSE(shipOrdersRemain(c.ration, c.maxOpenLevel)) << c.maxOpenLevel;
    }
}

TEST(ShipOrderTest, TheRewardIsTwentyCoinsPerUnitAsked) {
    ShipOrder order;
    order.counts = {3, 7, 9};
    // (3 + 7 + 9) * 20 = 380, worked out from the counts before this test has set a done flag.
    EXPECT_EQ(order.reward(), 380);
    order.done = {1, 1, 0};
    EXPECT_FALSE(order.allPacked());
    order.done = {1, 1, 1};
    EXPECT_TRUE(order.allPacked());
}

// Over many draws: three different unlocked items, counts 1..9 (each of them drawn), nothing
// packed; every unlocked item turns up in some box, and none that is locked.
TEST(ShipOrderTest, ANewOrderTakesThreeDifferentUnlockedItemsAndCountsOneToNine) {
    // The list has gaps, so an index taken for an item number would show: index 2 holds item 4,
    // and item 3 is locked.
    const std::vector<int> unlocked = {1, 2, 4, 7, 8, 10, 11};
    ShipOrder previous;
    // The previous order is fully packed, so the check on done below proves that the flags are
    // reset and not carried over.
    previous.done = {1, 1, 1};
    // The fixed seed repeats the same draws on each run.
    Random random(11);
    std::set<int> itemsSeen, countsSeen;
    for (int draw = 0; draw < 400; ++draw) {
        ShipOrder order = newShipOrder(unlocked, random, previous);
        std::set<int> distinct(order.items.begin(), order.items.end());
        // A set drops duplicates, so a size of 3 means three different items.
        EXPECT_EQ(distinct.size(), 3u);
        for (int item : order.items) {
            EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), item), unlocked.end()) << item;
            itemsSeen.insert(item);
        }
        for (int c : order.counts) {
            EXPECT_GE(c, 1);
            EXPECT_LE(c, 9);
            countsSeen.insert(c);
        }
        EXPECT_EQ(order.done, (std::array<int, 3>{0, 0, 0}));
    }
    EXPECT_EQ(itemsSeen, std::set<int>(unlocked.begin(), unlocked.end()));
    EXPECT_EQ(countsSeen.size(), 9u);
}

TEST(ShipOrderTest, WithFewerThanThreeUnlockedItemsTheBoxesKeepTheirItems) {
    ShipOrder previous;
    previous.items = {4, 5, 6};
    Random random(3);
    // Neither list can fill three boxes with different items. The previous 4, 5 and 6 stay even
    // though {1, 7} contains none of them.
    for (const std::vector<int>& unlocked : {std::vector<int>{}, std::vector<int>{1, 7}}) {
        ShipOrder order = newShipOrder(unlocked, random, previous);
        EXPECT_EQ(order.items, previous.items) << unlocked.size();
    }
}

// What the three stored arrays can hold and what the order reads from them.
TEST(ShipOrderTest, AStoredOrderReadsAsTheNearestOrderItCanBe) {
    // Counts are drawn to the nearest bound of 1..9, so 12 reads as 9 and -3 as 1. An item outside
    // 1..15 becomes item 1, even 16, and a flag other than 1 reads as not packed. Entries that are
    // absent become item 1, count 1, not packed.
    struct Case {
        const char* what;
        std::optional<std::string> items, counts, done;  // stored text, or no key
        std::array<int, 3> readItems, readCounts, readDone;
        const char* logs;  // part of a log line, or "" for none
    } const cases[] = {
        {"first start", std::nullopt, std::nullopt, std::nullopt, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, ""},
        {"as saved", "8,2,11", "3,7,9", "1,0,1", {8, 2, 11}, {3, 7, 9}, {1, 0, 1}, ""},
        {"no such item", "0,16,5", "1,1,1", "0,0,0", {1, 1, 5}, {1, 1, 1}, {0, 0, 0}, "box 1 holds 0"},
        {"counts out of range", "1,2,3", "0,12,-3", "0,0,0", {1, 2, 3}, {1, 9, 1}, {0, 0, 0}, "box 2 holds 12"},
        {"a flag that is not 1", "1,2,3", "1,1,1", "2,1,-1", {1, 2, 3}, {1, 1, 1}, {0, 1, 0}, "box 1 holds 2"},
        {"short", "4", "5,6", "1", {4, 1, 1}, {5, 6, 1}, {1, 0, 0}, "holds 1 entries"},
        {"unreadable", "a,b", "x", "", {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, "holds 0 entries"},
    };
    for (auto& c : cases) {
        MemoryStore store;
        if (c.items) store.setText("itemNo_ship", *c.items);
        if (c.counts) store.setText("itemNoCount_ship", *c.counts);
        if (c.done) store.setText("itemsDone_ship", *c.done);
        LogCapture log;
        ShipOrder order = readShipOrder(store);
        EXPECT_EQ(order.items, c.readItems) << c.what;
        EXPECT_EQ(order.counts, c.readCounts) << c.what;
        EXPECT_EQ(order.done, c.readDone) << c.what;
        // A case without an expected text must log nothing at all, so keys that are simply absent
        // on a first start stay quiet.
        if (*c.logs) {
            EXPECT_TRUE(log.contains(c.logs)) << c.what;
        } else {
            EXPECT_TRUE(log.lines().empty()) << c.what;
        }
    }
}

TEST(ShipOrderTest, AWrittenOrderReadsBackAsItWas) {
    MemoryStore store;
    ShipOrder order;
    order.items = {15, 3, 9};
    order.counts = {9, 1, 4};
    order.done = {0, 1, 0};
    writeShipOrder(store, order);
    // The stored text is checked as well as the order read back, because a writer and a reader
    // that mixed up the same two keys would still agree with each other.
    EXPECT_EQ(store.getText("itemNo_ship"), "15,3,9");
    EXPECT_EQ(store.getText("itemNoCount_ship"), "9,1,4");
    EXPECT_EQ(store.getText("itemsDone_ship"), "0,1,0");
    ShipOrder back = readShipOrder(store);
    EXPECT_EQ(back.items, order.items);
    EXPECT_EQ(back.counts, order.counts);
    EXPECT_EQ(back.done, order.done);
}

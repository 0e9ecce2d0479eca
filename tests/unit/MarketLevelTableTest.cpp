/*
 * Checks the market's level table and the plans that Market_DataHandler builds from it. For a
 * level, dataEntry copies the row's figures, builds a list of order sizes, one entry per customer
 * with an order, and a list of item units, and shuffles them with the generator passed in. The
 * handler keeps state between calls: the clock and the item plan carry over while the order plan
 * is rebuilt, so the order of calls matters in several tests. Prices by item number are checked
 * last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

#include "engine/Log.h"
#include "engine/Random.h"
#include "progression/MarketLevelTable.h"
#include "market/Market_DataHandler.h"

using namespace qm;

namespace {

int sum(const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); }

// Plans are shuffled, so they are compared without regard to order, while repeated items still
// have to match in number.
std::multiset<int> asSet(const std::vector<int>& v) { return {v.begin(), v.end()}; }

// The item plan a row asks for, unshuffled.
std::multiset<int> rowItems(const MarketLevelRow& row) {
    // A request for two units of item 4 puts 4 in twice; an entry of no units adds nothing.
    std::multiset<int> out;
    for (auto& u : row.asked)
        for (int k = 0; k < u.units; ++k) out.insert(u.item);
    return out;
}

// Expected results of entering one level. The order plan holds a size per customer, so for level 5
// six entries add up to 8 units.
struct LevelCase {
    int level, type, customers, target, levelTime;
    int orderEntries;  // entries of the order plan
    int ordersPlaced;  // their sum: units the customers will ask for
    int unitsAsked;    // entries of the item plan
};

class LevelEntry : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelEntry, FillsFieldsAndPlansFromItsRow) {
    const LevelCase& c = GetParam();
    Market_DataHandler h;
    Random rng(7);
    h.dataEntry(c.level, rng);
    EXPECT_EQ(h.levelTargetType, c.type);
    EXPECT_EQ(h.totalLevelCustomer, c.customers);
    EXPECT_EQ(h.levelTarget, c.target);
    EXPECT_EQ(h.levelTime, c.levelTime);
    EXPECT_FALSE(h.canResetTime);
    EXPECT_EQ(int(h.custOrderNO.size()), c.orderEntries);
    EXPECT_EQ(sum(h.custOrderNO), c.ordersPlaced);
    EXPECT_EQ(int(h.allLevelItem_list.size()), c.unitsAsked);
    // There is one slot more than there are items, and the last one stays at zero.
    ASSERT_EQ(h.countersItemRequestNo.size(), 16u);
    EXPECT_EQ(h.countersItemRequestNo[15], 0);
    EXPECT_EQ(asSet(h.allLevelItem_list), rowItems(*marketLevelRow(c.level)));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LevelEntry,
    ::testing::Values(
        // the tutorial level: no clock runs for type 3, but the time is still written (+10)
        LevelCase{1, 3, 2, 10, 55, 2, 2, 2},
        LevelCase{2, 1, 4, 3, 54, 4, 4, 4},
        LevelCase{5, 3, 6, 80, 0, 6, 8, 8},  // time 0 gets no extra seconds
        LevelCase{13, 3, 9, 205, 0, 9, 17, 19},   // two units nobody asks for
        LevelCase{28, 1, 13, 0, 150, 12, 26, 26},  // the 13th customer finds no order
        LevelCase{50, 4, 20, 680, 235, 21, 46, 44},
        LevelCase{52, 3, 19, 660, 230, 18, 41, 41},
        LevelCase{70, 1, 24, 810, 260, 24, 50, 50}),
    [](const auto& info) { return "level" + std::to_string(info.param.level); });

TEST(MarketLevelTable, EveryRowAddsUpExceptTheFourKnownOnes) {
    // Level 13 orders 17 units but lists 19. Level 28 has 12 orders for 13 customers and level 52
    // has 18 for 19. Level 50 differs in both: 21 orders for 20 customers, and 46 units against
    // 44.
    const std::set<int> known = {13, 28, 50, 52};
    for (int level = 1; level <= kLevelCount; ++level) {
        const MarketLevelRow* row = marketLevelRow(level);
        ASSERT_NE(row, nullptr) << level;
        EXPECT_EQ(row->level, level);
        int units = 0;
        for (auto& u : row->asked) {
            // Item 0 marks an unused place in the row, which must then ask for no units.
            if (u.item == 0) {
                EXPECT_EQ(u.units, 0) << level;
                continue;
            }
            EXPECT_TRUE(u.item >= 1 && u.item <= 15 && u.units > 0) << level;
            units += u.units;
        }
        const int entries = row->withOrder1 + row->withOrder2 + row->withOrder3;
        const int orders = row->withOrder1 + 2 * row->withOrder2 + 3 * row->withOrder3;
        const bool addsUp = entries == row->customers && orders == units;
        // Works in both directions: a new row that doesn't add up fails, and so does a listed one
        // that now does.
        EXPECT_EQ(addsUp, !known.count(level)) << "level " << level;
        EXPECT_TRUE(row->targetType >= 1 && row->targetType <= 4) << level;
    }
    EXPECT_EQ(marketLevelRow(0), nullptr);
    EXPECT_EQ(marketLevelRow(71), nullptr);
}

TEST(MarketDataEntry, SecondEntryKeepsTheClockAndTopsUpTheItemPlan) {
    Market_DataHandler h;
    Random rng(3);
    h.dataEntry(3, rng);
    EXPECT_EQ(h.levelTime, 65);
    ASSERT_EQ(h.allLevelItem_list.size(), 5u);
    h.levelTime = 20;  // the clock has been running
    h.dataEntry(3, rng);
    EXPECT_EQ(h.levelTime, 20);
    // The plan of the second entry is added to the first: 5 + 5 units.
    EXPECT_EQ(h.allLevelItem_list.size(), 10u);
    EXPECT_EQ(h.custOrderNO.size(), 4u);  // the order plan starts afresh
}

TEST(MarketDataEntry, ConsumedEntriesAreNotRestoredByTheNextPlan) {
    Market_DataHandler h;
    Random rng(5);
    h.dataEntry(4, rng);
    ASSERT_EQ(h.allLevelItem_list.size(), 7u);
    // Keeps the last two of seven units, as if five had been used up. The next entry adds a full
    // seven, so nine are expected and the five stay gone.
    std::vector<int> left(h.allLevelItem_list.begin() + 5, h.allLevelItem_list.end());
    h.allLevelItem_list = left;
    h.dataEntry(4, rng);
    std::multiset<int> expected = asSet(left);
    for (int item : rowItems(*marketLevelRow(4))) expected.insert(item);
    EXPECT_EQ(asSet(h.allLevelItem_list), expected);
}

TEST(MarketDataEntry, ALaterLevelDoesNotResetTheClockEither) {
    Market_DataHandler h;
    Random rng(1);
    h.dataEntry(2, rng);
    h.dataEntry(30, rng);
    // Level 2 set the clock to 54 and level 30 leaves it there, although the customer count is
    // replaced.
    EXPECT_EQ(h.levelTime, 54);
    EXPECT_EQ(h.totalLevelCustomer, 18);
}

TEST(MarketDataEntry, LevelOutsideTheTableTakesNothing) {
    struct Case {
        int before;  // level entered first; 0 for a fresh handler
        int level;
    };
    // Tries levels on both sides of the table, with a fresh handler and with one that already
    // holds the figures of level 4.
    for (Case c : {Case{0, 0}, Case{0, 71}, Case{4, -1}, Case{4, 71}}) {
        SCOPED_TRACE(std::to_string(c.before) + " then " + std::to_string(c.level));
        Market_DataHandler h;
        Random rng(2);
        if (c.before) h.dataEntry(c.before, rng);
        // A snapshot taken before the bad call, so the checks need no knowledge of a fresh
        // handler's defaults.
        struct {
            int type, customers, target, time, o1, o2, o3;
        } was{h.levelTargetType, h.totalLevelCustomer, h.levelTarget, h.levelTime,
              h.customerWithOrder1, h.customerWithOrder2, h.customerWithOrder3};
        const size_t itemsBefore = h.allLevelItem_list.size();
        LogCapture log;
        h.dataEntry(c.level, rng);
        EXPECT_TRUE(log.contains("not in the level table"));
        // The requests are the exception: they are cleared even though the level is refused.
        EXPECT_EQ(h.countersItemRequestNo, std::vector<int>(16, 0));
        EXPECT_EQ(h.levelTargetType, was.type);
        EXPECT_EQ(h.totalLevelCustomer, was.customers);
        EXPECT_EQ(h.levelTarget, was.target);
        EXPECT_EQ(h.levelTime, was.time);
        EXPECT_EQ(h.customerWithOrder1, was.o1);
        EXPECT_EQ(h.customerWithOrder2, was.o2);
        EXPECT_EQ(h.customerWithOrder3, was.o3);
        EXPECT_EQ(h.allLevelItem_list.size(), itemsBefore);
        // The order plan is rebuilt from the counts it kept.
        EXPECT_EQ(int(h.custOrderNO.size()), was.o1 + was.o2 + was.o3);
    }
}

TEST(MarketDataEntry, ShuffleReachesEveryOrderEvenly) {
    Random rng(11);
    std::map<std::vector<int>, int> seen;
    const int runs = 6000;
    for (int k = 0; k < runs; ++k) {
        std::vector<int> plan = {1, 2, 3};
        shufflePlan(plan, rng);
        ++seen[plan];
    }
    ASSERT_EQ(seen.size(), 6u);  // the unshuffled order too
    // Three entries have six orders, so 6000 runs should give each about 1000; a distance of up to
    // 200 is accepted. The fixed seed makes the outcome repeatable.
    for (auto& [order, count] : seen) EXPECT_NEAR(count, runs / 6, runs / 30);

    // Plans of one entry and of none leave nothing to swap and must pass through unchanged.
    std::vector<int> one = {9}, none;
    shufflePlan(one, rng);
    shufflePlan(none, rng);
    EXPECT_EQ(one, std::vector<int>{9});
}

TEST(MarketDataEntry, SameSeedSamePlans) {
    Market_DataHandler a, b;
    // Two separate generators with one seed. Equal plans show that the shuffles draw on nothing
    // but the generator passed in.
    Random ra(42), rb(42);
    a.dataEntry(40, ra);
    b.dataEntry(40, rb);
    EXPECT_EQ(a.custOrderNO, b.custOrderNO);
    EXPECT_EQ(a.allLevelItem_list, b.allLevelItem_list);
}

TEST(MarketItemPrice, ByItemNumber) {
    // Prices repeat as 10, 15 and 20 over each group of three items, so item 8, the second of its
    // group, costs 15. Numbers outside 1 to 15 cost 0.
    const std::map<int, int> prices = {{-1, 0}, {0, 0},  {1, 10},  {2, 15},  {3, 20},  {4, 10},
                                       {5, 15}, {6, 20}, {7, 10},  {8, 15},  {9, 20},  {10, 10},
                                       {11, 15}, {12, 20}, {13, 10}, {14, 15}, {15, 20}, {16, 0}};
    for (auto [item, price] : prices) EXPECT_EQ(Market_DataHandler::itemPrice(item), price) << item;
}

} // namespace

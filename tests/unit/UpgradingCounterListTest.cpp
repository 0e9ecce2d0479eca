/*
 * Checks a text list of counter numbers: how parse splits it into counters and rejected pieces,
 * and how with and without edit it. Edited text goes back through parse, so the edits are held to
 * the same reading rules.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/UpgradingCounterList.h"

using namespace qm;
namespace ucl = qm::UpgradingCounterList;

TEST(UpgradingCounterListTest, Parse) {
    struct Case {
        std::string text;
        std::vector<int> counters;
        std::vector<std::string> rejected;
    };
    // A # separates pieces and underscores drop out of rejected ones, so ##_3_garbage##_19_ gives
    // 19 and rejects 3garbage. Counters keep the order of the text and a repeat counts once; 0,
    // 25, -3 and a number too large for int are rejected.
    const std::vector<Case> cases = {
        {"", {}, {}},
        {"##_1_", {1}, {}},
        {"##_4_##_18_", {4, 18}, {}},
        {"##_18_##_4_", {18, 4}, {}},
        {"##_19_##_1_##_10_", {19, 1, 10}, {}},
        {"##_4_##_4_", {4}, {}},
        {"##_x_", {}, {"x"}},
        {"##_25_", {}, {"25"}},
        {"##_0_", {}, {"0"}},
        {"##_-3_", {}, {"-3"}},
        {"garbage", {}, {"garbage"}},
        {"##_x_##_5_", {5}, {"x"}},
        {"##_3_garbage##_19_", {19}, {"3garbage"}},
        {"##_3_##garbage##_19_", {3, 19}, {"garbage"}},
        {"###", {}, {}},
        {"##_99999999999_", {}, {"99999999999"}},
        {"1#3#8", {1, 3, 8}, {}},
        {"##_1_1_", {}, {"11"}},
    };
    for (const auto& c : cases) {
        auto got = ucl::parse(c.text);
        EXPECT_EQ(got.counters, c.counters) << c.text;
        EXPECT_EQ(got.rejected, c.rejected) << c.text;
    }
}

TEST(UpgradingCounterListTest, AppendAndRemove) {
    EXPECT_EQ(ucl::entry(7), "##_7_");
    EXPECT_EQ(ucl::with("", 1), "##_1_");
    EXPECT_EQ(ucl::with("##_4_", 18), "##_4_##_18_");
    EXPECT_EQ(ucl::with("##_4_##_18_", 4), "##_4_##_18_");
    EXPECT_EQ(ucl::with("##_11_", 1), "##_11_##_1_");
    EXPECT_EQ(ucl::without("##_4_##_18_", 4), "##_18_");
    EXPECT_EQ(ucl::without("##_1_##_11_", 1), "##_11_");
    // Numbers match whole: taking out 1 leaves 11 alone.
    EXPECT_EQ(ucl::without("##_11_", 1), "##_11_");
    EXPECT_EQ(ucl::without("##_2_##_2_", 2), "");
    EXPECT_EQ(ucl::without("", 3), "");
}

TEST(UpgradingCounterListTest, EditsRemoveExactlyWhatParseReads) {
    struct Case {
        std::string text;
        int removed;
        std::vector<int> left;
    } const cases[] = {
        {"1#3#8", 1, {3, 8}},
        {"1#3#8", 8, {1, 3}},
        {"##_1_1_", 1, {}},
        {"##_1_1_##_4_", 4, {}},
        {"##_4_#4#_4_", 4, {}},
        {"##_x_##_5_", 5, {}},
    };
    for (auto& c : cases) {
        std::string after = ucl::without(c.text, c.removed);
        EXPECT_EQ(ucl::parse(after).counters, c.left) << c.text << " without " << c.removed << " -> " << after;
        // An edit also drops unreadable pieces: taking 4 from ##_1_1_##_4_ leaves no rejected 11
        // behind.
        EXPECT_TRUE(ucl::parse(after).rejected.empty()) << after;
    }
    EXPECT_EQ(ucl::parse(ucl::with("1#3", 8)).counters, (std::vector<int>{1, 3, 8}));
}

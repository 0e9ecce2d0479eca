#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/Random.h"

using namespace qm;

// A seed replays the same on every standard library: these are the first draws for seed 7,
// worked out once. A change here changes every seeded run and balance report.
TEST(Random, FirstDrawsForASeedArePinned) {
    Random r(7);
    std::vector<int> ints;
    for (int k = 0; k < 8; ++k) ints.push_back(r.range(0, 100));
    EXPECT_EQ(ints, (std::vector<int>{75, 94, 11, 89, 14, 5, 83, 90}));

    std::vector<int> wide;
    for (int k = 0; k < 4; ++k) wide.push_back(r.range(-1000000, 1000000));
    EXPECT_EQ(wide, (std::vector<int>{-485684, 435811, 511490, 192377}));

    std::vector<float> floats;
    for (int k = 0; k < 4; ++k) floats.push_back(r.rangef(-2.f, 3.f));
    EXPECT_EQ(floats, (std::vector<float>{-0.0127727985f, -0.457356691f, 2.16084194f, -0.47997427f}));
}

TEST(Random, EngineIsTheStandardsMersenneTwister) {
    // The standard fixes mt19937_64's 10000th output for the default seed; our draws build on it,
    // so the top 32 bits of that output are what a full-width range returns.
    std::mt19937_64 ref;
    ref.discard(9999);
    EXPECT_EQ(ref(), 9981545732273789042ull);
    Random r(std::mt19937_64::default_seed);
    for (int k = 0; k < 9999; ++k) r.range(0, 2);
    const uint64_t top = 9981545732273789042ull >> 32;
    EXPECT_EQ(int64_t(r.range(INT_MIN, INT_MAX)) - INT_MIN, int64_t(top * 0xffffffffull >> 32));
}

TEST(Random, RangesStayInsideAndEmptyRangesGiveLo) {
    Random r(3);
    struct Case { int lo, hi; } cases[] = {{0, 1}, {4, 10}, {-5, 5}, {INT_MIN, INT_MAX}, {0, 3}};
    for (auto c : cases)
        for (int k = 0; k < 2000; ++k) {
            int v = r.range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
        }
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(5, 2), 5);
    EXPECT_EQ(r.rangef(2.f, 2.f), 2.f);
    for (int k = 0; k < 2000; ++k) {
        float f = r.rangef(1.5f, 2.5f);
        ASSERT_GE(f, 1.5f);
        ASSERT_LE(f, 2.5f);
    }
}

TEST(Random, EveryValueOfASmallRangeComesEvenly) {
    // A range that does not divide 2^32 is where a plain multiply or modulo would lean low.
    Random r(11);
    const int n = 7, draws = 70000;
    std::vector<int> seen(n, 0);
    for (int k = 0; k < draws; ++k) ++seen[size_t(r.range(0, n))];
    for (int c : seen) EXPECT_NEAR(c, draws / n, draws / n / 20);

    std::vector<int> halves(2, 0);
    for (int k = 0; k < 20000; ++k) ++halves[r.value() < 0.5f ? 0 : 1];
    EXPECT_NEAR(halves[0], 10000, 500);
}

#pragma once
#include <cstdint>
#include <random>

namespace qm {

// The game's one random source; seeded once per run so a run replays exactly.
class Random {
public:
    explicit Random(uint64_t seed = 1) : gen_(seed) {}
    void seed(uint64_t s) { gen_.seed(s); }
    // Integer in [lo, hiExclusive); lo when the range is empty.
    int range(int lo, int hiExclusive) {
        if (hiExclusive <= lo) return lo;
        return std::uniform_int_distribution<int>(lo, hiExclusive - 1)(gen_);
    }
    // Float in [lo, hi].
    float rangef(float lo, float hi) {
        if (hi <= lo) return lo;
        return std::uniform_real_distribution<float>(lo, hi)(gen_);
    }
    float value() { return rangef(0.f, 1.f); }
    std::mt19937_64& generator() { return gen_; }

private:
    std::mt19937_64 gen_;
};

} // namespace qm

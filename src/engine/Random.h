#pragma once
#include <cstdint>
#include <random>

namespace qm {

// The game's one random source; seeded once per run so a run replays exactly.
// The engine is mt19937_64, whose output the C++ standard fixes bit for bit; the mappings to a
// range are our own, because std::uniform_*_distribution differ between standard libraries and a
// seed must replay the same on every platform.
class Random {
public:
    explicit Random(uint64_t seed = 1) : gen_(seed) {}
    void seed(uint64_t s) { gen_.seed(s); }
    // Integer in [lo, hiExclusive); lo when the range is empty. Lemire's multiply-shift on the
    // top 32 bits, redrawing the few values that would make low results more likely.
    int range(int lo, int hiExclusive) {
        if (hiExclusive <= lo) return lo;
        const uint32_t span = uint32_t(int64_t(hiExclusive) - int64_t(lo));
        uint64_t m = uint64_t(next32()) * span;
        if (uint32_t(m) < span) {
            const uint32_t threshold = uint32_t(-span) % span;
            while (uint32_t(m) < threshold) m = uint64_t(next32()) * span;
        }
        return int(int64_t(lo) + int64_t(m >> 32));
    }
    // Float in [lo, hi], from the top 24 bits (a float's whole mantissa).
    float rangef(float lo, float hi) {
        if (hi <= lo) return lo;
        return lo + (hi - lo) * unit();
    }
    float value() { return rangef(0.f, 1.f); }

private:
    uint32_t next32() { return uint32_t(gen_() >> 32); }
    float unit() { return float(gen_() >> 40) * (1.0f / 16777216.0f); }

    std::mt19937_64 gen_;
};

} // namespace qm

#pragma once
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace qm {

// Timestamps are 100-ns ticks since 0001-01-01 00:00 local time, stored as decimal text.
constexpr int64_t kTicksPerSecond = 10'000'000;

struct CivilTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

int64_t ticksFromCivil(const CivilTime& t);
CivilTime civilFromTicks(int64_t ticks);
// "2026-12-23T08:30:00" (or with a space, or date only); nullopt when malformed.
std::optional<int64_t> parseIsoTicks(const std::string& text);
std::string formatIsoTicks(int64_t ticks);
// Decimal text of a timestamp and back; nullopt for text that is not a whole number.
std::string ticksToText(int64_t ticks);
std::optional<int64_t> ticksFromText(const std::string& text);

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual int64_t nowTicks() const = 0;
};

// The machine's local time.
class SystemClock : public WallClock {
public:
    int64_t nowTicks() const override;
};

// A clock moved by hand: tests, the script driver and headless runs.
class ManualClock : public WallClock {
public:
    explicit ManualClock(int64_t start = 0) : base_(start) {}
    // Rounded, not truncated: a sum of sixtieths of a second lands a hair below the whole second.
    int64_t nowTicks() const override { return base_ + std::llround(elapsedTicks_); }
    void set(int64_t ticks) { base_ = ticks; elapsedTicks_ = 0; }
    void advanceSeconds(double s) { elapsedTicks_ += s * double(kTicksPerSecond); }

private:
    int64_t base_;
    double elapsedTicks_ = 0;
};

} // namespace qm

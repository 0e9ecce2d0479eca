#include "progression/DailyCycle.h"

#include "engine/Clock.h"

namespace qm::dailyCycle {

namespace {
// Timestamps are local time, so a date is a whole number of days (rounded down) since the epoch.
int64_t dayNumber(int64_t ticks) {
    constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;
    int64_t day = ticks / kTicksPerDay;
    return ticks % kTicksPerDay < 0 ? day - 1 : day;
}
} // namespace

int calendarDaysBetween(int64_t fromTicks, int64_t toTicks) {
    return int(dayNumber(toTicks) - dayNumber(fromTicks));
}

int nextDay(int current) { return current >= 0 && current < kDays ? current + 1 : 1; }

bool paysGems(int day) { return day > 0 && day % 3 == 0; }

float progress(int day) {
    float bar = float((day - 1) / 3) * 0.1f;
    if (day > 18) bar += 0.05f;
    if (day > 24) bar += 0.03f;
    return bar;
}

} // namespace qm::dailyCycle

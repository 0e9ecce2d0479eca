/*
 * Converts between calendar fields, tick counts and text. Dates pass through a day number relative
 * to 1970, which kEpochDays shifts so that day zero is 0001-01-01, and the time of day is added in
 * ticks. ticksFromCivil() checks no ranges, so parseIsoTicks() does so before calling it.
 * SystemClock sends the local time through the same conversion.
 */
#include "engine/Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace qm {

namespace {
// Howard Hinnant's days-from-civil, days relative to 1970-01-01.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before. 1970-01-01 becomes year 1969, day 306, and comes out as 0.
    y -= m <= 2;
    // Rounds down for negative years too: -1 falls in era -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}
void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Month 0 is March here, so 10 and 11 are January and February, for which the next line gives
    // the year back.
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}
const int64_t kEpochDays = daysFromCivil(1, 1, 1);
constexpr int64_t kTicksPerDay = 86400LL * kTicksPerSecond;
} // namespace

int64_t ticksFromCivil(const CivilTime& t) {
    int64_t days = daysFromCivil(t.year, unsigned(t.month), unsigned(t.day)) - kEpochDays;
    return days * kTicksPerDay + (int64_t(t.hour) * 3600 + t.minute * 60 + t.second) * kTicksPerSecond;
}

CivilTime civilFromTicks(int64_t ticks) {
    int64_t days = ticks / kTicksPerDay;
    int64_t rem = ticks % kTicksPerDay;
    // Division truncates towards zero, so a negative count is moved to the day before: -1 tick
    // becomes day -1, one tick short of midnight.
    if (rem < 0) {
        rem += kTicksPerDay;
        --days;
    }
    int64_t y;
    unsigned m, d;
    civilFromDays(days + kEpochDays, y, m, d);
    int64_t secs = rem / kTicksPerSecond;
    return {int(y), int(m), int(d), int(secs / 3600), int(secs / 60 % 60), int(secs % 60)};
}

std::optional<int64_t> parseIsoTicks(const std::string& text) {
    CivilTime t;
    char sep = 0;
    int n = std::sscanf(text.c_str(), "%d-%d-%d%c%d:%d:%d", &t.year, &t.month, &t.day, &sep, &t.hour,
                        &t.minute, &t.second);
    // The separator counts as a field: 3 is a date alone, at midnight, 6 ends at the minutes and 7
    // has seconds.
    if (n != 3 && n != 6 && n != 7) return std::nullopt;
    if (n > 3 && sep != 'T' && sep != ' ') return std::nullopt;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 ||
        t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59 || t.year < 1 || t.year > 9999)
        return std::nullopt;
    // The day must exist in its month: 2026-02-30 is no date.
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    if (t.day > kDays[t.month - 1] + (t.month == 2 && leap ? 1 : 0)) return std::nullopt;
    return ticksFromCivil(t);
}

std::string formatIsoTicks(int64_t ticks) {
    CivilTime t = civilFromTicks(ticks);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

std::string ticksToText(int64_t ticks) { return std::to_string(ticks); }

std::optional<int64_t> ticksFromText(const std::string& text) {
    if (text.empty()) return std::nullopt;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        // Tested before multiplying, so `v` cannot overflow: after 922337203685477580 a 7 still
        // fits and an 8 is refused.
        if (v > (INT64_MAX - (c - '0')) / 10) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return text[0] == '-' ? -v : v;
}

int64_t SystemClock::nowTicks() const {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t tt = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&tt, &local);
    CivilTime c{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec};
    // localtime_r gives whole seconds, so the fraction is added from the clock itself: 250,000,000
    // ns become 2,500,000 ticks.
    auto sub = duration_cast<nanoseconds>(now.time_since_epoch()).count() % 1'000'000'000LL;
    return ticksFromCivil(c) + sub / 100;
}

} // namespace qm

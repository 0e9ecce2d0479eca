#pragma once
#include <cstdint>

namespace qm::dailyCycle {

// The daily reward: a cycle of 30 days, one step for each calendar day on which the farm is
// visited (days away do not break it), gems on every third day and coins on the others.
constexpr int kDays = 30;

// Whole calendar days from the local date of `from` to the local date of `to` (negative when
// the clock was set back).
int calendarDaysBetween(int64_t fromTicks, int64_t toTicks);

// The day offered after `current`: 30 wraps to 1; a stored value outside 0..30 starts again at 1.
int nextDay(int current);

bool paysGems(int day);

// The cycle's bar: a tenth for each three days done, with a little more near the end.
float progress(int day);

} // namespace qm::dailyCycle

#include "platform/HostActivity.h"

#include <climits>
#include <cstdint>

#include "engine/Clock.h"
#include "engine/Log.h"

namespace qm {

namespace {
// Far beyond any game timer, and small enough that due = now + delay cannot overflow.
constexpr int64_t kMaxDelaySeconds = 100LL * 366 * 24 * 3600;
} // namespace

int64_t dueTicksAfter(int64_t nowTicks, int64_t delaySeconds, int32_t id) {
    if (delaySeconds > kMaxDelaySeconds || delaySeconds < -kMaxDelaySeconds) {
        logWarn("notification " + std::to_string(id) + ": delay " + std::to_string(delaySeconds) +
                " s is out of range; clamped");
        delaySeconds = delaySeconds > 0 ? kMaxDelaySeconds : -kMaxDelaySeconds;
    }
    int64_t due;
    if (__builtin_add_overflow(nowTicks, delaySeconds * kTicksPerSecond, &due)) due = delaySeconds > 0 ? INT64_MAX : INT64_MIN;
    return due;
}

int64_t secondsUntilDue(int64_t dueTicks, int64_t nowTicks) {
    // A tampered due time (INT64_MIN, INT64_MAX) saturates instead of wrapping around.
    int64_t left;
    if (__builtin_sub_overflow(dueTicks, nowTicks, &left)) left = dueTicks < nowTicks ? INT64_MIN : INT64_MAX;
    // Division truncates towards zero, which already rounds negative values up.
    int64_t secs = left / kTicksPerSecond + ((left > 0 && left % kTicksPerSecond != 0) ? 1 : 0);
    if (secs > INT32_MAX) secs = INT32_MAX;
    if (secs < INT32_MIN) secs = INT32_MIN;
    return secs;
}

} // namespace qm

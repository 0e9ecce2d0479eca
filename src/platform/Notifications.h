#pragma once
#include <cstdint>
#include <string>

#include "platform/HostActivity.h"

namespace qm {

// Every game notification carries this title (trailing space included).
inline constexpr const char* kNotificationTitle = "Quillmead ";

// The game's one way of scheduling and cancelling: the fixed title and the fixed tail
// (false, false, false, false, true, "").
void scheduleNotification(HostActivity& host, const std::string& message, int64_t delaySeconds, int32_t id);
void cancelNotification(HostActivity& host, const std::string& message, int64_t delaySeconds, int32_t id);

// Seconds the host reports left for the id. An answer that is not a 32-bit decimal integer reads
// as 0 (finished) with a warning, so a confused host ends a timer instead of freezing it.
int secondsLeft(HostActivity& host, int32_t id);

} // namespace qm

/*
 * Writes a duration in at most two units, cutting off the rest: 3725 s reads "1h2m" with 5 s
 * dropped, and exactly 3600 reads "1h0m".
 */
#include "shell/RemainingTime.h"

#include <algorithm>

namespace qm {

std::string upgradeRemainingTimeText(int seconds) {
    int r = std::max(0, seconds);
    if (r >= 3600) return std::to_string(r / 3600) + "h" + std::to_string(r % 3600 / 60) + "m";
    if (r >= 60) return std::to_string(r / 60) + "m" + std::to_string(r % 60) + "s";
    return std::to_string(r) + "sec";
}

std::string remainingTimeText(int seconds) {
    if (seconds <= 0) return "Ready";
    return upgradeRemainingTimeText(seconds);
}

} // namespace qm

/*
 * Formats seconds as a clock; minutes do not wrap at an hour, so 3725 reads "62:05".
 */
#include "shell/ClockText.h"

#include <algorithm>
#include <cstdio>

namespace qm {

std::string clockText(int seconds) {
    seconds = std::max(0, seconds);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
    return buf;
}

} // namespace qm

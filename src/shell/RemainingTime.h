#pragma once
#include <string>

namespace qm {

// How long a running crop, factory unit or counter upgrade still needs, in whole seconds:
// "1h5m" from an hour up, "4m30s" from a minute up, "45sec" below that. Negative counts as 0.
//
// The farm's form reads "Ready" once nothing is left.
std::string remainingTimeText(int seconds);
// The counter store's form never says "Ready" (an upgrade completes before it would): 0 reads "0sec".
std::string upgradeRemainingTimeText(int seconds);

} // namespace qm

/*
 * Prices the time left by whole minutes; 0 or less still costs 1.
 */
#include "shell/InstantPrice.h"

namespace qm {

int instantFinishPrice(int secondsLeft) { return secondsLeft < 60 ? 1 : 2 * (secondsLeft / 60); }

} // namespace qm

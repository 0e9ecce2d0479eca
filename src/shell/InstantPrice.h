#pragma once

namespace qm {

// Gems to finish a running crop, factory unit or counter upgrade at once: 2 per whole minute
// left, 1 under a minute (so 119 s costs 2 and 59 s costs 1).
int instantFinishPrice(int secondsLeft);

} // namespace qm

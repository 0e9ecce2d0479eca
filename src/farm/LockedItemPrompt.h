#pragma once
#include <string>

namespace qm {

class Farm_UIHandling;

// The hub's locked prompt for a crop or factory whose level is not open yet: its pictures, its
// name and "Unlock at level N". The caller freezes the camera; the prompt's × frees it.
void openLockedItemPrompt(Farm_UIHandling& hub, const std::string& lockBg, const std::string& lock, int unlockLevel,
                          const std::string& name);

} // namespace qm

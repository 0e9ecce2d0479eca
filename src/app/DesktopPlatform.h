#pragma once
#include <memory>
#include <optional>
#include <string>

#include "app/Game.h"

namespace qm {

// The program's platform: the SQLite store and the desktop host in the data folder (made when
// missing), SDL sound when the options ask for a device (silent when none opens), notify-send
// beside the toast when asked. Null with a message naming the file when a store cannot be opened;
// a file that is not a database is never touched. Fills in the default data folder.
// `services`, when given, takes the place of the desktop's game services (a script's fake).
std::optional<Platform> openDesktopPlatform(GameOptions& options, ManualClock& clock, std::string* error,
                                            GameServices* services = nullptr);

// A started game on the desktop platform, or null with the reason.
std::unique_ptr<Game> startDesktopGame(GameOptions options, ManualClock& clock, std::string* error,
                                       GameServices* services = nullptr);

} // namespace qm

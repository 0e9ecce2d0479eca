#pragma once
#include <optional>
#include <string>

#include "app/BalanceReport.h"
#include "app/Game.h"

namespace qm {

struct CommandLine {
    GameOptions game;
    bool headless = false;
    bool validate = false;
    bool help = false;
    bool verbose = false;  // every log line, developer ones too
    std::optional<std::string> clock;  // ISO local time the wall clock starts at
    std::string script;
    std::string screenshot;
    double screenshotAt = 0;
    bool autoplay = false;
    bool emojiArt = false;  // --art emoji: every sprite from the emoji font, not the art set
    bool balance = false;
    BalanceOptions balanceOptions;
};

// False with a message for anything it does not understand.
bool parseCommandLine(int argc, char** argv, CommandLine& out, std::string* error);
const char* usageText();

} // namespace qm

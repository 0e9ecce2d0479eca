#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "app/ScriptDriver.h"
#include "app/Validator.h"
#include "engine/Log.h"

using namespace qm;

int main(int argc, char** argv) {
    CommandLine cl;
    std::string error;
    if (!parseCommandLine(argc, argv, cl, &error)) {
        std::fprintf(stderr, "quillmead: %s\n%s", error.c_str(), usageText());
        return 2;
    }
    if (cl.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (std::getenv("QM_TEST_QUIET")) Log::setMinLevel(LogLevel::Warn);
    if (cl.validate) return validateAll(cl.game.assetDir, std::cout);

    ManualClock clock(cl.clock ? *parseIsoTicks(*cl.clock) : SystemClock().nowTicks());
    auto makeGame = [&]() -> std::unique_ptr<Game> {
        auto g = std::make_unique<Game>(cl.game, clock);
        std::string why;
        if (!g->start(&why)) {
            std::fprintf(stderr, "quillmead: %s\n", why.c_str());
            return nullptr;
        }
        return g;
    };

    if (!cl.headless) {
        const char* x = std::getenv("DISPLAY");
        const char* w = std::getenv("WAYLAND_DISPLAY");
        if ((!x || !*x) && (!w || !*w)) {
            std::fprintf(stderr,
                         "quillmead: no display found.\n"
                         "  Run it headless:   quillmead --headless --script FILE  (or --screenshot out.png --at 3)\n"
                         "  Or in a virtual X: xvfb-run -s \"-screen 0 720x1280x24\" quillmead\n");
            return 1;
        }
    }

    if (!cl.script.empty()) {
        ScriptDriver::Hooks hooks;
        hooks.makeGame = makeGame;
        ScriptDriver driver(hooks, std::cout);
        return driver.runFile(cl.script);
    }
    auto game = makeGame();
    if (!game) return 1;
    long ticks = long(cl.screenshotAt / Engine::kTick + 0.5);
    for (long i = 0; i < ticks; ++i) game->tick();
    std::fprintf(stderr, "quillmead: drawing is not built in yet\n");
    return 1;
}

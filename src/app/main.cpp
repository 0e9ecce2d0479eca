#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/CommandLine.h"
#include "app/DesktopPlatform.h"
#include "app/Autopilot.h"
#include "app/Game.h"
#include "app/ScriptDriver.h"
#include "app/Validator.h"
#include "engine/Log.h"
#include "platform/fake/ScriptedGameServices.h"
#include "render/GameWindow.h"
#include "render/Screenshot.h"

using namespace qm;

namespace {
constexpr int kScriptedNetworkPumps = 90;  // ticks: 1.5 s
}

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
    if (cl.verbose) {
        Log::setMinLevel(LogLevel::Debug);
    } else if (const char* level = std::getenv("QM_LOG"); level && *level) {
        if (auto l = parseLogLevel(level)) Log::setMinLevel(*l);
        else logWarn(std::string("QM_LOG takes debug, info, warn or error, not ") + level);
    }
    if (cl.validate) return validateAll(cl.game.assetDir, std::cout);
    if (cl.balance) {
        cl.balanceOptions.assetDir = cl.game.assetDir;
        return runBalance(cl.balanceOptions, std::cout);
    }

    ManualClock clock(cl.clock ? *parseIsoTicks(*cl.clock) : SystemClock().nowTicks());
    std::unique_ptr<GameWindow> window;
    // A start-up failure is one line on the terminal and, with a window open, a message box too:
    // a player who started the game from a menu sees no terminal.
    auto fatal = [&](const std::string& why) {
        std::fprintf(stderr, "quillmead: %s\n", why.c_str());
        if (window) window->showError("Quillmead cannot start", why);
    };
    // A script steers game services of its own, kept across its restarts; a network answer takes
    // a second and a half, so a script can act while a report is on its way.
    std::unique_ptr<ScriptedGameServices> scripted;
    if (!cl.script.empty()) {
        scripted = std::make_unique<ScriptedGameServices>(
            achievementDefinitionsIn(cl.game.assetDir.empty() ? Game::findAssetDir() : cl.game.assetDir));
        scripted->setLatencyPumps(kScriptedNetworkPumps);
    }
    // The autopilot, when on, takes the taps after every tick; `--autoplay` is the new player,
    // who goes on from a finished level.
    bool pilotOn = cl.autoplay;
    Autopilot pilot;
    pilot.setGoesOn(cl.autoplay);
    auto makeGame = [&]() -> std::unique_ptr<Game> {
        // A new game (a restart) may take the old engine's place in memory: the bots start afresh.
        pilot.forget();
        std::string why;
        auto g = startDesktopGame(cl.game, clock, &why, scripted.get());
        if (!g) fatal(why);
        return g;
    };

    // A screenshot run draws offscreen: it needs no display, with or without --headless.
    bool windowed = !cl.headless && (cl.screenshot.empty() || !cl.script.empty());
    if (windowed) {
        const char* x = std::getenv("DISPLAY");
        const char* w = std::getenv("WAYLAND_DISPLAY");
        if ((!x || !*x) && (!w || !*w)) {
            std::fprintf(stderr,
                         "quillmead: no display found.\n"
                         "  Run it headless:   %s --headless --script FILE  (or --screenshot out.png --at 3)\n"
                         "  Or in a virtual X: xvfb-run -s \"-screen 0 720x1280x24\" %s\n",
                         argv[0], argv[0]);
            return 1;
        }
    }

    cl.game.audioDevice = windowed;
    cl.game.desktopNotifications = windowed;
    cl.game.openLinks = windowed;
    auto drivePilot = [&](Game& g) {
        if (pilotOn) pilot.step(g.engine());
    };
    std::string artDir = cl.emojiArt ? std::string() : ArtAtlas::buildDir();
    if (windowed) {
        std::string why;
        window = GameWindow::open("Quillmead", &why);
        if (!window) {
            std::fprintf(stderr, "quillmead: %s\n", why.c_str());
            return 1;
        }
        window->setArtDir(artDir);
    }

    if (!cl.script.empty()) {
        ScriptDriver::Hooks hooks;
        hooks.makeGame = makeGame;
        hooks.services = scripted.get();
        hooks.screenshot = [&artDir](Game& g, const std::string& file, std::string* why) {
            return saveScreenshot(g.engine(), file, why, artDir);
        };
        hooks.afterTick = [&](Game& g) {
            drivePilot(g);
            if (window) window->frame(g.engine());
        };
        hooks.autoplay = [&](Game&, const std::string& mode, std::string*) {
            pilotOn = mode != "off";
            pilot.setGoesOn(mode == "player");
            return true;
        };
        ScriptDriver driver(hooks, std::cout);
        return driver.runFile(cl.script);
    }
    auto game = makeGame();
    if (!game) return 1;
    if (!cl.screenshot.empty()) {
        long ticks = long(cl.screenshotAt / Engine::kTick + 0.5);
        for (long i = 0; i < ticks; ++i) {
            game->tick();
            drivePilot(*game);
        }
        std::string why;
        if (!saveScreenshot(game->engine(), cl.screenshot, &why, artDir)) {
            std::fprintf(stderr, "quillmead: %s\n", why.c_str());
            return 1;
        }
        return 0;
    }
    return GameWindow::run(*window, [&]() -> Engine& { return game->engine(); }, [&] {
        game->tick();
        drivePilot(*game);
    });
}

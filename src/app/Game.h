#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/AudioOut.h"
#include "platform/KeyValueStore.h"
#include "state/RunOptions.h"

namespace qm {

class DesktopHost;

struct GameOptions {
    std::string assetDir;          // empty: found beside the program or in the source tree
    std::string dataDir;           // empty: $XDG_DATA_HOME/quillmead or ~/.local/share/quillmead
    uint64_t seed = 0;             // 0: from the clock
    std::string scene;             // open this scene directly (no splash, no privacy panel)
    int level = 0;                 // selected level for --scene
    bool audioDevice = false;      // real sound through SDL (window mode)
    bool desktopNotifications = false;  // also pass due notifications to notify-send
    int screenWidth = 720, screenHeight = 1280;
};

// One run of the game: the engine, the platform stand-ins it is given, and the start scene.
// The clock is the caller's so that a restart keeps it, as a relaunch on the same machine would.
class Game {
public:
    static constexpr const char* kStartScene = "start";

    Game(GameOptions options, ManualClock& clock);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Opens the stores and the assets and loads the first scene; false with a message on failure
    // (a state file that is not a database is never touched).
    bool start(std::string* error);
    // The sound output; SilentAudio unless set before start().
    void setAudio(std::unique_ptr<AudioOut> audio);
    // One fixed tick: the engine, the wall clock, the audio and the host's due notifications.
    void tick();

    Engine& engine() { return *engine_; }
    KeyValueStore& store() { return *store_; }
    DesktopHost& host() { return *host_; }
    AudioOut& audio() { return *audio_; }
    ManualClock& clock() { return clock_; }
    const GameOptions& options() const { return options_; }

    // The run-wide overlay that shows host toasts (due notifications).
    void showToast(const std::string& text);

    static std::string defaultDataDir();
    static std::string findAssetDir();

private:
    GameOptions options_;
    ManualClock& clock_;
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<DesktopHost> host_;
    std::unique_ptr<AudioOut> audio_;
    std::unique_ptr<Engine> engine_;
    RunOptions runOptions_;
    double toastLeft_ = 0;
};

// After the start scene: opens a scene straight away, as --scene does, without the boot steps.
bool openSceneDirectly(Engine& engine, const std::string& scene);

// Every component type of the game, by the names scene files use.
void registerGameComponents(ComponentRegistry& registry);

} // namespace qm

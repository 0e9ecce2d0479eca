#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/GameAds.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/AudioOut.h"
#include "platform/GameServices.h"
#include "platform/HostActivity.h"
#include "platform/KeyValueStore.h"
#include "platform/MailClient.h"
#include "platform/StorePage.h"
#include "state/GameOutbound.h"
#include "state/RunOptions.h"

namespace qm {

class AssetDb;

struct GameOptions {
    std::string assetDir;          // empty: found beside the program or in the source tree
    std::string dataDir;           // empty: $XDG_DATA_HOME/quillmead or ~/.local/share/quillmead
    uint64_t seed = 0;             // 0: from the clock
    std::string scene;             // open this scene directly (no splash, no privacy panel)
    int level = 0;                 // selected level for --scene
    bool audioDevice = false;      // real sound through SDL (window mode)
    bool desktopNotifications = false;  // also pass due notifications to notify-send
    bool openLinks = false;             // the store page opens in the desktop's browser
    std::string settingsFile;           // empty: settings.toml in the config folder
    int screenWidth = 720, screenHeight = 1280;
    // False only where a test re-enters scenes within one run: the class-wide values carry on.
    bool freshRun = true;
};

// The outside things a run talks to, through their interfaces. They are borrowed: whoever made
// them keeps them for the run (a test keeps its fakes across a relaunch; the program hands the
// desktop ones over in `owner`).
struct Platform {
    KeyValueStore* store = nullptr;
    HostActivity* host = nullptr;
    ManualClock* clock = nullptr;
    AudioOut* audio = nullptr;  // null: made by makeAudio once the assets are loaded
    // Sounds are made from the asset table; null, or a null answer: SilentAudio timed from it.
    std::function<std::unique_ptr<AudioOut>(const AssetDb&)> makeAudio;
    // Besides the game's own toast, for each due notification (the desktop's notify-send).
    std::function<void(const Notification&)> alsoNotify;
    // The feedback mail and the store page; null: the game logs that it has none.
    MailClient* mail = nullptr;
    StorePage* storePage = nullptr;
    // The game services; null: scripted ones in memory, configured from the assets (tools, tests).
    GameServices* services = nullptr;
    // What answers the game's outbound calls; null: the game's own door, every part a stand-in.
    GameOutbound* outbound = nullptr;
    // The ad configuration (null: fixed lists, no traffic) and the house networks' behaviour.
    GameAds::Options ads;
    std::shared_ptr<void> owner;
};

// One run of the game: the engine, the platform it is given, and the start scene.
// The clock is the caller's so that a restart keeps it, as a relaunch on the same machine would.
class Game {
public:
    static constexpr const char* kStartScene = "start";

    Game(GameOptions options, Platform platform);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Loads the assets and the first scene; false with a message on failure.
    bool start(std::string* error);
    // One fixed tick: the wall clock, the audio, the engine and the host's due notifications.
    void tick();

    Engine& engine() { return *engine_; }
    KeyValueStore& store() { return *platform_.store; }
    HostActivity& host() { return *platform_.host; }
    AudioOut& audio() { return *audio_; }
    ManualClock& clock() { return *platform_.clock; }
    GameServices& services() { return *services_; }
    GameAds& ads() { return *ads_; }
    const GameOptions& options() const { return options_; }

    // The run-wide overlay that shows host toasts (due notifications).
    void showToast(const std::string& text);

    static std::string defaultDataDir();
    static std::string findAssetDir();

private:
    GameOptions options_;
    Platform platform_;
    std::unique_ptr<AudioOut> ownAudio_;
    AudioOut* audio_ = nullptr;
    std::unique_ptr<Engine> engine_;
    RunOptions runOptions_;
    GameOutbound ownOutbound_;
    std::unique_ptr<GameServices> ownServices_;
    GameServices* services_ = nullptr;
    std::unique_ptr<GameServicesOutbound> reporter_;
    std::unique_ptr<GameAds> ads_;
    double toastLeft_ = 0;
    bool toldWritesFail_ = false;
};

// After the start scene: opens a scene straight away, as --scene does, without the boot steps.
bool openSceneDirectly(Engine& engine, const std::string& scene);

// Every component type of the game, by the names scene files use.
void registerGameComponents(ComponentRegistry& registry);

} // namespace qm

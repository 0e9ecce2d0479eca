/*
 * Builds one run of the game from the caller's options and platform, then moves it on one fixed
 * tick at a time. start() has to succeed before tick() is called, since tick() uses the engine,
 * audio, services and ads without checking them. start() fills these in order of need: the engine
 * and its assets, the audio made from them, the services and outbound door, the ads, and last the
 * scene. Toasts are nodes in the engine's own tree, and tick() counts down the time they have
 * left.
 */
#include "app/Game.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/Log.h"
#include "app/RunStatics.h"
#include "engine/HostAdsView.h"
#include "platform/desktop/SoundSynth.h"
#include "platform/fake/ScriptedGameServices.h"
#include "progression/AchievementReporter.h"
#include "platform/fake/SilentAudio.h"
#include "state/RunOptions.h"

namespace qm {

namespace fs = std::filesystem;

namespace {
constexpr double kToastSeconds = 4.0;
const char* kOverlayRoot = "Host Overlay";
const char* kMailNotSentMessage = "Your message could not be sent. Please try again later.";
} // namespace

Game::Game(GameOptions options, Platform platform) : options_(std::move(options)), platform_(std::move(platform)) {}

Game::~Game() {
    // Components reach the stores through the engine, so it goes first.
    GameOutbound& door = platform_.outbound ? *platform_.outbound : ownOutbound_;
    // The door may be the caller's and outlive this run, so the reporter is taken out before it is
    // destroyed. A part someone else installed is left in place, and after an early failure in
    // start() there is no reporter to remove.
    if (reporter_ && &door.gameServices() == reporter_.get()) door.install(static_cast<GameServicesOutbound*>(nullptr));
    // The ads were built on a reference to the engine, so they have to go before it.
    ads_.reset();
    engine_.reset();
}

std::string Game::defaultDataDir() {
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG base directory rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/quillmead";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/quillmead";
    // A relative path: with neither variable usable, the data folder is resolved against the
    // working directory.
    return "quillmead-data";
}

std::string Game::findAssetDir() {
    if (const char* env = std::getenv("QUILLMEAD_ASSETS"); env && *env) return env;
    std::error_code ec;
    // The link to the running binary. From /opt/qm/bin/game the walk tries /opt/qm/bin, /opt/qm
    // and /opt for assets/scenes, but not the root itself. The error code keeps a failed read from
    // throwing, and the source tree is used instead.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
            if (fs::exists(p / "assets" / "scenes", ec)) return (p / "assets").string();
    return std::string(QM_SOURCE_DIR) + "/assets";
}

bool Game::start(std::string* error) {
    if (options_.assetDir.empty()) options_.assetDir = findAssetDir();
    // Checked once here because the rest of the run dereferences all three without looking.
    if (!platform_.store || !platform_.host || !platform_.clock) {
        *error = "the game was started without its store, host or clock";
        return false;
    }
    std::string why;
    // A seed of 0 can't be asked for as such, as it selects the clock's reading.
    uint64_t seed = options_.seed ? options_.seed : uint64_t(platform_.clock->nowTicks());
    engine_ = std::make_unique<Engine>(options_.assetDir, seed);
    if (!engine_->loadAssets(&why)) {
        *error = "assets: " + why;
        return false;
    }
    // The caller's audio wins, then makeAudio's, then the silent one. This waits for loadAssets
    // because both makers read the asset table, and it leaves audio_ non-null for tick().
    audio_ = platform_.audio;
    if (!audio_ && platform_.makeAudio) ownAudio_ = platform_.makeAudio(engine_->assets());
    if (!audio_ && !ownAudio_)
        ownAudio_ = std::make_unique<SilentAudio>(synth::effectLengths(engine_->assets().soundTable()));
    if (!audio_) audio_ = ownAudio_.get();
    engine_->screen = Screen{options_.screenWidth, options_.screenHeight};
    registerGameComponents(engine_->registry());
    engine_->provide<KeyValueStore>(platform_.store);
    engine_->provide<HostActivity>(platform_.host);
    // A host that leaves its own ads to the front end: the renderer draws them, and while its
    // interstitial shows it takes the pointer (a release on its close closes it).
    if (auto* view = dynamic_cast<HostAdsView*>(platform_.host)) {
        engine_->provide<HostAdsView>(view);
        Engine* eng = engine_.get();
        // Returning true keeps the event from the game. The release that closes the ad is kept
        // too, so it doesn't also press what lies beneath.
        engine_->setPointerGate([view, eng](const PointerEvent& e) {
            if (!view->hostInterstitialShown()) return false;
            if (e.pointer == 0 && e.phase == PointerPhase::Release) {
                // The close circle is measured in UI units, so the screen position is converted
                // before the distance is taken.
                Vec2 p = eng->screen.screenToUi(e.screen);
                Vec2 d{p.x - HostAdsView::kCloseX, p.y - HostAdsView::kCloseY};
                if (d.length() <= HostAdsView::kCloseRadius) view->closeHostInterstitial();
            }
            return true;
        });
    }
    engine_->provide<AudioOut>(audio_);
    engine_->provide<WallClock>(platform_.clock);
    if (platform_.mail) engine_->provide<MailClient>(platform_.mail);
    if (platform_.storePage) engine_->provide<StorePage>(platform_.storePage);
    runOptions_.directScene = !options_.scene.empty();
    runOptions_.level = options_.level;
    runOptions_.dataDir = options_.dataDir;
    engine_->provide<RunOptions>(&runOptions_);
    // The destructor picks the door by the same rule; the two must agree or the reporter would
    // stay installed.
    GameOutbound& door = platform_.outbound ? *platform_.outbound : ownOutbound_;
    engine_->provide<GameOutbound>(&door);
    services_ = platform_.services;
    if (!services_) {
        ownServices_ = std::make_unique<ScriptedGameServices>(achievementDefinitionsIn(options_.assetDir));
        services_ = ownServices_.get();
    }
    engine_->provide<GameServices>(services_);
    // A test that installed its own part keeps it.
    reporter_ = std::make_unique<AchievementReporter>(*engine_);
    if (door.standingIn(door.gameServices())) door.install(reporter_.get());
    // Class-wide values start afresh with every run, as after a relaunch.
    if (options_.freshRun) resetRunStatics(options_.level);
    ads_ = std::make_unique<GameAds>(*engine_, *platform_.host, *services_, platform_.ads);
    ads_->start();

    // Loaded even when another scene is asked for, because openSceneDirectly() counts on the
    // run-wide objects being there.
    if (!engine_->loadSceneNow(kStartScene)) {
        *error = "the start scene cannot be loaded";
        return false;
    }
    if (!options_.scene.empty()) {
        // The boot steps are about to be stopped, so the splash is hidden here.
        platform_.host->hideSplashView();
        if (!openSceneDirectly(*engine_, options_.scene)) {
            *error = "no scene named " + options_.scene;
            return false;
        }
    }
    return true;
}

bool openSceneDirectly(Engine& engine, const std::string& scene) {
    // The run-wide objects exist; their boot steps (splash, privacy, loading bar) do not run.
    if (Node* eng = engine.find("Engine"))
        for (auto& c : eng->components()) {
            c->stopAllSequences();
            c->cancelInvoke();
        }
    return engine.loadSceneNow(scene);
}

void Game::tick() {
    // The clock moves first, so whatever reads it later in this tick sees the new time.
    platform_.clock->advanceSeconds(Engine::kTick);
    audio_->advance(Engine::kTick);
    services_->pump();
    engine_->tick();
    ads_->tick(float(Engine::kTick));
    for (auto& n : platform_.host->takeDue()) {
        // Several notifications due in one tick share the single toast, so the last one stays on
        // screen, while alsoNotify gets each.
        showToast(n.title + n.message);
        if (platform_.alsoNotify) platform_.alsoNotify(n);
    }
    if (platform_.mail) {
        for (auto& outcome : platform_.mail->takeFinished()) {
            if (outcome.sent) {
                logInfo("feedback mail: success");
            } else {
                logWarn("feedback mail: Error " + outcome.error);
                showToast(kMailNotSentMessage);
            }
        }
    }
    // While saves fail the player is told, and keeps being told, until they work again.
    if (platform_.store->writesFailing()) {
        // Renewed when the countdown below would end the toast this tick, so the message stays up
        // without a gap. Another toast that replaced it runs its time first.
        if (!toldWritesFail_ || toastLeft_ <= Engine::kTick) showToast(kWritesFailingMessage);
        toldWritesFail_ = true;
    } else {
        // Cleared so that the next failure is told at once.
        toldWritesFail_ = false;
    }
    if (toastLeft_ > 0) {
        toastLeft_ -= Engine::kTick;
        if (toastLeft_ <= 0)
            if (Node* t = engine_->find(std::string(kOverlayRoot) + "/hostToast")) t->setActive(false);
    }
}

// Makes the overlay and its toast on first use and reuses them afterwards; a new text replaces the
// old one and restarts the four seconds.
void Game::showToast(const std::string& text) {
    Node* root = engine_->find(kOverlayRoot);
    if (!root) {
        root = engine_->createNode(kOverlayRoot);
        root->tag = "UI";
        root->layer = "UI";
        root->order = 1000;
        // Keeps the overlay through scene changes, so a toast isn't cut short by one.
        engine_->dontDestroyOnLoad(root);
    }
    Node* toast = root->findChild("hostToast");
    if (!toast) {
        toast = engine_->createNode("hostToast", root);
        toast->transform.pos = {0, 520, 0};
        SpritePart bg;
        bg.shape = "round";
        bg.color = {0.1f, 0.1f, 0.12f, 0.88f};
        bg.size = {640, 96};
        bg.corner = 24;
        bg.raycast = false;
        toast->sprite = bg;
        LabelPart l;
        l.color = {1, 1, 1, 1};
        l.size = 28;
        l.width = 600;
        toast->label = l;
    }
    toast->setText(text);
    toast->setActive(true);
    toastLeft_ = kToastSeconds;
    logInfo("notification: " + text);
}

} // namespace qm

#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/TapInput.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/StateHelpers.h"
#include "platform/fake/MemoryStore.h"
#include "platform/fake/RecordingMail.h"
#include "platform/fake/RecordingHost.h"
#include "platform/fake/SilentAudio.h"
#include "progression/LevelsHandling.h"
#include "state/RunOptions.h"

// The engine under test: the booted game's, or a bare one a test makes for itself.
class EngineSlot {
public:
    qm::Engine* get() const { return game_ ? &game_->engine() : bare_.get(); }
    qm::Engine* operator->() const { return get(); }
    qm::Engine& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    EngineSlot& operator=(std::unique_ptr<qm::Engine> bare) {
        game_.reset();
        bare_ = std::move(bare);
        return *this;
    }
    // The game goes first: its components reach the stand-ins.
    void reset() {
        game_.reset();
        bare_.reset();
    }
    void hold(std::unique_ptr<qm::Game> game) {
        reset();
        game_ = std::move(game);
    }
    qm::Game* game() const { return game_.get(); }

private:
    std::unique_ptr<qm::Game> game_;
    std::unique_ptr<qm::Engine> bare_;
};

// The game's own assets, scenes and components on in-memory stand-ins, booted and ticked by the
// game's own `Game`, so time and host notifications pass as in the program. The store can be
// filled before boot, as a returning player's would be; the stand-ins outlive a relaunch.
class GameFixture : public ::testing::Test {
protected:
    void SetUp() override { qm::Log::setQuiet(true); }

    void boot(uint64_t seed = 7) { start(seed, ""); }

    // The start scene's run-wide objects, then straight into a scene, as --scene does.
    void bootInto(const char* scene, int level = 0, uint64_t seed = 7) { start(seed, scene, level); }

    void start(uint64_t seed, const std::string& scene, int level = 0) {
        eng.reset();
        qm::GameOptions opt;
        opt.assetDir = assetDir;
        opt.seed = seed;
        opt.scene = scene;
        opt.level = level;
        opt.freshRun = freshRun;
        opt.dataDir = dataDir;
        qm::Platform platform;
        platform.store = &store;
        platform.host = &host;
        platform.clock = &clock;
        platform.audio = &audio;
        platform.outbound = &outward;
        platform.mail = &mail;
        platform.storePage = &storePage;
        platform.services = services;
        platform.ads = adsOptions;
        auto g = std::make_unique<qm::Game>(opt, platform);
        audio.setMusicMuted(false);
        audio.takePlayed();
        played.clear();
        std::string err;
        bool started = g->start(&err);
        eng.hold(std::move(g));
        ASSERT_TRUE(started) << err;
        if (!scene.empty()) {
            audio.takePlayed();
            played.clear();
        }
    }

    qm::Game& game() { return *eng.game(); }

    void run(double seconds) {
        long ticks = std::lround(seconds / qm::Engine::kTick);
        for (long i = 0; i < ticks; ++i) {
            if (eng.game()) eng.game()->tick();
            else {  // a bare engine: no clock or host to move
                audio.advance(qm::Engine::kTick);
                eng->tick();
            }
            for (auto& p : audio.takePlayed()) played.push_back(p);
        }
    }

    // Runs until `done` holds, at most `seconds`; false when it never did.
    template <class F> bool runUntil(F done, double seconds) {
        for (long i = 0; i < std::lround(seconds / qm::Engine::kTick); ++i) {
            if (done()) return true;
            run(qm::Engine::kTick);
        }
        return done();
    }

    // A tap through the player's input path; fails the test when something else would be hit.
    void tap(const std::string& path) {
        qm::Node* n = eng->find(path);
        ASSERT_NE(n, nullptr) << path;
        std::string why;
        ASSERT_TRUE(qm::tapNode(*eng, n, &why)) << why;
        run(qm::Engine::kTick);
    }

    bool shown(const std::string& path) {
        qm::Node* n = eng->find(path);
        return n && n->activeInHierarchy();
    }
    std::string text(const std::string& path) {
        qm::Node* n = eng->find(path);
        return n ? n->text() : "<missing " + path + ">";
    }
    int count(const std::string& sound) {
        for (auto& p : audio.takePlayed()) played.push_back(p);
        int c = 0;
        for (auto& p : played) c += p == sound;
        return c;
    }

    std::string assetDir = QM_SOURCE_DIR "/assets";
    bool freshRun = true;  // boot as a relaunch: the class-wide values start afresh
    std::string dataDir;   // the data folder (the save file); empty: none
    qm::MemoryStore store;
    qm::ManualClock clock{qm::ticksFromCivil({2026, 3, 1, 9, 0, 0})};
    qm::RecordingHost host{&clock};
    qm::SilentAudio audio;
    qm::GameOutbound outward;  // a test installs its recording parts here before boot
    qm::GameAds::Options adsOptions;  // the ad lists and house networks the run is given
    qm::RecordingMail mail;
    qm::RecordingStorePage storePage;
    qm::GameServices* services = nullptr;  // null: the game's own scripted ones, signed out
    EngineSlot eng;
    std::vector<std::string> played;
};

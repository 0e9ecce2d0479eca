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
#include "platform/fake/RecordingHost.h"
#include "platform/fake/SilentAudio.h"
#include "progression/LevelsHandling.h"
#include "state/RunOptions.h"

// The game's own assets, scenes and components on in-memory stand-ins. The store can be filled
// before boot, as a returning player's would be.
class GameFixture : public ::testing::Test {
protected:
    void SetUp() override { qm::Log::setQuiet(true); }

    void boot(uint64_t seed = 7, const char* scene = "start") {
        eng = std::make_unique<qm::Engine>(assetDir, seed);
        std::string err;
        ASSERT_TRUE(eng->loadAssets(&err)) << err;
        qm::registerGameComponents(eng->registry());
        eng->provide<qm::KeyValueStore>(&store);
        eng->provide<qm::WallClock>(&clock);
        eng->provide<qm::HostActivity>(&host);
        eng->provide<qm::AudioOut>(&audio);
        eng->provide<qm::RunOptions>(&run_);
        if (freshRun) qm::LevelsHandling::beginRun(run_.level);
        audio.setMusicMuted(false);
        audio.takePlayed();
        played.clear();
        ASSERT_TRUE(eng->loadSceneNow(scene));
    }

    // The start scene's run-wide objects, then straight into a scene, as --scene does.
    void bootInto(const char* scene, int level = 0, uint64_t seed = 7) {
        run_.directScene = true;
        run_.level = level;
        boot(seed, "start");
        ASSERT_TRUE(qm::openSceneDirectly(*eng, scene));
        audio.takePlayed();
        played.clear();
    }

    void run(double seconds) {
        long ticks = std::lround(seconds / qm::Engine::kTick);
        for (long i = 0; i < ticks; ++i) {
            audio.advance(qm::Engine::kTick);
            eng->tick();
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
    qm::MemoryStore store;
    qm::ManualClock clock{qm::ticksFromCivil({2026, 3, 1, 9, 0, 0})};
    qm::RecordingHost host;
    qm::SilentAudio audio;
    qm::RunOptions run_;
    std::unique_ptr<qm::Engine> eng;
    std::vector<std::string> played;
};

#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/fake/MemoryStore.h"
#include "platform/fake/RecordingHost.h"
#include "platform/fake/SilentAudio.h"
#include "app/Game.h"
#include "shell/ShellComponents.h"
#include "state/StateComponents.h"

// The game's own assets, scenes and components, on in-memory
// stand-ins. The store is filled before the start scene loads, as a returning player's would be.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override { qm::Log::setQuiet(true); }

    void boot(uint64_t seed = 7, const char* scene = "start") {
        eng = std::make_unique<qm::Engine>(QM_SOURCE_DIR "/assets", seed);
        std::string err;
        ASSERT_TRUE(eng->loadAssets(&err)) << err;
        qm::registerGameComponents(eng->registry());
        eng->provide<qm::KeyValueStore>(&store);
        eng->provide<qm::WallClock>(&clock);
        eng->provide<qm::HostActivity>(&host);
        eng->provide<qm::AudioOut>(&audio);
        audio.setMusicMuted(false);
        audio.takePlayed();
        played.clear();
        ASSERT_TRUE(eng->loadSceneNow(scene));
    }

    void run(double seconds) {
        long ticks = std::lround(seconds / qm::Engine::kTick);
        for (long i = 0; i < ticks; ++i) {
            audio.advance(qm::Engine::kTick);
            eng->tick();
            for (auto& p : audio.takePlayed()) played.push_back(p);
        }
    }

    // Taps a node as a player would: press and release at its screen position.
    void tap(const std::string& path) {
        qm::Node* n = eng->find(path);
        ASSERT_NE(n, nullptr) << path;
        ASSERT_TRUE(n->activeInHierarchy()) << path;
        qm::Vec2 p = eng->screenPositionOf(n);
        eng->pushPointer({qm::PointerPhase::Press, 0, p});
        eng->pushPointer({qm::PointerPhase::Release, 0, p});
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
        int c = 0;
        for (auto& p : played) c += p == sound;
        return c;
    }

    // Into the farm with the farm tutorial over, so that the settings panel answers.
    void openFarm() {
        store.setText("privacyPolicy", "true");
        store.setInt("isTutorialActive", 0);
        boot();
        run(6);
        ASSERT_EQ(eng->sceneName(), "home");
    }

    qm::MemoryStore store;
    qm::ManualClock clock{qm::ticksFromCivil({2026, 3, 1, 9, 0, 0})};
    qm::RecordingHost host;
    qm::SilentAudio audio;
    std::unique_ptr<qm::Engine> eng;
    std::vector<std::string> played;
};

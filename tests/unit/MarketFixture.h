#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "market/MarketComponents.h"
#include "market/MarketLevelState.h"
#include "market/PlayerHandler.h"
#include "market/countersDetail.h"
#include "market/market_GameplayHandling.h"
#include "platform/StateHelpers.h"
#include "platform/fake/MemoryStore.h"
#include "platform/fake/RecordingHost.h"
#include "platform/fake/SilentAudio.h"
#include "progression/LevelsHandling.h"
#include "shell/ShellComponents.h"
#include "state/RunOptions.h"
#include "state/StateComponents.h"

// The game's market scene with its own assets, on in-memory stand-ins: the run-wide objects of
// the start scene first (state defaults, sounds), then the market level chosen by `open`.
class MarketFixture : public ::testing::Test {
protected:
    void SetUp() override { qm::Log::setQuiet(true); }

    // A returning player past the market tutorial, with every counter and some stock.
    void returningPlayer(int stockEach = 10) {
        store.setInt("isTutorial_MarketActive", 0);
        for (int n = 1; n <= 19; ++n) store.setInt("counter" + std::to_string(n) + "_Bought", 1);
        qm::setIntArray(store, "MarketStoreItemsCount", std::vector<int>(15, stockEach));
        store.setInt("MarketStoreCurrentCount", 15 * stockEach);
    }

    void open(int level, uint64_t seed = 7) {
        eng = std::make_unique<qm::Engine>(QM_SOURCE_DIR "/assets", seed);
        std::string err;
        ASSERT_TRUE(eng->loadAssets(&err)) << err;
        qm::registerStateComponents(eng->registry());
        qm::registerShellComponents(eng->registry());
        qm::registerMarketComponents(eng->registry());
        eng->provide<qm::KeyValueStore>(&store);
        eng->provide<qm::WallClock>(&clock);
        eng->provide<qm::HostActivity>(&host);
        eng->provide<qm::AudioOut>(&audio);
        run_.directScene = true;
        run_.level = level;
        eng->provide<qm::RunOptions>(&run_);
        qm::LevelsHandling::beginRun(level);
        ASSERT_TRUE(eng->loadSceneNow("start"));
        if (qm::Node* e = eng->find("Engine"))
            for (auto& c : e->components()) {
                c->stopAllSequences();
                c->cancelInvoke();
            }
        ASSERT_TRUE(eng->loadSceneNow("market_gameplayD"));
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
    // Past the target prompt, into play.
    void play() { run(3.2); }

    void tap(const std::string& path) {
        qm::Node* n = eng->find(path);
        ASSERT_NE(n, nullptr) << path;
        ASSERT_TRUE(n->activeInHierarchy()) << path;
        qm::Vec2 p = eng->screenPositionOf(n);
        if (!n->isUI() && (p.x < 0 || p.y < 0 || p.x > float(eng->screen.width) || p.y > float(eng->screen.height))) {
            qm::Vec3 wp = n->worldPosition();
            eng->camera.position = {wp.x, wp.y};
            p = eng->screenPositionOf(n);
        }
        eng->pushPointer({qm::PointerPhase::Press, 0, p});
        eng->pushPointer({qm::PointerPhase::Release, 0, p});
        run(qm::Engine::kTick);
    }

    qm::countersDetail* counter(int n) {
        qm::Node* c = eng->find("Counters/counter" + std::to_string(n));
        return c ? c->get<qm::countersDetail>() : nullptr;
    }
    qm::PlayerHandler* player() { return qm::PlayerHandler::instance; }
    qm::market_GameplayHandling* controller() { return qm::market_GameplayHandling::instance; }
    qm::MarketLevelState& level() { return qm::MarketLevelState::current(); }

    std::string text(const std::string& path) {
        qm::Node* n = eng->find(path);
        return n ? n->text() : "<missing " + path + ">";
    }
    bool shown(const std::string& path) {
        qm::Node* n = eng->find(path);
        return n && n->activeInHierarchy();
    }
    int count(const std::string& sound) {
        for (auto& p : audio.takePlayed()) played.push_back(p);
        int c = 0;
        for (auto& p : played) c += p == sound;
        return c;
    }
    // Runs until `done` holds, at most `seconds`; false when it never did.
    template <class F> bool runUntil(F done, double seconds) {
        for (long i = 0; i < std::lround(seconds / qm::Engine::kTick); ++i) {
            if (done()) return true;
            run(qm::Engine::kTick);
        }
        return done();
    }

    qm::MemoryStore store;
    qm::ManualClock clock{qm::ticksFromCivil({2026, 3, 1, 9, 0, 0})};
    qm::RecordingHost host;
    qm::SilentAudio audio;
    qm::RunOptions run_;
    std::unique_ptr<qm::Engine> eng;
    std::vector<std::string> played;
};

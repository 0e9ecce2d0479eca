// Simulated game seconds per wall second for whole autopilot runs of market levels, headless.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "app/Game.h"
#include "app/MarketAutopilot.h"
#include "engine/Log.h"
#include "market/MarketLevelState.h"
#include "platform/StateHelpers.h"
#include "platform/desktop/SqliteStore.h"

using namespace qm;

namespace {

void BM_AutopilotLevel(benchmark::State& state) {
    const int level = int(state.range(0));
    Log::setMinLevel(LogLevel::Error);
    double simulated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        char tmpl[] = "/tmp/qm-marketbench-XXXXXX";
        std::string dir = mkdtemp(tmpl);
        {
            std::string err;
            auto store = SqliteStore::open(dir + "/state.db", &err);
            std::vector<int> open(70, 0);
            for (int l = 0; l < level; ++l) open[size_t(l)] = 1;
            setIntArray(*store, "levelDetail", open);
            store->setInt("isTutorial_MarketActive", 0);
            for (int i = 1; i <= 15; ++i) store->setInt("counter" + std::to_string(i) + "_Bought", 1);
            setIntArray(*store, "MarketStoreItemsCount", std::vector<int>(15, 60));
            store->setInt("MarketStoreCurrentCount", 900);
        }
        GameOptions opt;
        opt.dataDir = dir;
        opt.seed = 11;
        opt.scene = "market_gameplayD";
        opt.level = level;
        ManualClock clock(ticksFromCivil({2026, 3, 1, 9, 0, 0}));
        auto game = std::make_unique<Game>(opt, clock);
        std::string why;
        game->start(&why);
        MarketAutopilot pilot(game->engine());
        state.ResumeTiming();
        long ticks = 0;
        for (; ticks < 20L * 60 * 60; ++ticks) {
            game->tick();
            pilot.step();
            if (MarketLevelState::current().isLevelOver) break;
        }
        simulated += double(ticks) * Engine::kTick;
        state.PauseTiming();
        game.reset();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
    state.counters["game_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutopilotLevel)->Arg(10)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

// Simulated game seconds per wall second for whole autopilot runs of market levels, headless.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "app/BalanceReport.h"
#include "app/DesktopPlatform.h"
#include "app/MarketAutopilot.h"
#include "engine/Log.h"
#include "market/MarketLevelState.h"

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
        std::string err;
        BalanceOptions prep;  // full stock, upgrades 1
        prepareLevelState(dir, level, prep, &err);
        GameOptions opt;
        opt.dataDir = dir;
        opt.seed = 11;
        opt.scene = "market_gameplayD";
        opt.level = level;
        ManualClock clock(ticksFromCivil({2026, 3, 1, 9, 0, 0}));
        std::string why;
        auto game = startDesktopGame(opt, clock, &why);
        if (!game) {
            state.SkipWithError(why.c_str());
            break;
        }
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

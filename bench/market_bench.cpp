// Simulated game seconds per wall second for whole autopilot runs of market levels, headless.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

#include "BenchGame.h"
#include "TempDir.h"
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
    double simulated = 0, played = 0, playWall = 0;
    // The scene's first seconds save the game (the save text, the cloud snapshot): flushes to
    // disk whose cost is the disk's. Past them, the ticks alone are timed too.
    constexpr long kStartTicks = long(2 / Engine::kTick);
    for (auto _ : state) {
        state.PauseTiming();
        TempDir data("qm-marketbench");
        const std::string& dir = data.path;
        std::string err;
        BalanceOptions prep;  // full stock, upgrades 1
        prepareLevelState(dir, level, prep, &err);
        std::string why;
        BenchGame run(dir, "market_gameplayD", level, 11, &why);
        auto& game = run.game;
        if (!game) {
            state.SkipWithError(why.c_str());
            break;
        }
        MarketAutopilot pilot(game->engine());
        state.ResumeTiming();
        long ticks = 0;
        std::chrono::steady_clock::time_point playFrom;
        for (; ticks < 20L * 60 * 60; ++ticks) {
            if (ticks == kStartTicks) playFrom = std::chrono::steady_clock::now();
            game->tick();
            pilot.step();
            if (MarketLevelState::current().isLevelOver) break;
        }
        simulated += double(ticks) * Engine::kTick;
        if (ticks > kStartTicks) {
            played += double(ticks - kStartTicks) * Engine::kTick;
            playWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - playFrom).count();
        }
        state.PauseTiming();
        game.reset();
        data.remove();
        state.ResumeTiming();
    }
    state.counters["game_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["after_start_game_s_per_wall_s"] = playWall > 0 ? played / playWall : 0;
}
BENCHMARK(BM_AutopilotLevel)->Arg(10)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

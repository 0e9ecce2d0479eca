// The farm map beside the market floor, in the same run: the time to open each scene and the
// median frame (a game tick and a full repaint at 720x1280 offscreen, as a window repaints),
// with the farm-to-market ratios as counters. The farm is the larger scene; the ratios say
// what it costs against the scene the renderer was first tuned on. Each frame is followed by
// its floor: the same textures and rectangles replayed with bare SDL calls (*_floor_ms; the
// frame over it is *_to_floor), and the texture memory each scene keeps (*_texture_MB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "app/BalanceReport.h"
#include "app/DesktopPlatform.h"
#include "engine/Log.h"
#include "render/OffscreenCanvas.h"
#include "render/Renderer.h"
#include "BenchStats.h"
#include "FrameReplay.h"
#include "BenchGame.h"
#include "TempDir.h"

using namespace qm;

namespace {

constexpr int kW = 720, kH = 1280;
constexpr int kFrames = 180;

struct Measure {
    double openMs = 0, frameMs = 0, floorMs = 0, textureMb = 0;
    bool ok = false;
};

Measure measure(const char* scene, std::string* why) {
    TempDir data("qm-farmbench");
    const std::string& dir = data.path;
    Measure m;
    {
        BenchGame run(dir, scene, 1, 7, why);
        auto& game = run.game;
        auto canvas = game ? OffscreenCanvas::create(kW, kH, why) : nullptr;
        if (game && canvas) {
            Engine& eng = game->engine();
            Renderer renderer(canvas->renderer(), eng.assetDir());
            renderer.setRetained(false);
            // Opening again once the run-wide objects exist is the scene's own load.
            auto t0 = std::chrono::steady_clock::now();
            m.ok = eng.loadSceneNow(scene);
            m.openMs = msSince(t0);
            std::vector<double> frames, floors;
            for (int i = 0; m.ok && i < kFrames; ++i) {
                auto f0 = std::chrono::steady_clock::now();
                game->tick();
                renderer.draw(eng);
                SDL_RenderPresent(canvas->renderer());
                frames.push_back(msSince(f0));
                auto r0 = std::chrono::steady_clock::now();
                replayFrame(canvas->renderer(), renderer.lastFrame());
                SDL_RenderPresent(canvas->renderer());
                floors.push_back(msSince(r0));
            }
            // The first frames draw every picture once; the steady frames are the second half.
            frames.erase(frames.begin(), frames.begin() + long(frames.size() / 2));
            floors.erase(floors.begin(), floors.begin() + long(floors.size() / 2));
            m.frameMs = medianOf(frames);
            m.floorMs = medianOf(floors);
            m.textureMb = double(renderer.textureBytes()) / double(1 << 20);
        }
    }
    return m;
}

void BM_FarmBesideMarket(benchmark::State& state) {
    Log::setMinLevel(LogLevel::Error);
    std::vector<double> farmOpen, marketOpen, farmFrame, marketFrame, farmFloor, marketFloor, farmMb, marketMb;
    for (auto _ : state) {
        std::string why;
        // Alternate which goes first, so a slow moment of the machine falls on both.
        bool farmFirst = farmOpen.size() % 2 == 0;
        Measure a = measure(farmFirst ? "home" : "market_gameplayD", &why);
        Measure b = measure(farmFirst ? "market_gameplayD" : "home", &why);
        if (!a.ok || !b.ok) {
            state.SkipWithError(("a scene did not open: " + why).c_str());
            return;
        }
        const Measure& farm = farmFirst ? a : b;
        const Measure& market = farmFirst ? b : a;
        farmOpen.push_back(farm.openMs);
        marketOpen.push_back(market.openMs);
        farmFrame.push_back(farm.frameMs);
        marketFrame.push_back(market.frameMs);
        farmFloor.push_back(farm.floorMs);
        marketFloor.push_back(market.floorMs);
        farmMb.push_back(farm.textureMb);
        marketMb.push_back(market.textureMb);
    }
    double fo = medianOf(farmOpen), mo = medianOf(marketOpen), ff = medianOf(farmFrame), mf = medianOf(marketFrame);
    state.counters["farm_open_ms"] = fo;
    state.counters["market_open_ms"] = mo;
    state.counters["open_ratio"] = mo > 0 ? fo / mo : 0;
    state.counters["farm_frame_ms"] = ff;
    state.counters["market_frame_ms"] = mf;
    state.counters["frame_ratio"] = mf > 0 ? ff / mf : 0;
    double fl = medianOf(farmFloor), ml = medianOf(marketFloor);
    state.counters["farm_floor_ms"] = fl;
    state.counters["market_floor_ms"] = ml;
    state.counters["farm_to_floor"] = fl > 0 ? ff / fl : 0;
    state.counters["market_to_floor"] = ml > 0 ? mf / ml : 0;
    state.counters["farm_texture_MB"] = medianOf(farmMb);
    state.counters["market_texture_MB"] = medianOf(marketMb);
}
BENCHMARK(BM_FarmBesideMarket)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

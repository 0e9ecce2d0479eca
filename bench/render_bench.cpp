// Frame time of a market-sized scene (30 counters with their children, 6 walking customers,
// 40 labels) at 720x1280 through the offscreen software renderer, beside two floors: a bare SDL
// loop that only clears and presents a frame of the same size, and, frame by frame in the same
// loop, the same frame's textures and rectangles replayed with bare SDL calls (floor_ms; the
// ratio to_floor is the renderer's own cost over what this picture costs any renderer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>
#include <vector>

#include "engine/Engine.h"
#include "render/OffscreenCanvas.h"
#include "render/Renderer.h"
#include "BenchStats.h"
#include "FrameReplay.h"

using namespace qm;
using nlohmann::json;

namespace {

// The floor sprite in scene() repeats this size as plain numbers, so change both together.
constexpr int kW = 720, kH = 1280;

// Owns the temporary asset folder for as long as it lives: the constructor writes the tables and
// the scene, the destructor removes them.
struct Assets {
    std::string dir;
    Assets() {
        char tmpl[] = "/tmp/qm-render-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        std::filesystem::create_directories(dir + "/scenes");
        std::ofstream(dir + "/sprites.json") << R"({"carrot": {"emoji": "🥕"}, "corn": {"emoji": "🌽"},
            "milk": {"emoji": "🥛"}, "egg": {"emoji": "🥚"}, "fish": {"emoji": "🐟"}, "apple": {"emoji": "🍎"},
            "customer": {"emoji": "🧑"}, "customerF": {"emoji": "👩"}, "coin": {"emoji": "🪙"}})";
        std::ofstream(dir + "/sounds.json") << "{}";
        std::ofstream(dir + "/anims.json") << "{}";
        std::ofstream(dir + "/scenes/market.json") << scene().dump();
    }
    ~Assets() {
        // With an error code remove_all reports a failure instead of throwing, which would end the
        // program from inside a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static json scene() {
        const char* items[] = {"carrot", "corn", "milk", "egg", "fish", "apple"};
        json counters = json::array();
        for (int i = 0; i < 30; ++i) {
            // Five columns 140 apart and six rows 150 apart: counter i = 7 is column 2 of row 1,
            // so x = 0 and y = 230. The item (i % 6) and the count (3 to 9) repeat on other cycles
            // than the columns, so the rows differ.
            float x = -280.f + float(i % 5) * 140.f, y = 380.f - float(i / 5) * 150.f;
            counters.push_back(
                {{"name", "counter" + std::to_string(i + 1)},
                 {"pos", {x, y}},
                 {"layer", "Objects"},
                 {"sprite", {{"shape", "round"}, {"color", "#c98b4e"}, {"size", {120, 100}}, {"corner", 14}}},
                 {"children",
                  {{{"name", "item"}, {"pos", {0, 10}}, {"sprite", {{"id", items[i % 6]}, {"size", {64, 64}}}}},
                   {{"name", "count"},
                    {"pos", {30, -30}},
                    {"label", {{"text", std::to_string(3 + i % 7)}, {"size", 24}, {"color", "#ffffff"}, {"outline", "#000000"}}}},
                   {{"name", "barBack"}, {"pos", {0, -44}}, {"sprite", {{"shape", "rect"}, {"color", "#333333"}, {"size", {100, 10}}}}},
                   {{"name", "bar"},
                    {"pos", {0, -44}},
                    {"sprite", {{"shape", "rect"}, {"color", "#55dd55"}, {"size", {100, 10}}, {"fill", 0.6}, {"fillMethod", "horizontal"}}}}}}});
        }
        // The walkers get no position here; BM_MarketFrame sets one before each draw.
        json walkers = json::array();
        for (int i = 0; i < 6; ++i)
            walkers.push_back({{"name", "customer" + std::to_string(i)},
                               {"layer", "Characters"},
                               {"sprite", {{"id", i % 2 ? "customer" : "customerF"}, {"size", {80, 80}}}}});
        json ui = json::array();
        ui.push_back({{"name", "topBar"},
                      {"pos", {0, 590}},
                      {"sprite", {{"shape", "round"}, {"color", "#1d2b3acc"}, {"size", {700, 90}}, {"corner", 24}}}});
        const char* texts[] = {"🪙 1250", "💎 35", "Level 12", "03:00", "Target: 400", "Served 0", "Store", "Pause",
                               "Cart 4/10", "x2"};
        // These 10 labels and the 30 counts on the counters make the 40. Index 3, the one with
        // "03:00", is named remainingTime because the bench looks it up by that name to change its
        // text.
        for (int i = 0; i < 10; ++i)
            ui.push_back({{"name", i == 3 ? "remainingTime" : "label" + std::to_string(i)},
                          {"pos", {-270.f + float(i % 5) * 135.f, 600.f - float(i / 5) * 60.f}},
                          {"label", {{"text", texts[i]}, {"size", 28}, {"color", "#ffffff"}, {"effect", "#00000088"}}}});
        // The names World, Customers and UI Root are parts of the paths BM_MarketFrame searches
        // for, so a rename here needs one there.
        return {{"roots",
                 {{{"name", "World"},
                   {"children",
                    {{{"name", "floor"},
                      {"layer", "Background"},
                      {"sprite", {{"shape", "gradient"}, {"color", "#e8dcc4"}, {"color2", "#cbb894"}, {"size", {720, 1280}}}}},
                     {{"name", "Counters"}, {"children", counters}},
                     {{"name", "Customers"}, {"children", walkers}}}}},
                  {{"name", "UI Root"}, {"children", ui}}}}};
    }
};

// Takes samples in seconds and reports milliseconds: a median of 0.0042 shows as 4.2.
void report(benchmark::State& state, std::vector<double>& frames) {
    state.counters["median_ms"] = medianOf(frames) * 1e3;
    state.SetItemsProcessed(state.iterations());
}

// Each frame the customers walk and, once a second, the clock label changes. With the argument 1
// the renderer repaints only what changed (the offscreen surface keeps its pixels); with 0 it
// repaints the whole frame, as it must for a window whose back buffer is not kept.
void BM_MarketFrame(benchmark::State& state) {
    // Declared first, so it is destroyed last: the folder outlives the engine and the renderer,
    // which are both given its path.
    Assets assets;
    Engine eng(assets.dir, 1);
    std::string err;
    if (!eng.loadAssets(&err) || !eng.loadSceneNow("market")) {
        state.SkipWithError("scene did not load");
        return;
    }
    eng.screen = {kW, kH};
    auto canvas = OffscreenCanvas::create(kW, kH, &err);
    if (!canvas) {
        state.SkipWithError(err.c_str());
        return;
    }
    Renderer renderer(canvas->renderer(), assets.dir);
    renderer.setRetained(state.range(0) != 0);
    // Looked up once before the loop, so the search by path stays out of the frame times. The loop
    // writes straight through these pointers, so each path must match a node in scene().
    std::vector<Node*> walkers;
    for (int i = 0; i < 6; ++i) walkers.push_back(eng.find("World/Customers/customer" + std::to_string(i)));
    Node* clock = eng.find("UI Root/remainingTime");
    std::vector<double> frames, floors;
    long frame = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // Time comes from the frame number and not from a clock, so every run walks the same path
        // whatever the machine's speed; frame 90 is t = 1.5.
        float t = float(frame) / 60.f;
        // The index shifts each walker's phase by one radian, which keeps the six apart; x stays
        // within 300 and y within 450 of the centre.
        for (size_t i = 0; i < walkers.size(); ++i)
            walkers[i]->transform.pos = {std::sin(t + float(i)) * 300.f, std::cos(t * 0.7f + float(i)) * 450.f, 0};
        // The seconds are kept between 10 and 59, so they need no padding: frame 0 gives 02:19,
        // frame 60 gives 02:18 and frame 600 gives 02:59. The minutes run 2, 1, 0 and start over.
        if (frame % 60 == 0) clock->setText("0" + std::to_string(2 - frame / 3600 % 3) + ":" + std::to_string(10 + (59 - frame / 60 % 60) % 50));
        renderer.draw(eng);
        SDL_RenderPresent(canvas->renderer());
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        // The replay must come after draw, whose calls it repeats. It presents as well, so both
        // times include one present and their ratio compares like with like.
        auto f0 = std::chrono::steady_clock::now();
        replayFrame(canvas->renderer(), renderer.lastFrame());
        SDL_RenderPresent(canvas->renderer());
        floors.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - f0).count());
        ++frame;
    }
    report(state, frames);
    // The benchmark's own time per iteration covers the frame and its replay together; only
    // median_ms and floor_ms tell them apart.
    state.counters["floor_ms"] = medianOf(floors) * 1e3;
    // medianOf gives 0 when there are no samples, hence the guard; a 6 ms frame over a 4 ms floor
    // gives 1.5.
    state.counters["to_floor"] = medianOf(floors) > 0 ? medianOf(frames) / medianOf(floors) : 0;
    state.counters["labelRasters"] = double(renderer.stats().labelRasters);
    state.counters["partialFrames"] = double(renderer.stats().partialFrames);
}
// The library may call the function several times with more iterations until the two seconds are
// reached; each call builds its own scene, renderer and samples, so nothing carries over.
BENCHMARK(BM_MarketFrame)->ArgName("retained")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BareClearPresent(benchmark::State& state) {
    std::string err;
    auto canvas = OffscreenCanvas::create(kW, kH, &err);
    if (!canvas) {
        state.SkipWithError(err.c_str());
        return;
    }
    SDL_Renderer* r = canvas->renderer();
    std::vector<double> frames;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // The same clear colour as in replayFrame, so this loop is that replay without its draw
        // calls.
        SDL_SetRenderDrawColor(r, 33, 36, 43, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    report(state, frames);
}
BENCHMARK(BM_BareClearPresent)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();

// Logic ticks per second for a scene of 500 nodes with 50 updating components.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/Engine.h"

using namespace qm;

namespace {

// Sums dt and puts its node's x at the sine of that sum times 100, so x stays within -100 to 100
// however long the bench runs.
struct Mover : Component {
    float t = 0;
    void update(float dt) override {
        t += dt;
        node()->transform.pos.x = std::sin(t) * 100.f;
    }
};

struct Ticker : Component {
    int n = 0;
    void start() override { invokeRepeating("count", 1.f, 1.f, [this] { ++n; }); }
};

std::string makeAssets() {
    // mkdtemp writes the folder's name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/qm-bench-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::filesystem::create_directories(dir + "/scenes");
    std::ofstream(dir + "/sprites.json") << "{}";
    std::ofstream(dir + "/sounds.json") << "{}";
    std::ofstream(dir + "/anims.json") << "{}";
    nlohmann::json roots = nlohmann::json::array();
    // 50 roots with 9 children each make the 500 nodes; every fifth root gets a Ticker, so 10 tick
    // and 40 move.
    for (int r = 0; r < 50; ++r) {
        nlohmann::json root{{"name", "group" + std::to_string(r)}, {"children", nlohmann::json::array()}};
        root["components"] = {{{"type", r % 5 == 0 ? "Ticker" : "Mover"}}};
        for (int c = 0; c < 9; ++c)
            root["children"].push_back({{"name", "n" + std::to_string(c)}, {"pos", {c * 10, r * 10}},
                                        {"sprite", {{"shape", "rect"}}}});
        roots.push_back(root);
    }
    std::ofstream(dir + "/scenes/bench.json") << nlohmann::json{{"roots", roots}}.dump();
    return dir;
}

void BM_LogicTick(benchmark::State& state) {
    std::string dir = makeAssets();
    Engine eng(dir, 1);
    std::string err;
    eng.loadAssets(&err);
    // The scene file names its components by these strings, so both are registered before it is
    // loaded.
    eng.registry().add<Mover>("Mover");
    eng.registry().add<Ticker>("Ticker");
    eng.loadSceneNow("bench");
    for (auto _ : state) eng.tick();
    state.SetItemsProcessed(state.iterations());
    // kIsRate divides the count by the measured time: 600 ticks in half a second show as 1200.
    state.counters["ticks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LogicTick);

} // namespace

BENCHMARK_MAIN();

// The frame in a window through its own renderer (GL where the driver has it), beside its floor
// in the same loop: each game frame (a tick, the renderer's full repaint, the present) is followed
// by the same frame's textures and rectangles replayed with bare SDL calls on the same window
// (what any renderer must pay for this picture there). Each ends by reading one pixel back, so the
// driver's queued drawing is paid inside the frame that asked for it. Market and farm scenes with
// the art set, median of the steady half of the frames.
//   window_bench [--frames N]
// Without a display it runs itself under xvfb-run; with neither it says so and stops.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/BalanceReport.h"
#include "app/DesktopPlatform.h"
#include "engine/Log.h"
#include "render/GameWindow.h"
#include "render/Renderer.h"
#include "BenchStats.h"
#include "FrameReplay.h"
#include "BenchGame.h"
#include "TempDir.h"

using namespace qm;

namespace {

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// The driver's queue drained: one pixel read back waits for everything drawn before it.
void finish(SDL_Renderer* r) {
    Uint32 px = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &px, 4);
}

struct Measure {
    double frameMs = 0, floorMs = 0;
    bool ok = false;
};

Measure measure(GameWindow& window, const char* scene, int level, int frames, std::string* why) {
    TempDir data("qm-windowbench");
    const std::string& dir = data.path;
    Measure m;
    {
        BenchGame run(dir, scene, level, 7, why);
        if (auto& game = run.game) {
            Engine& eng = game->engine();
            SDL_Renderer* sdl = window.sdl();
            Renderer renderer(sdl, eng.assetDir());
            std::vector<double> frame, floor;
            for (int i = 0; i < frames && window.pump(eng); ++i) {
                auto f0 = std::chrono::steady_clock::now();
                game->tick();
                renderer.draw(eng);
                SDL_RenderPresent(sdl);
                finish(sdl);
                frame.push_back(msSince(f0));
                auto r0 = std::chrono::steady_clock::now();
                replayFrame(sdl, renderer.lastFrame());
                SDL_RenderPresent(sdl);
                finish(sdl);
                floor.push_back(msSince(r0));
            }
            // The first frames draw every picture once; the steady frames are the second half.
            frame.erase(frame.begin(), frame.begin() + long(frame.size() / 2));
            floor.erase(floor.begin(), floor.begin() + long(floor.size() / 2));
            m.frameMs = medianOf(frame);
            m.floorMs = medianOf(floor);
            m.ok = !frame.empty();
        }
    }
    return m;
}

} // namespace

int main(int argc, char** argv) {
    int frames = 240;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--frames") frames = std::max(10, std::atoi(argv[i + 1]));
    if (!hasDisplay()) {
        if (std::getenv("QM_WINDOW_BENCH_XVFB") || std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
            std::puts("window_bench: skipped: no display and no xvfb-run (install xvfb, or run it on a desktop)");
            return 0;
        }
        std::string self = std::filesystem::canonical("/proc/self/exe").string();
        std::string cmd = "QM_WINDOW_BENCH_XVFB=1 xvfb-run -a -s '-screen 0 720x1280x24' '" + self + "' --frames " +
                          std::to_string(frames);
        return std::system(cmd.c_str()) == 0 ? 0 : 1;
    }
    Log::setMinLevel(LogLevel::Error);
    std::string why;
    auto window = GameWindow::open("Quillmead window bench", &why);
    if (!window) {
        std::fprintf(stderr, "window_bench: %s\n", why.c_str());
        return 1;
    }
    SDL_RenderSetVSync(window->sdl(), 0);  // the display's pace is not the renderer's cost
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(window->sdl(), &info);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(window->sdl(), &w, &h);
    std::printf("window %dx%d, renderer %s, median of the steady half of %d frames\n", w, h, info.name, frames);
    std::printf("%-8s %12s %12s %12s\n", "scene", "frame ms", "floor ms", "to floor");
    struct Scene {
        const char* name;
        const char* id;
        int level;
    } const scenes[] = {{"market", "market_gameplayD", 10}, {"farm", "home", 1}};
    for (const Scene& s : scenes) {
        Measure m = measure(*window, s.id, s.level, frames, &why);
        if (!m.ok) {
            std::fprintf(stderr, "window_bench: %s did not open: %s\n", s.name, why.c_str());
            return 1;
        }
        std::printf("%-8s %12.2f %12.2f %12.2f\n", s.name, m.frameMs, m.floorMs, m.floorMs > 0 ? m.frameMs / m.floorMs : 0);
    }
    return 0;
}

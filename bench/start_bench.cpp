// Start time and peak memory of a market level in a window, drawn with the art set and with
// the emoji font (`--art emoji`), beside two baselines, in one run: each start is a fresh
// process (this program run again with --child), timed from launch to its first frame on
// screen; the peak RSS is that process's over its first frame and the two seconds of play after
// it. The bare baseline opens the same window and renderer and only clears and presents (once
// for its first frame, then for two seconds). The replay baseline shows the game's own frame
// (captured offscreen before the runs: its textures' pixels and its draw calls) on the same
// window with bare SDL calls: what any program showing this picture there must pay. Runs rotate
// through the five, each first in turn, so the machine's load falls on all alike. The art set's
// starts keep their finished pictures in a picture cache of their own run: `set` starts on an
// empty one, as a player's first start does, `set-warm` on the one an untimed start of the same
// level filled just before, as every later start does.
//   start_bench [--runs N] [--level N]
// Without a display it runs itself under xvfb-run; with neither it says so and stops.
#include <sys/resource.h>
#include <time.h>
#include <sys/wait.h>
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
#include "render/OffscreenCanvas.h"
#include "BenchStats.h"
#include "FrameCapture.h"
#include "FrameReplay.h"
#include "BenchGame.h"
#include "TempDir.h"

using namespace qm;

namespace {

constexpr int kPlayFrames = 120;  // two seconds at 60 frames a second after the first

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// CPU time of the calling thread: the game's own work, apart from the GL driver's threads and
// from other programs on a busy machine.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The bare start of the same picture: the captured frame's textures read from a file, made and
// drawn with bare SDL calls; then the same frame for two seconds.
int replayChild(GameWindow& window, const std::string& frameFile, double (*ms)()) {
    SDL_Renderer* r = window.sdl();
    CapturedFrame frame;
    std::vector<SDL_Texture*> textures;
    if (!loadFrame(frameFile, frame, [&](CapturedFrame::Picture&& p) { textures.push_back(uploadPicture(r, p)); })) {
        std::fprintf(stderr, "start_bench: cannot read the captured frame %s\n", frameFile.c_str());
        return 1;
    }
    std::vector<Renderer::Drawn> calls = drawnOf(frame, textures);
    auto show = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        replayFrame(r, calls);
        SDL_RenderPresent(r);
    };
    show();
    std::printf("first-frame %.3f %.3f\n", ms(), 0.0);
    std::fflush(stdout);
    for (int i = 0; i < kPlayFrames; ++i) show();
    for (SDL_Texture* t : textures)
        if (t) SDL_DestroyTexture(t);
    return 0;
}

// The child: one start of the game in a window; writes "first-frame MS CPU READ MADE" on fd 1
// when the first frame is on screen (the time it took to draw from the started game, the main
// thread's CPU time in it, the art pictures read from the picture cache and made), then plays on.
int child(const std::string& kind, const std::string& dataDir, int level) {
    Log::setMinLevel(LogLevel::Error);
    std::string why;
    static const auto t0 = std::chrono::steady_clock::now();
    auto ms = [] { return msSince(t0); };
    auto window = GameWindow::open("Quillmead start bench", &why);
    if (!window) {
        std::fprintf(stderr, "start_bench: %s\n", why.c_str());
        return 1;
    }
    if (kind == "replay") return replayChild(*window, dataDir, ms);
    if (kind == "bare") {
        auto clearAndShow = [&] {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            SDL_SetRenderDrawColor(window->sdl(), 33, 36, 43, 255);
            SDL_RenderClear(window->sdl());
            SDL_RenderPresent(window->sdl());
        };
        double cpu0 = threadCpuMs();
        clearAndShow();
        std::printf("first-frame %.3f %.3f\n", ms(), threadCpuMs() - cpu0);
        std::fflush(stdout);
        for (int i = 0; i < kPlayFrames; ++i) clearAndShow();
        return 0;
    }
    const bool emoji = kind == "emoji";
    std::shared_ptr<const ArtAtlas> atlas = emoji ? nullptr : ArtAtlas::open(ArtAtlas::buildDir(), &why);
    window->setArtDir(emoji ? std::string() : ArtAtlas::buildDir());
    BenchGame run(dataDir, "market_gameplayD", level, 11, &why);
    auto& game = run.game;
    if (!game) {
        std::fprintf(stderr, "start_bench: %s\n", why.c_str());
        return 1;
    }
    double started = ms(), cpuStarted = threadCpuMs();
    window->frame(game->engine());
    double drawn = ms() - started, cpu = threadCpuMs() - cpuStarted;
    PictureCache::Stats pictures = atlas && atlas->pictureCache() ? atlas->pictureCache()->stats() : PictureCache::Stats{};
    std::printf("first-frame %.3f %.3f %ld %ld\n", drawn, cpu, pictures.read, pictures.stored);
    std::fflush(stdout);
    for (int i = 0; i < kPlayFrames && !window->closed(); ++i) {
        game->tick();
        window->frame(game->engine());
    }
    return 0;
}

struct Sample {
    double startMs = 0, drawMs = 0, drawCpuMs = 0, picturesRead = 0, picturesMade = 0;
    long peakKb = 0;
};

// One start in a fresh process on a data folder prepared for the level, its picture cache in
// cacheDir. The replay reads the captured frame's file instead of a data folder.
bool runOnce(const char* self, const char* kind, int level, const std::string& frameFile, const std::string& cacheDir,
             Sample& out) {
    TempDir data("qm-startbench");
    const bool replay = std::string(kind) == "replay";
    std::string dir = replay ? frameFile : data.path, why;
    BalanceOptions prep;  // full stock, upgrades 1
    if (!replay && !prepareLevelState(dir, level, prep, &why)) {
        std::fprintf(stderr, "start_bench: %s\n", why.c_str());
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::string levelArg = std::to_string(level);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        setenv("QUILLMEAD_CACHE", cacheDir.c_str(), 1);
        close(fds[0]);
        close(fds[1]);
        execl(self, self, "--child", kind, dir.c_str(), levelArg.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    bool first = false;
    if (pid > 0) {
        std::string line;
        char c;
        while (!first && read(fds[0], &c, 1) == 1) {
            if (c != '\n') line += c;
            else if (line.rfind("first-frame ", 0) == 0) {
                first = true;
                std::sscanf(line.c_str() + 12, "%lf %lf %lf %lf", &out.drawMs, &out.drawCpuMs, &out.picturesRead,
                            &out.picturesMade);
            } else line.clear();
        }
        out.startMs = msSince(t0);
        while (read(fds[0], &c, 1) == 1) {
        }
    }
    close(fds[0]);
    int status = 0;
    struct rusage use {};
    bool ok = pid > 0 && wait4(pid, &status, 0, &use) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && first;
    out.peakKb = use.ru_maxrss;
    return ok;
}

// The game's frame after the same start and two seconds of play as a measured start, drawn
// offscreen at the window's size and kept in file for the replay.
bool captureGameFrame(int level, const std::string& file, std::string* why) {
    TempDir data("qm-startbench-capture");
    BalanceOptions prep;
    if (!prepareLevelState(data.path, level, prep, why)) return false;
    auto canvas = OffscreenCanvas::create(720, 1280, why);
    if (!canvas) return false;
    BenchGame run(data.path, "market_gameplayD", level, 11, why);
    auto& game = run.game;
    if (!game) return false;
    Renderer renderer(canvas->renderer(), game->engine().assetDir(), ArtAtlas::buildDir());
    renderer.setPlainPictures(true);  // the textures the window's renderer makes
    renderer.draw(game->engine());
    for (int i = 0; i < kPlayFrames; ++i) {
        game->tick();
        renderer.draw(game->engine());
    }
    CapturedFrame frame;
    if (!captureFrame(canvas->renderer(), renderer.lastFrame(), frame) || !saveFrame(file, frame)) {
        *why = "the game's frame could not be read back or kept in " + file;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--child") return child(argv[2], argv[3], std::atoi(argv[4]));
    int runs = 7, level = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string f = argv[i];
        if (f == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        else if (f == "--level") level = std::clamp(std::atoi(argv[i + 1]), 1, 70);
    }
    std::string self = std::filesystem::canonical("/proc/self/exe").string();
    if (!hasDisplay()) {
        if (std::getenv("QM_START_BENCH_XVFB") || std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
            std::puts("start_bench: skipped: no display and no xvfb-run (install xvfb, or run it on a desktop)");
            return 0;
        }
        std::string cmd = "QM_START_BENCH_XVFB=1 xvfb-run -a -s '-screen 0 720x1280x24' '" + self + "' --runs " +
                          std::to_string(runs) + " --level " + std::to_string(level);
        return std::system(cmd.c_str()) == 0 ? 0 : 1;
    }
    // The bench's own capture and every start keep their pictures in caches of this run.
    TempDir ownCache("qm-startbench-cache");
    setenv("QUILLMEAD_CACHE", ownCache.path.c_str(), 1);
    std::string why;
    if (ArtAtlas::buildDir().empty() || !ArtAtlas::open(ArtAtlas::buildDir(), &why)) {
        std::printf("start_bench: skipped: this build has no art atlas (%s)\n",
                    ArtAtlas::buildDir().empty() ? "configured without the art set" : why.c_str());
        return 0;
    }

    TempDir captured("qm-startbench-frame");
    const std::string frameFile = captured.path + "/frame.bin";
    if (!captureGameFrame(level, frameFile, &why)) {
        std::fprintf(stderr, "start_bench: %s\n", why.c_str());
        return 1;
    }
    constexpr int kKinds = 5, kBare = 2, kReplay = 3, kWarm = 4;
    const char* names[kKinds] = {"set", "emoji", "bare", "replay", "set-warm"};
    std::vector<double> ms[kKinds], draw[kKinds], cpu[kKinds], kb[kKinds], read[kKinds], made[kKinds];
    for (int r = 0; r < runs; ++r)
        for (int k = 0; k < kKinds; ++k) {
            int kind = (r + k) % kKinds;  // each goes first in turn
            TempDir cache("qm-startbench-cache");
            Sample s;
            const char* start = kind == kWarm ? "set" : names[kind];
            bool ok = kind != kWarm || runOnce(self.c_str(), start, level, frameFile, cache.path, s);
            if (!ok || !runOnce(self.c_str(), start, level, frameFile, cache.path, s)) {
                std::fprintf(stderr, "start_bench: a start (%s) failed\n", names[kind]);
                return 1;
            }
            ms[kind].push_back(s.startMs);
            draw[kind].push_back(s.drawMs);
            cpu[kind].push_back(s.drawCpuMs);
            kb[kind].push_back(double(s.peakKb));
            read[kind].push_back(s.picturesRead);
            made[kind].push_back(s.picturesMade);
        }
    std::printf("market level %d in a window, median of %d starts each; bare: the same window and renderer, clear and present only;\n"
                "replay: the same window showing the game's frame (its textures read from a file) with bare SDL calls\n",
                level, runs);
    std::printf("%-8s %18s %16s %20s %14s %14s %14s %16s %22s\n", "art", "start to frame ms", "first frame ms",
                "its main-thread CPU", "peak RSS MB", "start / bare", "RSS / bare", "RSS / replay", "pictures cached/made");
    for (int a : {0, kWarm, 1, kBare, kReplay})
        std::printf("%-8s %18.1f %16.1f %20.1f %14.1f %14.2f %14.2f %16.2f %14.0f / %-5.0f\n", names[a], medianOf(ms[a]),
                    medianOf(draw[a]), medianOf(cpu[a]), medianOf(kb[a]) / 1024.0, medianOf(ms[a]) / medianOf(ms[kBare]),
                    medianOf(kb[a]) / medianOf(kb[kBare]), medianOf(kb[a]) / medianOf(kb[kReplay]), medianOf(read[a]), medianOf(made[a]));
    auto change = [](const std::vector<double>* v, int a, int b) { return (medianOf(v[a]) / medianOf(v[b]) - 1) * 100; };
    std::printf("set against emoji: start %+.1f %%, first frame %+.1f %% (CPU %+.1f %%), peak RSS %+.1f %%\n",
                change(ms, 0, 1), change(draw, 0, 1), change(cpu, 0, 1), change(kb, 0, 1));
    std::printf("set-warm against set: start %+.1f %%, first frame %+.1f %% (CPU %+.1f %%)\n", change(ms, kWarm, 0),
                change(draw, kWarm, 0), change(cpu, kWarm, 0));
    return 0;
}

/*
 * Checks that saving a canvas as PNG leaves one whole picture under the final name, even when
 * other writers are at work in the same folder. Small single-colour canvases are saved into a
 * temporary folder, then the file is loaded back and the folder listed, which shows both torn
 * pictures and leftover temporary files.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "render/OffscreenCanvas.h"

using namespace qm;

namespace {

// Returns null after recording a failure, which does not stop the test, so callers must check the
// pointer before using it.
std::unique_ptr<OffscreenCanvas> filled(Uint8 r, Uint8 g, Uint8 b) {
    std::string why;
    auto canvas = OffscreenCanvas::create(8, 8, &why);
    if (!canvas) ADD_FAILURE() << why;
    else {
        SDL_SetRenderDrawColor(canvas->renderer(), r, g, b, 255);
        SDL_RenderClear(canvas->renderer());
    }
    return canvas;
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting lets the result be compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Two programs saving one picture at once (two balance reports with one chart file) each write
// a temporary file of their own: a fixed name let one rename the other's half-written file away.
TEST(OffscreenCanvasSave, WritersOfOneFileDoNotShareATemporaryFile) {
    TempDir dir;
    const std::string file = dir.file("chart.png");
    // Another writer's temporary file under the name a fixed scheme would pick.
    std::ofstream(file + ".tmp") << "another writer";
    auto canvas = filled(10, 200, 30);
    ASSERT_TRUE(canvas);
    std::string why;
    ASSERT_TRUE(canvas->savePng(file, &why)) << why;
    EXPECT_EQ(readBytes(file + ".tmp"), "another writer");
    SDL_Surface* back = IMG_Load(file.c_str());
    ASSERT_TRUE(back) << IMG_GetError();
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_TRUE(argb);
    // Alpha ff, then 10, 200, 30 as 0a, c8, 1e. The conversion above fixes the pixel layout,
    // whatever format the loader chose.
    EXPECT_EQ(static_cast<const uint32_t*>(argb->pixels)[0], 0xff0ac81eu);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(back);
    EXPECT_EQ(namesIn(dir.path), (std::vector<std::string>{"chart.png", "chart.png.tmp"}));
}

TEST(OffscreenCanvasSave, SavedAtOnceFromSeveralThreadsEverySaveLands) {
    TempDir dir;
    const std::string file = dir.file("chart.png");
    constexpr int kThreads = 4, kSaves = 40;
    std::vector<std::unique_ptr<OffscreenCanvas>> canvases;
    // One canvas per thread, so the threads share only the target file and the failure count,
    // which is atomic for that reason.
    for (int i = 0; i < kThreads; ++i) canvases.push_back(filled(Uint8(40 * i), 100, 100));
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            for (int n = 0; n < kSaves; ++n) {
                std::string why;
                if (!canvases[size_t(i)] || !canvases[size_t(i)]->savePng(file, &why)) ++failed;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed.load(), 0);
    // After 160 competing saves any thread's picture may be the last; it only has to load as a
    // complete PNG.
    SDL_Surface* back = IMG_Load(file.c_str());
    EXPECT_TRUE(back) << IMG_GetError();
    SDL_FreeSurface(back);
    EXPECT_EQ(namesIn(dir.path), std::vector<std::string>{"chart.png"});
}

#include <gtest/gtest.h>

#include "render/ArtAtlas.h"
#include "render/WindowIcon.h"

using namespace qm;

namespace {

uint32_t at(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch)[x];
}

// The icon is the game's own picture: a rounded tile with transparent corners and the carrot
// drawn in its colours in the middle, from the art set or from the emoji font.
TEST(WindowIcon, IsARoundedTileWithTheCarrot) {
    for (const std::string& art : {ArtAtlas::buildDir(), std::string()}) {
        SCOPED_TRACE(art.empty() ? "emoji font" : art);
        std::string err;
        SDL_Surface* icon = drawWindowIcon(std::string(QM_SOURCE_DIR) + "/assets", art, 64, &err);
        ASSERT_NE(icon, nullptr) << err;
        EXPECT_EQ(icon->w, 64);
        EXPECT_EQ(icon->h, 64);
        for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}}) EXPECT_EQ(at(icon, x, y) >> 24, 0u) << x << "," << y;
        long orange = 0, opaque = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                uint32_t p = at(icon, x, y);
                int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
                opaque += (p >> 24) == 255;
                orange += r > 200 && g > 80 && g < 180 && b < 80;
            }
        EXPECT_GT(opaque, 64L * 64 * 3 / 4) << "the tile fills most of the square";
        EXPECT_GT(orange, 64L) << "the carrot shows";
        SDL_FreeSurface(icon);
    }
}

TEST(WindowIcon, AssetsWithoutTheIconSayWhy) {
    std::string err;
    EXPECT_EQ(drawWindowIcon("/nonexistent-assets", "", 64, &err), nullptr);
    EXPECT_FALSE(err.empty());
}

} // namespace

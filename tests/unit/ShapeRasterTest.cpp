/*
 * Draws rounded rectangles of several sizes and checks their pixels for symmetry, full colour
 * between the corners and smoothed arcs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/ShapeRaster.h"

using namespace qm;

namespace {

// A rounded rectangle: solid between its corners, clear outside the corner arcs and partly
// covered along them, the same seen from every side.
TEST(ShapeRaster, RoundRectCornersAndSides) {
    struct Case {
        int w, h;
        float corner;
    };
    const Case cases[] = {{40, 20, 6}, {21, 33, 10.5f}, {12, 12, 6}, {30, 9, 100}, {16, 10, 0}, {7, 50, 3}};
    // The fill colour in bytes: 0.2, 0.4 and 0.6 of 255 are 0x33, 0x66 and 0x99, with full alpha
    // in front.
    const uint32_t full = 0xff336699u;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " corner " + std::to_string(c.corner));
        Image img = rasterShape({"round", c.w, c.h, c.corner, {0.2f, 0.4f, 0.6f, 1}, {}, {}});
        ASSERT_EQ(img.w, c.w);
        ASSERT_EQ(img.h, c.h);
        // A corner can be at most half the shorter side, rounded up here to whole pixels. For 30
        // by 9 with corner 100 that is 4.5, so r is 5: no row lies between the corners, but
        // columns 5 to 24 do.
        int r = int(std::ceil(std::clamp(c.corner, 0.f, std::min(c.w, c.h) / 2.f)));
        long asymmetric = 0, notFull = 0, partial = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                uint32_t p = img.at(x, y);
                // Compared with its mirror image both ways; faults are counted so that a bad shape
                // gives one message, not one per pixel.
                asymmetric += p != img.at(c.w - 1 - x, y) || p != img.at(x, c.h - 1 - y);
                if ((y >= r && y < c.h - r) || (x >= r && x < c.w - r)) notFull += p != full;
                partial += alphaOf(p) > 0 && alphaOf(p) < 255;
            }
        EXPECT_EQ(asymmetric, 0);
        EXPECT_EQ(notFull, 0) << "between the corners every pixel is the colour";
        if (r >= 2) {
            EXPECT_EQ(alphaOf(img.at(0, 0)), 0) << "outside the corner's arc";
            EXPECT_GT(partial, 0) << "the arc is smoothed";
        } else {
            EXPECT_EQ(img.at(0, 0), full);
        }
    }
}

} // namespace

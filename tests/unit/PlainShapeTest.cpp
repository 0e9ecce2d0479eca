// Shapes of one colour are kept as a single stretched pixel: they must still cover exactly
// their own area, cut where a fill ends and turned with their node, while holding a few bytes.
#include <gtest/gtest.h>

#include "TestAssets.h"
#include "engine/Engine.h"
#include "render/OffscreenCanvas.h"
#include "render/Renderer.h"

using namespace qm;

namespace {

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int w() const { return x1 < 0 ? 0 : x1 - x0 + 1; }
    int h() const { return y1 < 0 ? 0 : y1 - y0 + 1; }
};

struct Case {
    const char* name;
    const char* node;  // the one shape on a clear screen
    uint32_t argb;     // the colour it draws, as the canvas reads it back
    int w, h;          // the area of that colour
};

// The nodes on a clear black screen, drawn as a window's renderer draws them.
struct Drawn {
    TestAssets assets;
    std::unique_ptr<Engine> eng;
    std::unique_ptr<OffscreenCanvas> canvas;
    std::unique_ptr<Renderer> renderer;
    explicit Drawn(const std::string& nodes) {
        assets.scene("view", R"({"roots": [{"name": "UI Root", "children": [)" + nodes + "]}]}");
        eng = std::make_unique<Engine>(assets.dir(), 1);
        std::string err;
        EXPECT_TRUE(eng->loadAssets(&err)) << err;
        EXPECT_TRUE(eng->loadSceneNow("view"));
        canvas = OffscreenCanvas::create(eng->screen.width, eng->screen.height, &err);
        EXPECT_TRUE(canvas) << err;
        if (!canvas) return;
        renderer = std::make_unique<Renderer>(canvas->renderer(), assets.dir());
        renderer->setPlainPictures(true);  // what a window's renderer does; the canvas's would not
        renderer->clearColor = {0, 0, 0, 1};
        renderer->draw(*eng);
    }
    bool is(int x, int y, uint32_t argb) const { return (canvas->pixel(x, y) & 0xffffff) == (argb & 0xffffff); }
};

class PlainShapeTest : public ::testing::TestWithParam<Case> {};

TEST_P(PlainShapeTest, CoversExactlyItsAreaWithOnePixelOfTexture) {
    const Case& c = GetParam();
    Drawn d(c.node);
    ASSERT_TRUE(d.renderer);
    OffscreenCanvas* canvas = d.canvas.get();
    Box box;
    for (int y = 0; y < canvas->height(); ++y)
        for (int x = 0; x < canvas->width(); ++x)
            if (d.is(x, y, c.argb)) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
    EXPECT_EQ(box.w(), c.w) << c.name;
    EXPECT_EQ(box.h(), c.h) << c.name;
    if (c.w > 0) {
        EXPECT_EQ(canvas->pixel(box.x0 + box.w() / 2, box.y0 + box.h() / 2) & 0xffffff, c.argb & 0xffffff) << c.name;
    }
    EXPECT_LE(d.renderer->textureBytes(), 4u) << c.name << ": kept as one pixel";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PlainShapeTest,
    ::testing::Values(
        Case{"full screen", R"({"name": "floor", "sprite": {"shape": "rect", "color": "#336699", "size": [720, 1280]}})",
             0xff336699, 720, 1280},
        Case{"smaller than the screen",
             R"({"name": "tile", "pos": [50, -80], "sprite": {"shape": "rect", "color": "#ff8000", "size": [300, 170]}})",
             0xffff8000, 300, 170},
        Case{"cut by a horizontal fill",
             R"({"name": "bar", "sprite": {"shape": "rect", "color": "#00ff00", "size": [200, 100], "fill": 0.4, "fillMethod": "horizontal"}})",
             0xff00ff00, 80, 100},
        Case{"cut by a vertical fill",
             R"({"name": "bar", "sprite": {"shape": "rect", "color": "#00ff00", "size": [200, 100], "fill": 0.25, "fillMethod": "vertical"}})",
             0xff00ff00, 200, 25},
        Case{"half see-through over the clear colour",
             R"({"name": "dim", "sprite": {"shape": "rect", "color": "#ffffff80", "size": [400, 300]}})", 0xff808080, 400,
             300},
        Case{"fully see-through", R"({"name": "gone", "sprite": {"shape": "rect", "color": "#ff000000", "size": [400, 300]}})",
             0xffff0000, 0, 0}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(PlainShapeTurned, ATurnedRectangleIsDrawnWholeAndStillOnePixel) {
    Drawn d(R"({"name": "tile", "rot": 45, "sprite": {"shape": "rect", "color": "#ff8000", "size": [200, 200]}})");
    ASSERT_TRUE(d.renderer);
    long inside = 0;
    for (int y = 0; y < d.canvas->height(); ++y)
        for (int x = 0; x < d.canvas->width(); ++x) inside += d.is(x, y, 0xff8000);
    // A square turned on its corner keeps its area (edges anti-aliased by neither path).
    EXPECT_NEAR(double(inside), 200.0 * 200.0, 200.0 * 4);
    EXPECT_TRUE(d.is(d.canvas->width() / 2, d.canvas->height() / 2, 0xff8000));
    EXPECT_LE(d.renderer->textureBytes(), 4u);
}

} // namespace

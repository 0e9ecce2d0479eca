/*
 * Draws small scenes on offscreen canvases and judges the renderer by the pixels it leaves and the
 * counters it keeps. Most tests take the path of scene text to engine, engine to renderer,
 * renderer to canvas, then compare pixels with the position the engine reports for a node. The
 * retained-mode tests keep one renderer over several frames, since what it remembers from the last
 * frame is the thing under test. The letterbox and wrapping tests vary the window size and compare
 * the results with the game area or with a 720x1280 reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

#include "TestAssets.h"
#include "app/DesktopPlatform.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "render/OffscreenCanvas.h"
#include "render/Renderer.h"
#include "render/SceneLayout.h"
#include "render/TextRaster.h"

using namespace qm;

namespace {

constexpr uint32_t kYellow = 0xffffff00;

// Bounds of a set of pixels, both ends inclusive. It starts inside out, with the low ends huge and
// the high ends at -1, so the first pixel found sets all four. The centres add 1 because a pixel
// covers a whole unit: x0 = 10 and x1 = 19 span 10 to 20, with the centre at 15.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    long count = 0;
    float cx() const { return (x0 + x1 + 1) / 2.f; }
    float cy() const { return (y0 + y1 + 1) / 2.f; }
};

// Pixels are packed as alpha, red, green, blue from the top byte down, so shift 16 gives red, 8
// green and 0 blue. The shift binds tighter than the mask.
int channel(uint32_t p, int shift) { return int(p >> shift & 255); }

// Where the pixels that pass `test` lie.
Box pixelsWhere(OffscreenCanvas& c, const std::function<bool(uint32_t)>& test) {
    Box b;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (test(c.pixel(x, y))) {
                // Separate min and max updates let the first match set both ends at once.
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
                ++b.count;
            }
    return b;
}

// The limits leave room for smoothed letter edges but drop the dimmer ones: on black, a pixel at
// half strength has red and green near 128 and is not counted.
bool yellowish(uint32_t p) { return channel(p, 16) > 200 && channel(p, 8) > 200 && channel(p, 0) < 80; }

// Holds one scene with a world part seen through the camera and a UI part laid out on the screen.
// The two yellow labels are there for the pixel search, and the other shapes have pure colours so
// that a single pixel can be compared exactly.
class RendererTest : public ::testing::Test {
protected:
    // Scene positions have y pointing up, while canvas pixels count down from the top, so the bar
    // at y 400 is drawn in the upper half. Tests ask the engine for screen positions instead of
    // working them out here.
    void SetUp() override {
        assets.scene("view", R"({"roots": [
          {"name": "World", "children": [
            {"name": "carrot", "pos": [100, 200], "sprite": {"id": "carrot", "size": [120, 120]}},
            {"name": "tile", "pos": [-200, -300], "sprite": {"shape": "rect", "color": "#0000ff", "size": [100, 100]}},
            {"name": "sign", "pos": [0, -100], "label": {"text": "Farm", "size": 40, "color": "#ffff00"}}
          ]},
          {"name": "UI Root", "children": [
            {"name": "play", "pos": [-150, -300], "label": {"text": "Play", "size": 48, "color": "#ffff00"}},
            {"name": "bar", "pos": [0, 400], "sprite": {"shape": "rect", "color": "#00ff00", "size": [200, 100]}},
            {"name": "panel", "pos": [200, 400], "sprite": {"id": "panel", "color": "#ff0000", "size": [100, 60]}}
          ]}
        ]})");
        std::string err;
        ASSERT_TRUE(eng.loadAssets(&err)) << err;
        ASSERT_TRUE(eng.loadSceneNow("view"));
    }
    // Draws the engine on a fresh canvas of the engine's screen size.
    void drawFresh() {
        std::string err;
        // The size is read at the call, so a test that changes eng.screen has to do so before
        // drawing.
        canvas = OffscreenCanvas::create(eng.screen.width, eng.screen.height, &err);
        ASSERT_TRUE(canvas) << err;
        // A new renderer starts with no kept label textures and with its counters at zero, which
        // the reuse tests count from.
        renderer = std::make_unique<Renderer>(canvas->renderer(), assets.dir());
        // Black lets a test read a zero colour as nothing drawn here.
        renderer->clearColor = {0, 0, 0, 1};
        renderer->draw(eng);
    }
    Node* node(const char* path) { return eng.find(path); }

    TestAssets assets;
    Engine eng{assets.dir(), 1};
    // Declared before the renderer, so it is destroyed after it: the renderer draws through an
    // object the canvas hands out.
    std::unique_ptr<OffscreenCanvas> canvas;
    std::unique_ptr<Renderer> renderer;
};

// The start scene of the real game draws a full, varied picture without a display.
TEST(RendererStartScene, RendersNonBlank) {
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters.
    char tmpl[] = "/tmp/qm-render-data-XXXXXX";
    std::string data = mkdtemp(tmpl);
    // A fixed clock and seed keep the picture from depending on the day or the run.
    ManualClock clock(*parseIsoTicks("2026-03-01T09:00:00"));
    GameOptions opt;
    opt.dataDir = data;
    opt.assetDir = std::string(QM_SOURCE_DIR) + "/assets";
    opt.seed = 7;
    {
        // The inner block ends the game, the canvas and the renderer before the data directory is
        // removed below.
        std::string err;
        auto started = startDesktopGame(opt, clock, &err);
        ASSERT_TRUE(started) << err;
        Game& game = *started;
        // Ticks the game before drawing, so the picture is of a running scene and not of its first
        // moment.
        for (int i = 0; i < 60; ++i) game.tick();
        auto canvas = OffscreenCanvas::create(game.engine().screen.width, game.engine().screen.height, &err);
        ASSERT_TRUE(canvas) << err;
        Renderer r(canvas->renderer(), opt.assetDir);
        r.clearColor = {0, 0, 0, 1};
        r.draw(game.engine());
        std::set<uint32_t> colours;
        long painted = 0;
        // One pixel in sixteen is enough for a rough picture. On a 720x1280 canvas that is 180 x
        // 320 = 57600 samples, so more than 28800 have to be painted.
        for (int y = 0; y < canvas->height(); y += 4)
            for (int x = 0; x < canvas->width(); x += 4) {
                uint32_t p = canvas->pixel(x, y);
                colours.insert(p);
                // The mask drops alpha, since the black background is opaque and its full value is
                // not zero.
                if ((p & 0xffffff) != 0) ++painted;
            }
        long samples = long(canvas->width() / 4) * (canvas->height() / 4);
        EXPECT_GT(painted, samples / 2) << "most of the start scene should be painted";
        EXPECT_GT(colours.size(), 50u) << "the start scene should show more than a few flat colours";
    }
    std::filesystem::remove_all(data);
}

// A label's text lands where its node is: centred on it, or starting or ending there.
TEST_F(RendererTest, LabelPixelsSitAtTheirNode) {
    // The world flag picks which label is tested and with it which scale applies, the camera's or
    // the UI's.
    struct Case {
        const char* name;
        int screenW, screenH;
        Align align;
        bool world;
        Vec2 camera;
    };
    const Case cases[] = {
        {"centred, reference screen", 720, 1280, Align::Center, false, {}},
        {"left, reference screen", 720, 1280, Align::Left, false, {}},
        {"right, reference screen", 720, 1280, Align::Right, false, {}},
        {"centred, wide window (letterboxed)", 1000, 1280, Align::Center, false, {}},
        {"centred, small window", 360, 640, Align::Center, false, {}},
        {"world label, camera moved", 720, 1280, Align::Center, true, {50, -40}},
    };
    // The art set's carrot has yellow highlights that the search for the text would pick up.
    node("World/carrot")->setActive(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng.screen = {c.screenW, c.screenH};
        eng.camera.position = c.camera;
        Node* label = node(c.world ? "World/sign" : "UI Root/play");
        // Both labels are yellow, so the other one would stretch the box found. The tested one is
        // switched on again next, because an earlier case may have hidden it.
        node(c.world ? "UI Root/play" : "World/sign")->setActive(false);
        label->setActive(true);
        label->label->align = c.align;
        drawFresh();
        Box b = pixelsWhere(*canvas, yellowish);
        ASSERT_GT(b.count, 50) << "no text drawn";
        Vec2 at = eng.screenPositionOf(label);
        // The letter height in screen pixels, which the tolerances below are fractions of. At 48
        // pixels the side may be off by 5.76, the middle by 12, and the ink has to stay under 52.8
        // high.
        float px = label->label->size * (c.world ? eng.camera.pixelsPerUnit(eng.screen) : eng.screen.uiScale());
        // Compares the edge that the alignment pins to the node. The right edge adds 1 because x1
        // is the last inked pixel and the text ends on its far side.
        float x = c.align == Align::Left ? float(b.x0) : c.align == Align::Right ? float(b.x1 + 1) : b.cx();
        // The ink starts a little inside the text box (the letters' side bearings).
        EXPECT_NEAR(x, at.x, c.align == Align::Center ? 3.f : px * 0.12f);
        EXPECT_NEAR(b.cy(), at.y, px * 0.25f);
        // Also catches text that broke onto a second line, which would be taller than this.
        EXPECT_LT(b.y1 - b.y0, px * 1.1f);
    }
}

TEST_F(RendererTest, EmojiSpriteIsDrawnInColour) {
    drawFresh();
    Vec2 at = eng.screenPositionOf(node("World/carrot"));
    long orange = 0, total = 0;
    // The sprite is 120 units square, so this window of 120 x 120 = 14400 pixels covers its box.
    // The check below asks for more than a tenth of them, 1440, since the art does not fill its
    // box.
    for (int y = int(at.y) - 60; y < int(at.y) + 60; ++y)
        for (int x = int(at.x) - 60; x < int(at.x) + 60; ++x) {
            uint32_t p = canvas->pixel(x, y);
            ++total;
            // Orange needs strong red, middling green and little blue. A grey has three equal
            // channels and cannot pass.
            if (channel(p, 16) > 180 && channel(p, 8) > 60 && channel(p, 8) < 170 && channel(p, 0) < 90) ++orange;
        }
    EXPECT_GT(orange * 10, total) << "the carrot should be mostly orange, not a grey or blank box";
}

TEST_F(RendererTest, ShapesFillAndTakeTheirColour) {
    struct Case {
        const char* name;
        FillMethod method;
        float amount;
        Vec2 lit, dark;  // points as fractions of the sprite box, y down: one filled, one not
    };
    // The points also fix where a fill starts: horizontal from the left, vertical from the bottom,
    // radial from the top going clockwise. A radial quarter therefore lights the upper right, and
    // three quarters leave just the upper left dark. With no fill method the whole box is lit, so
    // its dark point lies outside: (-0.2 - 0.5) x 200 = 140 pixels left of the centre, 40 past the
    // edge.
    const Case cases[] = {
        {"horizontal half", FillMethod::Horizontal, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {"vertical quarter", FillMethod::Vertical, 0.25f, {0.5f, 0.9f}, {0.5f, 0.5f}},
        {"radial quarter", FillMethod::Radial, 0.25f, {0.75f, 0.25f}, {0.25f, 0.25f}},
        {"radial three quarters", FillMethod::Radial, 0.75f, {0.25f, 0.75f}, {0.25f, 0.25f}},
        {"unfilled", FillMethod::None, 1.f, {0.9f, 0.9f}, {-0.2f, 0.5f}},
    };
    Node* bar = node("UI Root/bar");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar->sprite->fillMethod = c.method;
        bar->sprite->fill = c.amount;
        drawFresh();
        Vec2 centre = eng.screenPositionOf(bar);
        auto at = [&](Vec2 f) {
            // Turns a fraction of the bar's 200x100 box into a pixel. For 0.25, 0.5 that is 50
            // pixels left of the centre at mid height.
            return canvas->pixel(int(centre.x + (f.x - 0.5f) * 200.f), int(centre.y + (f.y - 0.5f) * 100.f));
        };
        EXPECT_EQ(at(c.lit) & 0xffffff, 0x00ff00u);
        EXPECT_EQ(at(c.dark) & 0xffffff, 0u);
    }
    // A table shape tinted by its node: a round panel, red, with its corner left clear.
    drawFresh();
    Vec2 p = eng.screenPositionOf(node("UI Root/panel"));
    EXPECT_EQ(canvas->pixel(int(p.x), int(p.y)) & 0xffffff, 0xff0000u);
    // Half of 100x60 back from the centre is the first pixel of the box's corner, where a square
    // panel would be red.
    EXPECT_EQ(canvas->pixel(int(p.x) - 50, int(p.y) - 30) & 0xffffff, 0u);
}

TEST_F(RendererTest, UnknownSpriteIsLoggedAndDrawnAsAPlaceholder) {
    node("UI Root/bar")->sprite->id = "noSuchSprite";
    // The rect shape goes too, so that the unknown id is all the sprite has to be drawn from.
    node("UI Root/bar")->sprite->shape.clear();
    // Has to exist before the drawing, as the message is written while the frame is drawn.
    LogCapture log;
    drawFresh();
    EXPECT_TRUE(log.contains("noSuchSprite")) << "a missing sprite should be named in the log";
    Vec2 c = eng.screenPositionOf(node("UI Root/bar"));
    EXPECT_NE(canvas->pixel(int(c.x), int(c.y)) & 0xffffff, 0u);
}

// The kept texture depends on the text and its colour, but not on the position or alpha. The
// counter adds up over frames, so the checks compare it with its value after the first draw.
TEST_F(RendererTest, LabelTextureIsReusedWhileItsTextIsUnchanged) {
    drawFresh();
    long first = renderer->stats().labelRasters;
    Node* play = node("UI Root/play");
    for (int i = 0; i < 5; ++i) {
        play->transform.pos.x += 3;  // moving and fading do not draw the text again
        play->alpha = 0.5f + 0.1f * float(i);
        renderer->draw(eng);
    }
    EXPECT_EQ(renderer->stats().labelRasters, first);
    play->setText("Stop");
    renderer->draw(eng);
    // The second draw of the same text has to find the texture made by the first, so two frames
    // add just one.
    renderer->draw(eng);
    EXPECT_EQ(renderer->stats().labelRasters, first + 1);
    play->label->color = {1, 0, 0, 1};
    renderer->draw(eng);
    EXPECT_EQ(renderer->stats().labelRasters, first + 2);
}

// A label that grows every frame (a pop-in animation) is drawn scaled from an earlier size while
// it moves, not drawn afresh 60 times a second, and exactly again once it settles.
TEST_F(RendererTest, ResizingLabelIsScaledUntilItSettles) {
    drawFresh();
    Node* play = node("UI Root/play");
    long before = renderer->stats().labelRasters;
    // The scale climbs from 1.02 to 1.60 in 30 frames. Drawing the text afresh for each new size
    // would add 30 rasters; at most 3 are allowed, with more than 20 draws made from a scaled
    // texture.
    for (int i = 0; i < 30; ++i) {
        play->transform.scale = Vec3{1, 1, 1} * (1.f + 0.02f * float(i + 1));
        renderer->draw(eng);
    }
    long during = renderer->stats().labelRasters - before;
    EXPECT_GT(renderer->stats().scaledDraws, 20);
    EXPECT_LE(during, 3);
    // Six still frames are enough for the size to count as settled. One exact raster is then made,
    // and the frames after it reuse that.
    for (int i = 0; i < 6; ++i) renderer->draw(eng);
    EXPECT_EQ(renderer->stats().labelRasters - before, during + 1) << "the settled size is drawn exactly once";
}

// A renderer that repaints only what changed must leave exactly the picture a full repaint makes.
TEST_F(RendererTest, PartialRepaintMatchesAFullOne) {
    struct Case {
        const char* name;
        std::function<void(Engine&)> change;
    };
    const Case cases[] = {
        {"sprite moved", [](Engine& e) { e.find("World/tile")->transform.pos.x += 37; }},
        {"label text", [](Engine& e) { e.find("UI Root/play")->setText("Paused"); }},
        {"colour", [](Engine& e) { e.find("UI Root/bar")->sprite->color = {0.2f, 0.4f, 0.9f, 1}; }},
        {"group alpha", [](Engine& e) { e.find("World/carrot")->alpha = 0.4f; }},
        {"fill amount", [](Engine& e) {
             auto& s = *e.find("UI Root/bar")->sprite;
             s.fillMethod = FillMethod::Radial;
             s.fill = 0.3f;
         }},
        {"rotation", [](Engine& e) { e.find("World/carrot")->transform.rot = 30; }},
        {"hidden", [](Engine& e) { e.find("World/tile")->setActive(false); }},
        {"camera", [](Engine& e) { e.camera.position = {12, 30}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loads the scene anew so that a change to a node in one case is not carried into the
        // next.
        ASSERT_TRUE(eng.loadSceneNow("view"));
        std::string err;
        auto kept = OffscreenCanvas::create(720, 1280, &err);
        Renderer partial(kept->renderer(), assets.dir());
        partial.setRetained(true);
        // This first frame fills the canvas and gives the second one something to compare with.
        partial.draw(eng);
        c.change(eng);
        partial.draw(eng);
        drawFresh();
        // The fresh renderer cleared to black, so it takes the partial one's clear colour and
        // draws again. Otherwise the backgrounds could differ with nothing wrong.
        renderer->clearColor = partial.clearColor;
        renderer->draw(eng);
        long differ = 0;
        for (int y = 0; y < 1280; ++y)
            for (int x = 0; x < 720; ++x)
                if (kept->pixel(x, y) != canvas->pixel(x, y)) ++differ;
        EXPECT_EQ(differ, 0);
        // Without this a renderer that repainted everything would pass the pixel check. The limit
        // is the whole frame, 921600 pixels, and it holds for the camera move as well.
        EXPECT_LT(partial.stats().pixelsLastFrame, 720L * 1280L) << "only part of the frame should be painted";
    }
}

// Two draws with nothing changed between them: the first paints the scene, the second has to
// notice that and leave the canvas alone.
TEST_F(RendererTest, UnchangedFramePaintsNothing) {
    std::string err;
    auto kept = OffscreenCanvas::create(720, 1280, &err);
    Renderer r(kept->renderer(), assets.dir());
    r.setRetained(true);
    r.draw(eng);
    r.draw(eng);
    EXPECT_EQ(r.stats().unchangedFrames, 1);
    EXPECT_EQ(r.stats().pixelsLastFrame, 0);
}

// In a window of any shape the game draws only inside its letterboxed area: a world backdrop
// larger than the area stops at its edge, a prompt's full-area dimming reaches every edge pixel,
// and the bars stay the one clear colour.
TEST(RendererLetterbox, EverythingIsClippedToTheGameArea) {
    TestAssets assets;
    // The hill is larger than the game area in all the windows, so it would spill onto the bars if
    // it were not clipped. The dimming is exactly the 720x1280 reference area, so a rounding slip
    // would leave an undimmed edge.
    assets.scene("box", R"({"roots": [
      {"name": "World", "children": [
        {"name": "hill", "sprite": {"shape": "rect", "color": "#00ff00", "size": [3000, 3000]}, "collider": {}}
      ]},
      {"name": "UI Root", "children": [
        {"name": "dim", "sprite": {"shape": "rect", "color": "#00000080", "size": [720, 1280]}}
      ]}
    ]})");
    Engine eng{assets.dir(), 1};
    std::string err;
    ASSERT_TRUE(eng.loadAssets(&err)) << err;
    ASSERT_TRUE(eng.loadSceneNow("box"));
    // The first two windows are too wide and get bars at the sides, the third is too tall and gets
    // them above and below. The last two are within a pixel or so of the reference shape, where
    // rounding decides the edges.
    const int sizes[][2] = {{1280, 720}, {1080, 1400}, {720, 1600}, {373, 663}, {721, 1281}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        eng.screen = Screen{w, h};
        auto canvas = OffscreenCanvas::create(w, h, &err);
        ASSERT_TRUE(canvas) << err;
        Renderer r(canvas->renderer(), assets.dir());
        r.clearColor = {0, 0, 1, 1};
        r.draw(eng);
        int vp[4];
        uiViewport(eng, vp);
        // Cross-multiplied to compare shapes without dividing; 1280 allows one pixel of width. A
        // 1280x720 window gives an area 405 wide, and 405 x 1280 equals 720 x 720.
        EXPECT_NEAR(vp[2] * 1280, vp[3] * 720, 1280) << "the game area keeps the reference shape";
        long bar = 0, undimmed = 0, inside = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t p = canvas->pixel(x, y);
                bool in = x >= vp[0] && x < vp[0] + vp[2] && y >= vp[1] && y < vp[1] + vp[3];
                if (!in && p != 0xff0000ff) ++bar;
                // Black at alpha 0x80 over full green leaves about 127, in the middle of the
                // allowed 100 to 150. Blue has to be zero, because it could come only from the
                // clear colour showing through.
                if (in && (channel(p, 8) < 100 || channel(p, 8) > 150 || channel(p, 0) != 0)) ++undimmed;
                inside += in;
            }
        EXPECT_EQ(bar, 0) << "bar pixels that are not the clear colour";
        EXPECT_EQ(undimmed, 0) << "game-area pixels not covered by the dimmed backdrop";
        // Holds only if the whole viewport lies inside the window, since just window pixels were
        // counted.
        EXPECT_EQ(inside, long(vp[2]) * vp[3]);
        // A press on a bar reaches nothing, though the world backdrop lies under it too.
        bool overUi = true;
        // One pixel outside the game area: to the left when there are side bars, else above it.
        Vec2 onBar = vp[0] > 0 ? Vec2{float(vp[0]) - 1.f, float(h) / 2.f} : Vec2{float(w) / 2.f, float(vp[1]) - 1.f};
        EXPECT_EQ(eng.hitTest(onBar, &overUi), nullptr);
        EXPECT_NE(eng.hitTest({float(w) / 2.f, float(h) / 2.f}, &overUi), nullptr);
    }
}

// A wrapped label breaks into the same lines in every window: the breaks are measured in the
// game area's units, where pixel sizes would round and hint a word onto another line.
TEST(RendererWrap, SameLinesInEveryWindow) {
    TestAssets assets;
    assets.scene("text", R"({"roots": [
      {"name": "World", "children": [
        {"name": "sign", "label": {"text": "Fresh carrots and bananas sold here every day", "size": 36, "width": 200}}
      ]},
      {"name": "UI Root", "children": [
        {"name": "tip", "label": {"text": "Customers first pick up a basket, then fill it at the counters.", "size": 40, "width": 200, "bold": true}}
      ]}
    ]})");
    Engine eng{assets.dir(), 1};
    std::string err;
    ASSERT_TRUE(eng.loadAssets(&err)) << err;
    ASSERT_TRUE(eng.loadSceneNow("text"));
    FontSet fonts(assets.dir());
    ASSERT_TRUE(fonts.hasText());
    TextRaster raster(fonts);
    const int windows[][2] = {{720, 1280}, {1280, 720}, {373, 663}, {1080, 1400}, {500, 889}, {1440, 2560}};
    // Lays out the whole frame for a window size and splits the text of the node's item with part
    // 1. An empty list means no such item was found, which the check on the reference list turns
    // into a failure.
    auto linesAt = [&](const Node* n, int w, int h) {
        eng.screen = Screen{w, h};
        for (const DrawItem& item : layoutFrame(eng))
            if (item.node == n && item.part == 1) return raster.lines(item.text);
        return std::vector<std::string>{};
    };
    for (const char* path : {"World/sign", "UI Root/tip"}) {
        Node* n = eng.find(path);
        ASSERT_TRUE(n && n->label) << path;
        bool wrapped = false;
        // Every width from a word wide to the whole text, so some break lies right at an edge.
        for (int width = 100; width <= 700; width += 2) {
            n->label->width = float(width);
            SCOPED_TRACE(std::string(path) + " width " + std::to_string(width));
            std::vector<std::string> ref = linesAt(n, 720, 1280);
            ASSERT_FALSE(ref.empty());
            wrapped |= ref.size() > 1;
            for (auto [w, h] : windows) EXPECT_EQ(linesAt(n, w, h), ref) << "in a " << w << "x" << h << " window";
        }
        // Equal lists prove nothing about breaks if the text stayed on one line throughout.
        EXPECT_TRUE(wrapped) << path << " never wrapped";
    }
}

// A boxed label takes the same share of the game area in every window, so small windows, where
// hinting widens text, do not run it past the sign it sits on.
TEST(RendererWrap, BoxedLabelKeepsItsShareOfTheGameArea) {
    TestAssets assets;
    assets.scene("sign", R"({"roots": [
      {"name": "UI Root", "children": [
        {"name": "sign", "label": {"text": "🛒 QUILLMEAD MARKET", "size": 24, "width": 340, "bold": true, "color": "#ffff00"}}
      ]}
    ]})");
    Engine eng{assets.dir(), 1};
    std::string err;
    ASSERT_TRUE(eng.loadAssets(&err)) << err;
    ASSERT_TRUE(eng.loadSceneNow("sign"));
    // Width of the yellow ink as a share of the game area's width, not the window's, so that wide
    // windows with bars can be compared with the reference.
    auto share = [&](int w, int h) {
        eng.screen = Screen{w, h};
        auto canvas = OffscreenCanvas::create(w, h, &err);
        // An EXPECT with a return of its own, since ASSERT can only leave a function that returns
        // void.
        EXPECT_TRUE(canvas) << err;
        if (!canvas) return 0.f;
        Renderer r(canvas->renderer(), assets.dir());
        r.clearColor = {0, 0, 0, 1};
        r.draw(eng);
        Box b = pixelsWhere(*canvas, yellowish);
        int vp[4];
        uiViewport(eng, vp);
        return float(b.x1 - b.x0 + 1) / float(vp[2]);
    };
    float ref = share(720, 1280);
    ASSERT_GT(ref, 0.2f);
    const int windows[][2] = {{1280, 720}, {373, 663}, {405, 720}, {300, 533}};
    for (auto [w, h] : windows) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // Only growth fails, by more than 2 percent. A reference share of 0.40 would allow 0.408,
        // about 122 pixels in an area 300 wide.
        EXPECT_LE(share(w, h), ref * 1.02f) << "wider than in the 720x1280 area";
    }
}

} // namespace

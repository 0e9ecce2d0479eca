#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "TempDir.h"
#include "TestAssets.h"
#include "atlas/ShelfPacker.h"
#include "atlas/SpriteSizes.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "render/ArtAtlas.h"
#include "render/OffscreenCanvas.h"
#include "render/Renderer.h"

using namespace qm;

namespace {

// An opaque picture with a different colour in every pixel, so any shift or blur shows.
Image pattern(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.at(x, y) = 0xff000000u | uint32_t(x * 5 % 256) << 16 | uint32_t(y * 7 % 256) << 8 | uint32_t((x + y) * 3 % 256);
    return img;
}

TEST(ArtAtlasKey, FromTheSpriteEntry) {
    struct Case {
        const char* json;
        const char* key;
    };
    const Case cases[] = {
        {R"({"emoji": "🥕"})", "1f955"},
        {R"({"emoji": "⚙️"})", "2699"},                        // presentation selector left out
        {R"({"emoji": "🧑‍🌾"})", "1f9d1-200d-1f33e"},          // joined sequence
        {R"({"emoji": "🏚️", "crop": [0, 0.5, 1, 0.5]})", "1f3da@0,0.5,1,0.5"},
        {R"({"shape": "round"})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ArtAtlas::keyOf(nlohmann::json::parse(c.json)), c.key);
    }
}

class ArtAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets.write("sprites.json", R"({"carrot": {"emoji": "🥕"}, "corn": {"emoji": "🌽"}, "gear": {"emoji": "⚙️"},
            "dim": {"emoji": "🥕", "tint": "#808080", "scale": 0.5}})");
        assets.scene("view", R"({"roots": [{"name": "UI Root", "children": [
            {"name": "pic", "pos": [0, 0], "sprite": {"id": "carrot", "size": [48, 48]}}]},
            {"name": "World", "active": false, "children": [
            {"name": "pic", "pos": [200, 200], "sprite": {"id": "gear", "size": [24, 24]}}]}]})");
        std::string err;
        ASSERT_TRUE(eng.loadAssets(&err)) << err;
        ASSERT_TRUE(eng.loadSceneNow("view"));
        // The atlas holds the carrot and the gear as the build would: scaled from a larger source.
        cell = resize(pattern(96, 96), 48, 48);
        std::vector<Image> pages{Image(64, 112)};
        blendOver(pages[0], cell, 8, 0);
        blendOver(pages[0], cell, 0, 60);
        std::map<std::string, ArtAtlas::Cell> cells{{"1f955", {0, 8, 0, 48, 48}}, {"2699", {0, 0, 60, 48, 48}}};
        ASSERT_TRUE(ArtAtlas::save(artDir.path, pages, cells, "test", &err)) << err;
    }
    // Draws the scene with the sprite `id` at w x h; returns the picture in the sprite's box.
    Image draw(const std::string& id, int size, const std::string& art) {
        Node* pic = eng.find("UI Root/pic");
        pic->sprite->id = id;
        pic->sprite->size = {float(size), float(size)};
        std::string err;
        canvas = OffscreenCanvas::create(720, 1280, &err);
        renderer = std::make_unique<Renderer>(canvas->renderer(), assets.dir(), art);
        renderer->clearColor = {0, 0, 0, 1};
        renderer->draw(eng);
        Image out(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) out.at(x, y) = canvas->pixel(360 - size / 2 + x, 640 - size / 2 + y);
        return out;
    }

    TestAssets assets;
    TempDir artDir{"qm-art"};
    Engine eng{assets.dir(), 1};
    Image cell;
    std::unique_ptr<OffscreenCanvas> canvas;
    std::unique_ptr<Renderer> renderer;
};

// Which source draws a sprite: the atlas when it has the image, the font otherwise, with one
// warning that says why.
TEST_F(ArtAtlasTest, ResolverPicksTheAtlasOrTheFont) {
    struct Case {
        const char* name;
        const char* sprite;
        std::string art;
        bool fromAtlas;
        const char* warning;  // part of the warning expected, or null
        const char* never;    // what no line may say
    };
    const Case cases[] = {
        {"image present", "carrot", artDir.path, true, nullptr, "carrot"},
        {"image present, selector dropped", "gear", artDir.path, true, nullptr, "gear"},
        {"image missing", "corn", artDir.path, false, "no image for corn", "carrot"},
        {"--art emoji", "carrot", "", false, nullptr, "emoji font"},
        {"no atlas built", "carrot", artDir.path + "/none", false, "no art atlas at", "no image for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        draw(c.sprite, 24, c.art);  // the size its atlas image was made for
        EXPECT_EQ(renderer->stats().artRasters, c.fromAtlas ? 1 : 0);
        EXPECT_EQ(renderer->stats().glyphRasters, c.fromAtlas ? 0 : 1);
        if (c.warning) {
            EXPECT_TRUE(log.contains(c.warning)) << "expected a warning with: " << c.warning;
        }
        EXPECT_FALSE(log.contains(c.never)) << "no line should say: " << c.never;
    }
}

// A sprite drawn from the atlas is its image scaled to the drawn size, pixel for pixel.
TEST_F(ArtAtlasTest, DrawnSpriteEqualsTheImageScaled) {
    for (int size : {48, 30, 72}) {
        SCOPED_TRACE(size);
        Image drawn = draw("carrot", size, artDir.path);
        Image want = size == cell.w ? cell : resize(cell, size, size);
        long differ = 0;
        for (size_t i = 0; i < want.px.size(); ++i) differ += drawn.px[i] != want.px[i];
        EXPECT_EQ(differ, 0);
    }
}

// The atlas image was made at twice the drawn size: drawn much larger (on the 720x1280 screen,
// world sprites at their scene's own zoom) it blurs, and one warning names the sprite.
TEST_F(ArtAtlasTest, WarnsOnceWhenDrawnPastItsImage) {
    struct Case {
        const char* name;
        int uiSize;         // the screen sprite's box; 0 hides it and shows the world one
        float worldSize;    // the world sprite's box in units, 2 pixels a unit at the scene's zoom
        float zoom;         // the camera's orthographic size over the scene's own
        const char* warns;  // part of the warning expected, or null for none
    };
    const Case cases[] = {
        {"drawn at the size it was made for", 24, 0, 1, nullptr},
        {"a bounce past it", 30, 0, 1, nullptr},
        {"drawn twice as large", 48, 0, 1, "sprite carrot is drawn at 48 px on the 720x1280 screen, its atlas image is made for 24"},
        {"world sprite at the scene's zoom", 0, 12, 1, nullptr},
        {"world sprite, camera zoomed in fourfold", 0, 12, 0.25f, nullptr},
        {"world sprite drawn twice as large", 0, 24, 1, "sprite gear is drawn at 48 px"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng.find("World")->setActive(c.uiSize == 0);
        eng.find("UI Root/pic")->setActive(c.uiSize != 0);
        eng.find("World/pic")->sprite->size = {c.worldSize, c.worldSize};
        eng.camera.viewOrthoSize = 320;
        eng.camera.orthoSize = 320 * c.zoom;
        LogCapture log;
        draw("carrot", std::max(c.uiSize, 1), artDir.path);
        renderer->draw(eng);
        auto warned = std::count_if(log.lines().begin(), log.lines().end(),
                                    [](const std::string& l) { return l.find("atlas image is made for") != std::string::npos; });
        EXPECT_EQ(warned, c.warns ? 1 : 0) << "once a sprite, when it blurs";
        if (c.warns) {
            EXPECT_TRUE(log.contains(c.warns)) << "expected a warning with: " << c.warns;
        }
    }
}

// An entry's tint and scale change the atlas picture as they change the font's.
TEST_F(ArtAtlasTest, EntryTintAndScaleApply) {
    Image drawn = draw("dim", 48, artDir.path);
    EXPECT_EQ(drawn.at(2, 2) & 0xffffff, 0u) << "half size: the box's corner stays clear";
    uint32_t full = cell.at(24, 24), half = drawn.at(24, 24);
    EXPECT_NEAR(int(half >> 16 & 255), int(full >> 16 & 255) * 128 / 255, 12);
    EXPECT_LT(int(half >> 8 & 255), 200);
}

} // namespace

namespace {

// Shrinking, as the atlas step and the first draw of a sprite do: an area average in which
// clear pixels add no colour.
TEST(ImageResize, AreaAverageWeightedByAlpha) {
    auto grey = [](uint32_t v) { return 0xff000000u | v << 16 | v << 8 | v; };
    struct Case {
        const char* name;
        Image src;
        int w, h;
        std::vector<uint32_t> want;
    };
    Image quad(2, 2), half(2, 1), thirds(3, 1), flat(256, 256, 0xff336699u);
    quad.px = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu};
    half.px = {0xffff0000u, 0x00000000u};
    thirds.px = {grey(0), grey(90), grey(180)};
    const Case cases[] = {
        {"four into one", quad, 1, 1, {0xff808080u}},
        {"beside a clear pixel", half, 1, 1, {0x80ff0000u}},
        {"three into two", thirds, 2, 1, {grey(30), grey(150)}},
        {"one colour stays itself", flat, 60, 60, std::vector<uint32_t>(3600, 0xff336699u)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image out = resize(c.src, c.w, c.h);
        ASSERT_EQ(out.w, c.w);
        ASSERT_EQ(out.h, c.h);
        EXPECT_EQ(out.px, c.want);
    }
}

// The atlas tool's survey of the sizes the scenes draw each sprite at, and the image size it
// picks from it: twice the largest, at most the set's 256 pixels, 256 when the scenes do not say.
TEST(AtlasSpriteSizes, ImageIsTwiceTheLargestDrawnSizeUpTo256) {
    TestAssets assets;
    const char* table = R"({"carrot": {"emoji": "🥕"}, "corn": {"emoji": "🌽"}, "coin": {"emoji": "🪙"},
        "milk": {"emoji": "🥛"}, "egg": {"emoji": "🥚"}, "panel": {"shape": "round"},
        "bacon": {"emoji": "🥓", "drawn": 30}, "fish": {"emoji": "🐟", "drawn": 40}, "lemon": {"emoji": "🍋", "drawn": 20}})";
    assets.write("sprites.json", table);
    // Screen nodes at their size times the scales above them; the instance's scale replaces the
    // prefab's own.
    assets.scene("ui", R"({"roots": [{"name": "UI Root", "children": [
        {"name": "a", "scale": 1.5, "children": [{"name": "c", "sprite": {"id": "carrot", "size": [40, 30]}}]},
        {"name": "b", "sprite": {"id": "corn", "size": [200, 200]}},
        {"name": "p", "prefab": "coinBox", "scale": 2},
        {"name": "m", "sprite": {"id": "milk", "size": [10, 10]}, "components": {"Shelf": {"shows": "milk"}}},
        {"name": "f", "sprite": {"id": "fish", "size": [10, 10]}, "components": {"Shelf": {"shows": "fish"}}},
        {"name": "l", "sprite": {"id": "lemon", "size": [60, 60]}}]}]})");
    assets.prefab("coinBox", R"({"name": "coinBox", "scale": 3, "sprite": {"id": "coin", "size": [10, 12]}})");
    // World nodes through the camera: 1280 / (2 * 320) = 2 pixels per unit.
    assets.scene("world", R"({"camera": {"orthoSize": 320}, "roots": [{"name": "World", "children": [
        {"name": "w", "sprite": {"id": "carrot", "size": [50, 50]}}]}]})");
    SpriteSizes sizes(assets.dir(), nlohmann::json::parse(table));
    struct Case {
        const char* id;
        float largest;
        int imagePx;
    };
    const Case cases[] = {
        {"carrot", 100.f, 200},  // world 50 x 2 beats screen 40 x 1.5
        {"corn", 200.f, 256},    // 400 clamped
        {"coin", 24.f, 48},      // 12 x the instance's 2, not the prefab's 3
        {"milk", 10.f, 256},     // also named in component data: drawn at sizes code chooses
        {"egg", 0.f, 256},       // placed by no scene
        {"bacon", 0.f, 60},      // placed by code only: its "drawn" hint says the size
        {"fish", 10.f, 80},      // also named in component data: the hint, not the unknown 256
        {"lemon", 60.f, 120},    // a scene draws it larger than its hint: the scene wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_FLOAT_EQ(sizes.largest(c.id), c.largest);
        EXPECT_EQ(sizes.imagePx(c.id), c.imagePx);
    }
    EXPECT_TRUE(sizes.dynamic("milk"));
    EXPECT_FALSE(sizes.dynamic("carrot"));
}

// Every image lands inside its page, apart from every other by the gap, pages no taller than
// they are wide, in rows; sizes come back in the order given.
TEST(AtlasShelfPacker, ImagesStayInsideTheirPageWithoutOverlap) {
    struct Case {
        const char* name;
        int page, gap;
        std::vector<std::pair<int, int>> sizes;
    };
    std::vector<std::pair<int, int>> mixed;
    for (int i = 0; i < 60; ++i) mixed.emplace_back(20 + i * 37 % 237, 20 + i * 53 % 237);
    const Case cases[] = {
        {"one", 256, 0, {{100, 80}}},
        {"exactly a page", 256, 0, {{256, 256}, {256, 256}}},
        {"a row that just fits", 300, 2, {{98, 50}, {98, 60}, {100, 40}, {10, 10}}},
        {"mixed, with a gap", 512, 2, mixed},
        {"mixed, no gap", 1024, 0, mixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShelfPacker packer(c.page, c.gap);
        std::vector<ShelfPacker::Place> at = packer.pack(c.sizes);
        ASSERT_EQ(at.size(), c.sizes.size());
        const std::vector<int>& heights = packer.pageHeights();
        long area = 0, pageArea = 0;
        for (size_t i = 0; i < at.size(); ++i) {
            auto [w, h] = c.sizes[i];
            area += long(w) * h;
            ASSERT_GE(at[i].page, 0);
            ASSERT_LT(size_t(at[i].page), heights.size());
            EXPECT_GE(at[i].x, 0);
            EXPECT_GE(at[i].y, 0);
            EXPECT_LE(at[i].x + w, c.page) << i;
            EXPECT_LE(at[i].y + h, heights[size_t(at[i].page)]) << i;
            for (size_t j = 0; j < i; ++j) {
                if (at[j].page != at[i].page) continue;
                auto [w2, h2] = c.sizes[j];
                bool apart = at[i].x + w + c.gap <= at[j].x || at[j].x + w2 + c.gap <= at[i].x ||
                             at[i].y + h + c.gap <= at[j].y || at[j].y + h2 + c.gap <= at[i].y;
                EXPECT_TRUE(apart) << "images " << j << " and " << i << " overlap";
            }
        }
        for (int h : heights) {
            EXPECT_LE(h, c.page);
            pageArea += long(c.page) * h;
        }
        EXPECT_LE(area, pageArea);
    }
}

} // namespace

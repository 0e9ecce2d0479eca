#include <gtest/gtest.h>

#include <map>

#include "TempDir.h"
#include "TestAssets.h"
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
            {"name": "pic", "pos": [0, 0], "sprite": {"id": "carrot", "size": [48, 48]}}]}]})");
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
        draw(c.sprite, 48, c.art);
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

// An entry's tint and scale change the atlas picture as they change the font's.
TEST_F(ArtAtlasTest, EntryTintAndScaleApply) {
    Image drawn = draw("dim", 48, artDir.path);
    EXPECT_EQ(drawn.at(2, 2) & 0xffffff, 0u) << "half size: the box's corner stays clear";
    uint32_t full = cell.at(24, 24), half = drawn.at(24, 24);
    EXPECT_NEAR(int(half >> 16 & 255), int(full >> 16 & 255) * 128 / 255, 12);
    EXPECT_LT(int(half >> 8 & 255), 200);
}

} // namespace

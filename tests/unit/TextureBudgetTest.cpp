// The texture cache's byte budget: pictures let go for it are drawn again when needed, to the
// same pixels as a renderer that never let anything go.
#include <gtest/gtest.h>

#include <functional>

#include "TestAssets.h"
#include "engine/Engine.h"
#include "render/OffscreenCanvas.h"
#include "render/Renderer.h"

using namespace qm;

namespace {

class TextureBudgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets.scene("view", R"({"roots": [
          {"name": "World", "children": [
            {"name": "carrot", "pos": [100, 200], "sprite": {"id": "carrot", "size": [120, 120]}},
            {"name": "tile", "pos": [-200, -300], "sprite": {"shape": "round", "color": "#3366ff", "size": [140, 90]}},
            {"name": "sign", "pos": [0, -100], "label": {"text": "Farm", "size": 40, "color": "#ffff00", "outline": "#000000"}}
          ]},
          {"name": "UI Root", "children": [
            {"name": "bar", "pos": [0, 400], "sprite": {"shape": "rect", "color": "#00ff00", "size": [200, 100], "fill": 0.4, "fillMethod": "horizontal"}},
            {"name": "coins", "pos": [-150, 500], "label": {"text": "🪙 1250", "size": 32, "color": "#ffffff"}}
          ]}
        ]})");
        std::string err;
        ASSERT_TRUE(eng.loadAssets(&err)) << err;
        ASSERT_TRUE(eng.loadSceneNow("view"));
    }
    struct View {
        std::unique_ptr<OffscreenCanvas> canvas;
        std::unique_ptr<Renderer> renderer;
    };
    View view(size_t budget) {
        std::string err;
        View v;
        v.canvas = OffscreenCanvas::create(eng.screen.width, eng.screen.height, &err);
        EXPECT_TRUE(v.canvas) << err;
        if (!v.canvas) return v;
        v.renderer = std::make_unique<Renderer>(v.canvas->renderer(), assets.dir());
        v.renderer->setRetained(false);  // every frame painted whole
        v.renderer->setTextureBudget(budget);
        return v;
    }
    static std::vector<uint32_t> pixels(const View& v) {
        std::vector<uint32_t> out;
        for (int y = 0; y < v.canvas->height(); ++y)
            for (int x = 0; x < v.canvas->width(); ++x) out.push_back(v.canvas->pixel(x, y));
        return out;
    }
    TestAssets assets;
    Engine eng{assets.dir(), 1};
};

TEST_F(TextureBudgetTest, APictureDrawnAgainAfterItWasLetGoIsPixelIdentical) {
    View tight = view(1), roomy = view(size_t(256) << 20);
    ASSERT_TRUE(tight.renderer && roomy.renderer);
    // Each step changes what the frame needs; the tight budget lets go of whatever the frame
    // before used and this one does not, so coming back draws those pictures again.
    std::function<void()> steps[] = {
        [] {},
        [&] {
            eng.find("World/sign")->setText("Barn");
            eng.find("World/carrot")->setActive(false);
            eng.find("World/tile")->setActive(false);
        },
        [&] {
            eng.find("World/sign")->setText("Farm");
            eng.find("World/carrot")->setActive(true);
            eng.find("World/tile")->setActive(true);
        },
        [&] { eng.find("UI Root/bar")->setFill(0.8f); },
        [&] { eng.find("UI Root/bar")->setFill(0.4f); },
    };
    std::vector<uint32_t> first;
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i]();
        tight.renderer->draw(eng);
        roomy.renderer->draw(eng);
        auto got = pixels(tight);
        EXPECT_EQ(got, pixels(roomy)) << "step " << i;
        if (i == 0) first = got;
        if (i == 2 || i == 4) {
            EXPECT_EQ(got, first) << "step " << i << " is the first frame again";
        }
    }
    EXPECT_GT(tight.renderer->textureEvictions(), 0u);
    EXPECT_EQ(roomy.renderer->textureEvictions(), 0u);
    // A frame that needs more than the budget keeps its pictures until the next one.
    EXPECT_GT(tight.renderer->textureBytes(), 1u);
}

TEST_F(TextureBudgetTest, APictureThatGrewKeepsOnlyTheSizesStillDrawn) {
    // A prompt opening grows through many sizes; once it stands still only its last size (and
    // any size another node still shows) is held, as for a renderer that saw only the end.
    Node* tile = eng.find("World/tile");
    ASSERT_TRUE(tile);
    View grown = view(size_t(256) << 20);
    ASSERT_TRUE(grown.renderer);
    for (float s : {0.1f, 0.2f, 0.35f, 0.55f, 0.8f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}) {
        tile->transform.scale = {s, s, 1};
        grown.renderer->draw(eng);
    }
    View fresh = view(size_t(256) << 20);
    ASSERT_TRUE(fresh.renderer);
    fresh.renderer->draw(eng);
    EXPECT_EQ(grown.renderer->textureBytes(), fresh.renderer->textureBytes());
    EXPECT_EQ(pixels(grown), pixels(fresh));
}

} // namespace

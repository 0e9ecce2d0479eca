/*
 * Renders the desktop game off screen and reads single pixels to check that the host's banner and
 * interstitial appear over the game. The fixture starts a whole game in a temporary folder on a
 * manual clock, and the tests change the ad state on its DesktopHost directly. Each pixel read
 * draws the frame anew, so a host call shows without a tick. Pointer events are only queued, so
 * closing the interstitial needs a tick before its state is checked.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/DesktopPlatform.h"
#include "app/GameAds.h"
#include "app/TapInput.h"
#include "engine/Log.h"
#include "engine/HostAdsView.h"
#include "platform/desktop/DesktopHost.h"
#include "render/OffscreenCanvas.h"
#include "render/Renderer.h"

using namespace qm;

namespace {

// The desktop's host leaves its banner and interstitial to the front end: the renderer draws
// them over the game, and the interstitial takes the pointer until its close is pressed.
struct HostAdsDraw : ::testing::Test {
    void SetUp() override {
        Log::setQuiet(true);
        // mkdtemp writes the chosen name over the X characters, so the template must be a writable
        // array and not a literal.
        char tmpl[] = "/tmp/qm-hostads-XXXXXX";
        opt.dataDir = mkdtemp(tmpl);
        opt.assetDir = std::string(QM_SOURCE_DIR) + "/assets";
        opt.seed = 7;
        opt.scene = "home";
        opt.settingsFile = opt.dataDir + "/none.toml";
        std::string err;
        game = startDesktopGame(opt, clock, &err);
        ASSERT_TRUE(game) << err;
        host = dynamic_cast<DesktopHost*>(&game->host());
        ASSERT_NE(host, nullptr);
        for (int i = 0; i < 30; ++i) game->tick();
    }
    // Takes UI coordinates, with the origin at the centre and y growing upwards, and draws a full
    // frame into a fresh canvas.
    uint32_t pixelAt(float uiX, float uiY) {
        std::string err;
        auto canvas = OffscreenCanvas::create(game->engine().screen.width, game->engine().screen.height, &err);
        Renderer r(canvas->renderer(), opt.assetDir);
        r.draw(game->engine());
        Vec2 p = game->engine().screen.uiToScreen({uiX, uiY});
        return canvas->pixel(int(p.x), int(p.y));
    }
    void release(float uiX, float uiY) {
        Vec2 p = game->engine().screen.uiToScreen({uiX, uiY});
        game->engine().pushPointer({PointerPhase::Press, 0, p});
        game->engine().pushPointer({PointerPhase::Release, 0, p});
        game->tick();
    }
    void TearDown() override {
        game.reset();
        std::filesystem::remove_all(opt.dataDir);
    }
    GameOptions opt;
    ManualClock clock{*parseIsoTicks("2026-03-01T09:00:00")};
    std::unique_ptr<Game> game;
    DesktopHost* host = nullptr;
};

// One channel is enough as a brightness here: the checks only tell a light strip or a dark dim
// from the rest.
int grey(uint32_t p) { return int(p & 255); }

TEST_F(HostAdsDraw, TheBannerTakesItsStripAtTheBottomOrTop) {
    // The middle of the bottom strip, moved 40 units towards the screen edge; the top is its
    // mirror image.
    const float bottom = -(kRefHeight - HostAdsView::kBannerHeight) / 2 - 40, top = -bottom;
    const uint32_t before = pixelAt(-300, bottom);
    host->setAdLayout(0, 0);
    host->hideAds(false);
    EXPECT_NE(pixelAt(-300, bottom), before);
    EXPECT_GT(grey(pixelAt(-300, bottom)), 220);  // the banner's light strip
    host->setAdLayout(1, 0);
    EXPECT_GT(grey(pixelAt(-300, top)), 220);
    // With the banner moved to the top, the bottom must show the same game pixel as before any
    // banner.
    EXPECT_EQ(pixelAt(-300, bottom), before);
    host->hideAds(true);
    EXPECT_EQ(pixelAt(-300, bottom), before);
}

TEST_F(HostAdsDraw, TheInterstitialCoversTheGameUntilItsCloseIsPressed) {
    Node* info = game->engine().find("UI Root/HUD/achieveBt");
    ASSERT_NE(info, nullptr);
    host->loadInterstital(false);
    EXPECT_LT(grey(pixelAt(-340, 620)), 60);  // the dim over the whole game area
    std::string why;
    EXPECT_FALSE(tapNode(game->engine(), info, &why));
    EXPECT_NE(why.find("host's interstitial"), std::string::npos) << why;
    release(0, -300);  // beside the close: taken, nothing happens
    EXPECT_TRUE(host->interstitialShowing());
    release(HostAdsView::kCloseX, HostAdsView::kCloseY);
    EXPECT_FALSE(host->interstitialShowing());
    // The bots' and the driver's close takes the same path.
    EXPECT_FALSE(tapHostInterstitialClose(game->engine()));
    host->loadInterstital(true);
    EXPECT_TRUE(tapHostInterstitialClose(game->engine()));
    game->tick();
    EXPECT_FALSE(host->interstitialShowing());
}

} // namespace

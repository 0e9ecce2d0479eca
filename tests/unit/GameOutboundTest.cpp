#include <gtest/gtest.h>

#include <functional>

#include "ShellFixture.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "state/GameOutbound.h"

using namespace qm;

namespace {

// Until its owner installs it, each part of the door answers with a log line and nothing else.
TEST(GameOutboundTest, EveryStandInCallIsLoggedAndOffersNoVideo) {
    GameOutbound door;
    struct Case {
        std::function<void()> call;
        const char* line;
    } const cases[] = {
        {[&] { door.ads().requestInterstitial(); }, "interstitial requested"},
        {[&] { door.ads().requestRewardedVideo(AdsOutbound::kRewardDailyBonus); }, "rewarded video of kind 5"},
        {[&] { door.cloudSave().requestCloudSave(); }, "cloud save requested"},
        {[&] { door.gameServices().reportLeaderboardScore(120); }, "leaderboard score 120"},
        {[&] { door.gameServices().showLeaderboard(); }, "leaderboard shown"},
        {[&] { door.gameServices().reportPendingAchievements(); }, "achievement counts reported"},
        {[&] { door.gameServices().openAchievements(); }, "achievements opened"},
        {[&] { door.rating().openRatingPrompt(); }, "rating prompt requested"},
        {[&] { door.dailyBonus().checkDailyBonus(); }, "daily bonus check"},
        {[&] { door.farmTutorial().resetTutorial(true, true); }, "farm tutorial step done"},
    };
    for (auto& c : cases) {
        LogCapture log;
        c.call();
        EXPECT_TRUE(log.contains(std::string("outbound: ") + c.line)) << c.line;
        EXPECT_TRUE(log.contains("nothing answers it yet")) << c.line;
    }
    EXPECT_FALSE(door.ads().rewardedVideoAvailable());
}

struct CountingAds : AdsOutbound {
    int shown = 0, hidden = 0;
    void showBanners() override { ++shown; }
    void hideBanners() override { ++hidden; }
    bool rewardedVideoAvailable() const override { return true; }
};

TEST(GameOutboundTest, AnInstalledPartAnswersUntilItIsTakenOutAgain) {
    GameOutbound door;
    CountingAds ads;
    door.install(&ads);
    EXPECT_TRUE(door.ads().rewardedVideoAvailable());
    door.ads().showBanners();
    EXPECT_EQ(ads.shown, 1);
    door.install(static_cast<AdsOutbound*>(nullptr));
    EXPECT_FALSE(door.ads().rewardedVideoAvailable());
}

TEST(GameOutboundTest, AnEngineWithoutADoorGetsStandInsWithAWarning) {
    Engine eng(QM_SOURCE_DIR "/assets");
    LogCapture log;
    outbound(eng).cloudSave().requestCloudSave();
    EXPECT_TRUE(log.contains("no outbound door"));
    EXPECT_TRUE(log.contains("cloud save requested"));
}

// The game's own subsystems reach the same door through the engine: the boot and the farm's start
// hide the banners, the farm's settings panel shows them again.
class GameOutboundGameTest : public ShellFixture {
protected:
    void TearDown() override { eng.reset(); }
    CountingAds ads;
};

TEST_F(GameOutboundGameTest, TheBootAndTheFarmUseTheDoorTheGameProvides) {
    outward.install(&ads);
    openFarm();
    EXPECT_EQ(&outbound(*eng), &outward);
    EXPECT_EQ(ads.hidden, 3);  // the boot, then the hub and the map as the farm starts
    EXPECT_EQ(ads.shown, 0);
    run(4);
    tap("UI Root/HUD/SettingPrompt");
    EXPECT_EQ(ads.shown, 1);
}

} // namespace

/*
 * Plays rewarded video requests through the running game and checks which prompt the player sees.
 * Each test boots a scene, asks for a video and lets time run past the network's answer. The ad
 * engine's events open and close the loading and sorry prompts, and one AdLoading object must go
 * on receiving them across scene changes.
 */
#include "GameFixture.h"

#include "ads/AdEngine.h"
#include "ads/AdLoading.h"
#include "ads/LoadingAd.h"
#include "app/GameAds.h"

using namespace qm;

namespace {

// The run's ad engine with one rewarded network, 6, and the farm's waiting prompts.
struct AdLoadingTest : GameFixture {
    // Only network 6 is in the video list, so a single failure ends the walk.
    FixedAdConfig config{FixedAdConfig::Answers{"", "4#5", "1#4#6~1", "6"}};
    void SetUp() override {
        GameFixture::SetUp();
        adsOptions.config = &config;
    }
    void askVideo() { outward.ads().requestRewardedVideo(AdsOutbound::kRewardHomeCoins); }
};

TEST_F(AdLoadingTest, AFailingSingleNetworkEndsTheWaitWithTheSorryPrompt) {
    // Network modes are chosen before the boot, like the config in SetUp().
    adsOptions.modes[6] = HouseAdNetwork::Mode::Fail;
    bootInto("home");
    run(0.5);
    askVideo();
    run(Engine::kTick);
    EXPECT_TRUE(shown("AdLoading/LoadingPrompt"));
    EXPECT_TRUE(AdLoading::instance->loadingpromtenable);
    // Runs just past the answer, so the failure has been reported and the prompts have changed
    // places.
    run(HouseAdNetwork::kAnswerSeconds + 0.1);
    EXPECT_FALSE(shown("AdLoading/LoadingPrompt"));
    EXPECT_FALSE(AdLoading::instance->loadingpromtenable);
    EXPECT_TRUE(shown("AdLoading/SorryPrompt"));
    tap("AdLoading/SorryPrompt/prompt/SorryOk");
    run(1);
    EXPECT_FALSE(shown("AdLoading/SorryPrompt"));
}

TEST_F(AdLoadingTest, WithoutNetworkAccessTheSorryPromptComesAtOnce) {
    bootInto("home");
    run(0.5);
    game().ads().setOnline(false);
    askVideo();
    run(Engine::kTick);
    EXPECT_FALSE(shown("AdLoading/LoadingPrompt"));
    EXPECT_TRUE(shown("AdLoading/SorryPrompt"));
}

TEST_F(AdLoadingTest, ASlowVideoKeepsTheBarGoingUntilItLoads) {
    adsOptions.modes[6] = HouseAdNetwork::Mode::Slow;  // answers after 8 s: within the bar's 15
    bootInto("home");
    run(0.5);
    askVideo();
    run(HouseAdNetwork::kSlowSeconds - 0.5);
    EXPECT_TRUE(shown("AdLoading/LoadingPrompt"));
    // The bar fills over 15 seconds and 7.5 have passed (8 - 0.5), which gives 50%.
    EXPECT_EQ(text("AdLoading/LoadingPrompt/prompt/PERCENTAGE"), "50%");
    // Brings the time to 8.5 seconds, past the answer at 8.
    run(1);
    EXPECT_FALSE(shown("AdLoading/LoadingPrompt"));
    EXPECT_TRUE(shown("House Ads/network6/card"));
    EXPECT_FALSE(shown("AdLoading/SorryPrompt"));
}

TEST_F(AdLoadingTest, TheFirstInstanceStaysWhenItsSceneLoadsAgain) {
    bootInto("home");
    run(0.1);
    AdLoading* first = AdLoading::instance;
    Node* root = eng->find("AdLoading");
    ASSERT_NE(first, nullptr);
    eng->loadSceneNow("market_gameplayD");
    run(0.1);
    eng->loadSceneNow("home");
    run(0.1);
    // Loading "home" again brings a second AdLoading. The same pointers and a count of one show
    // that the newcomer was removed, not the object already in use.
    EXPECT_EQ(AdLoading::instance, first);
    EXPECT_EQ(eng->find("AdLoading"), root);
    int copies = 0;
    for (Node* r : eng->roots()) copies += r->name == "AdLoading";
    EXPECT_EQ(copies, 1);
    // A copy made at run time goes too.
    eng->instantiatePrefab("adLoading");
    run(0.1);
    copies = 0;
    for (Node* r : eng->roots()) copies += r->name == "AdLoading";
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(AdLoading::instance, first);
    // It still answers the engine.
    askVideo();
    run(Engine::kTick);
    EXPECT_TRUE(shown("AdLoading/LoadingPrompt"));
}

} // namespace

#include "GameFixture.h"

#include "ads/AdEngine.h"
#include "app/GameAds.h"
#include "platform/fake/ScriptedGameServices.h"

using namespace qm;

namespace {

struct GameAdsTest : GameFixture {
    std::vector<std::string> events;
    void watchEvents() {
        game().ads().adEngine().events().add([this](AdEvent e) { events.push_back(adEventName(e)); });
    }
};

TEST_F(GameAdsTest, TheBootMakesTheEngineWithItsHouseNetworksAndInstallsIt) {
    bootInto("home");
    AdEngine& ads = game().ads().adEngine();
    EXPECT_EQ(AdEngine::instance, &ads);
    EXPECT_EQ(&outward.ads(), static_cast<AdsOutbound*>(&ads));
    EXPECT_EQ(host.count("IntializeIntertital"), 1);
    run(0.1);  // the fixed lists come in on the first tick
    EXPECT_EQ(ads.bannerPriority(), (std::vector<int>{4, 5}));
    EXPECT_EQ(ads.fulladPriority(), (std::vector<int>{1, 4, 6}));
    EXPECT_EQ(ads.videoadPriority(), (std::vector<int>{1, 4, 6}));
    for (int id : GameAds::kHouseNetworks)
        EXPECT_NE(eng->find(std::string(GameAds::kRootName) + "/network" + std::to_string(id)), nullptr) << id;
    // The networks live for the run: a scene change keeps them.
    eng->loadSceneNow("market_Upgrade");
    EXPECT_NE(eng->find("House Ads/network4"), nullptr);
    // The game's end gives the door back its stand-in.
    eng.reset();
    EXPECT_TRUE(outward.standingIn(outward.ads()));
}

TEST_F(GameAdsTest, TheStartAsksTheSignInOnceAndTheEngineFollowsTheAnswer) {
    bootInto("home");
    auto& gs = dynamic_cast<ScriptedGameServices&>(game().services());
    run(0.2);
    AdEngine& ads = game().ads().adEngine();
    EXPECT_EQ(gs.signInRequests(), 1);  // the player declined, and is not asked again
    EXPECT_FALSE(ads.isLogin());
    gs.setSignInAnswer(true);
    ads.Login();
    EXPECT_EQ(gs.signInRequests(), 2);
    EXPECT_TRUE(ads.isLogin());
}

TEST_F(GameAdsTest, AnInstalledAdsPartIsKept) {
    AdsOutbound mine;
    outward.install(&mine);
    bootInto("home");
    EXPECT_EQ(&outward.ads(), &mine);
    eng.reset();
    EXPECT_EQ(&outward.ads(), &mine);
    outward.install(static_cast<AdsOutbound*>(nullptr));
}

TEST_F(GameAdsTest, WithoutNetworkAccessAVideoIsSorryAndNoHouseNetworkAnswers) {
    bootInto("home");
    run(1);
    watchEvents();
    game().ads().setOnline(false);
    outward.ads().requestRewardedVideo(AdsOutbound::kRewardHomeCoins);
    EXPECT_EQ(events, (std::vector<std::string>{"OnSorryPrompt"}));
    // An interstitial walks every network to its time-out and the wait ends.
    events.clear();
    outward.ads().requestInterstitial();
    run(HouseAdNetwork::kTimeoutSeconds * 3 + 1);
    EXPECT_EQ(events, (std::vector<std::string>{"OnInterLoadingAd", "OnInterAdLoaded"}));
    EXPECT_FALSE(shown("House Ads/network1/card"));
    // Back online, each network answers by its own mode.
    events.clear();
    game().ads().setOnline(true);
    ASSERT_TRUE(game().ads().setMode(1, HouseAdNetwork::Mode::Fail));
    EXPECT_FALSE(game().ads().setMode(5, HouseAdNetwork::Mode::Fail));  // the host's, not a house one
    outward.ads().requestInterstitial();
    run(2);
    EXPECT_FALSE(shown("House Ads/network1/card"));
    EXPECT_TRUE(shown("House Ads/network4/card"));
}

} // namespace

namespace {

TEST_F(GameAdsTest, AnInterstitialOffersItsCloseToTheBotsOnlyOnceItShowsOne) {
    bootInto("home");
    run(1);
    outward.ads().requestInterstitial();
    run(1);  // network 1 answers and shows its card
    ASSERT_TRUE(shown("House Ads/network1/card"));
    EXPECT_EQ(interstitialCloseButton(*eng), nullptr);  // not yet closable
    run(HouseAdNetwork::kCloseAfterSeconds);
    EXPECT_EQ(interstitialCloseButton(*eng), eng->find("House Ads/network1/card/close"));
    tap("House Ads/network1/card/close");
    EXPECT_FALSE(shown("House Ads/network1/card"));
    EXPECT_EQ(interstitialCloseButton(*eng), nullptr);
    // A video runs to its end: the bots leave it.
    outward.ads().requestRewardedVideo(AdsOutbound::kRewardHomeCoins);
    run(1);
    ASSERT_TRUE(shown("House Ads/network1/card"));
    EXPECT_EQ(interstitialCloseButton(*eng), nullptr);
}

} // namespace

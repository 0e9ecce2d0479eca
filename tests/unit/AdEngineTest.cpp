/*
 * Drives the ad engine with three scripted networks, a recording host and fixed answer strings,
 * then checks which network, host call or event each request ends in. A test first starts the
 * engine, which takes in the answers on a tick, then makes a request and plays the networks' part
 * by reporting loads, failures or watched videos. These reports go straight back into the engine,
 * so a walk along a priority list moves on inside the call that reports. Walks that depend on time
 * move only while the test ticks the engine.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ads/AdEngine.h"
#include "platform/fake/RecordingHost.h"

namespace qm {
namespace {

using Ids = std::vector<int>;
using Events = std::vector<std::string>;

// A network that answers only when the test says so, and keeps what it was asked.
class ScriptedNetwork : public AdNetwork {
public:
    explicit ScriptedNetwork(int id) : id_(id) {}
    int id() const override { return id_; }
    void setEvents(AdNetworkEvents* e) override { events_ = e; }
    void configure() override { ++configures; }
    bool ready() const override { return isReady; }
    void request(AdKind kind) override { requests.push_back(kind); }
    bool loaded(AdKind kind) const override { return kind == AdKind::Rewarded ? videoLoaded : interLoaded; }
    // Showing uses up the loaded ad, so a second show needs a new load. The call is recorded even
    // when nothing was loaded, which lets a test catch a show that should not happen.
    bool show(AdKind kind) override {
        shows.push_back(kind);
        (kind == AdKind::Rewarded ? videoLoaded : interLoaded) = false;
        return true;
    }
    void showBanner(bool top) override { banner = top ? "top" : "bottom"; }
    void hideBanners() override { banner.clear(); }
    bool bannerShown() const override { return !banner.empty(); }

    // The flag is set before the report because the engine may call show() from inside adLoaded.
    // Set afterwards, it would stay true although show() had already used up the ad.
    void load(AdKind kind) {
        (kind == AdKind::Rewarded ? videoLoaded : interLoaded) = true;
        events_->adLoaded(id_, kind);
    }
    void fail(AdKind kind) { events_->adFailed(id_, kind); }
    void earn() { events_->rewardEarned(id_); }
    // As in load(), the state changes first, so that ready() already says true when the engine
    // asks during the report.
    void becomeReady() {
        isReady = true;
        events_->networkReady(id_);
    }

    std::vector<AdKind> requests, shows;
    // Empty means no banner is up; otherwise it names the edge, "top" or "bottom".
    std::string banner;
    int configures = 0;
    bool isReady = true, videoLoaded = false, interLoaded = false;

private:
    int id_;
    // Null until setEvents() runs, so load(), fail(), earn() and becomeReady() may be called only
    // after the network has been added to an engine.
    AdNetworkEvents* events_ = nullptr;
};

struct AdEngineFixture : ::testing::Test {
    RecordingHost host;
    // These ids are the numbers used in the answer lists. 5 has no scripted network: in the banner
    // and interstitial lists it stands for the host itself.
    ScriptedNetwork startApp{1}, adColony{4}, audience{6};
    std::unique_ptr<FixedAdConfig> config;
    std::unique_ptr<AdEngine> ads;
    Events events;
    bool online = true;

    // The four answers are, in order, a test text, the banner list, the interstitial list with its
    // type after "~", and the video list. `blank` is the text the first answer is compared with.
    void startWith(FixedAdConfig::Answers answers, std::string blank = "") {
        config = std::make_unique<FixedAdConfig>(std::move(answers));
        AdEngine::Deps deps;
        deps.host = &host;
        deps.config = config.get();
        // Reads the fixture's flag on each call, so a test can go offline after the start.
        deps.online = [this] { return online; };
        deps.signIn = [] { return true; };
        deps.nativeBlankText = std::move(blank);
        ads = std::make_unique<AdEngine>(deps);
        for (ScriptedNetwork* n : {&startApp, &adColony, &audience}) ads->addNetwork(n);
        ads->events().add([this](AdEvent e) { events.push_back(adEventName(e)); });
        ads->start(AdIdentity{});
        // The answers arrive on a tick, not in start(). Without this one, requests would run
        // before any priority list is known.
        ads->tick(0);
    }
    // Ticks in steps of a sixtieth of a second. Callers add a little to the time they want to
    // pass, so that rounding in the float sum cannot leave a timer just short.
    void advance(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) ads->tick(1.0f / 60);
    }
};

TEST_F(AdEngineFixture, StartsWithTheThreeAnswersAndTheirSetups) {
    // 6 drops out of the banner list and 3 out of the interstitial list, which leaves 4, 5 and 6,
    // 1. The "~2" becomes the interstitial type, and the first id left in each list is the current
    // one.
    startWith({"", "6#4#5", "3#6#1~2", "4#6"});
    EXPECT_EQ(AdEngine::instance, ads.get());
    EXPECT_TRUE(ads->isLogin());
    EXPECT_EQ(ads->bannerPriority(), (Ids{4, 5}));
    EXPECT_EQ(ads->bannerId(), 4);
    EXPECT_EQ(ads->fulladPriority(), (Ids{6, 1}));
    EXPECT_EQ(ads->fulladType(), 2);
    EXPECT_EQ(ads->fullAdId(), 6);
    EXPECT_EQ(ads->videoadPriority(), (Ids{4, 6}));
    EXPECT_EQ(ads->rewardAdId(), 4);
    EXPECT_EQ(adColony.configures, 1);  // once, though three lists name it
    EXPECT_EQ(host.count("IntializeIntertital"), 1);
    EXPECT_EQ(host.last("hideAds")->text(), "hideAds(true)");
    EXPECT_TRUE(ads->isRewardBtn());
    ads.reset();
    EXPECT_EQ(AdEngine::instance, nullptr);
}

TEST_F(AdEngineFixture, EmptyOrFailedListsFallBackPerKind) {
    startWith({"", "", "x", ""});
    // With no usable list, banners and interstitials fall back on 5, the host, and videos on 1.
    EXPECT_EQ(ads->bannerId(), 5);
    EXPECT_EQ(ads->fullAdId(), 5);
    EXPECT_EQ(ads->rewardAdId(), 1);
    // The banner falls back on the host's.
    host.clear();
    ads->UnHideAds();
    EXPECT_EQ(host.callTexts(), (std::vector<std::string>{"setAdLayout(0,0)", "hideAds(false)"}));
    // An interstitial shows only a StartApp one already loaded.
    startApp.interLoaded = true;
    // The flag was set directly, without a report, so the engine has to find the loaded ad by
    // asking the network.
    ads->fullAd();
    EXPECT_EQ(startApp.shows, (std::vector<AdKind>{AdKind::Interstitial}));
    EXPECT_EQ(events, (Events{"OnInterLoadingAd"}));
    // A rewarded video loads a StartApp interstitial and shows a StartApp video only if loaded.
    ads->videoAd();
    EXPECT_EQ(startApp.requests, (std::vector<AdKind>{AdKind::Interstitial}));
    EXPECT_EQ(startApp.shows.size(), 1u);
}

TEST_F(AdEngineFixture, AFailingSingleVideoNetworkEndsWithTheSorryPrompt) {
    startWith({"", "", "", "4"});
    ads->requestRewardedVideo(AdsOutbound::kRewardHomeCoins);
    EXPECT_TRUE(ads->rewardedAd());
    adColony.fail(AdKind::Rewarded);
    // OnAdLoaded also comes when the last network fails: it marks the end of the wait, not a
    // success.
    EXPECT_EQ(events, (Events{"OnLoadingAd", "OnAdLoaded", "OnSorryPrompt"}));
    EXPECT_TRUE(adColony.shows.empty());
    // A late answer of the finished walk changes nothing.
    adColony.load(AdKind::Rewarded);
    EXPECT_EQ(events.size(), 3u);
    EXPECT_TRUE(adColony.shows.empty());
}

TEST_F(AdEngineFixture, AVideoWalksOnToTheNextNetworkAndPaysOnlyWhenWatched) {
    startWith({"", "", "", "6#1#4"});
    ads->videoAd();
    audience.fail(AdKind::Rewarded);
    startApp.fail(AdKind::Interstitial);  // not what the walk asked for
    // Only the failure of network 6 moved the walk, one step from 6 to 1. Had the interstitial
    // failure counted too, the current id would be 4.
    EXPECT_EQ(ads->rewardAdId(), 1);
    startApp.load(AdKind::Rewarded);
    EXPECT_EQ(events, (Events{"OnLoadingAd", "OnAdLoaded"}));
    EXPECT_EQ(startApp.shows, (std::vector<AdKind>{AdKind::Rewarded}));
    EXPECT_TRUE(adColony.requests.empty());
    EXPECT_FALSE(ads->startappReward());  // shown, not yet watched
    startApp.earn();
    startApp.earn();
    EXPECT_TRUE(ads->takeReward());
    EXPECT_FALSE(ads->takeReward());  // once
}

TEST_F(AdEngineFixture, WithoutNetworkAccessAVideoIsSorryAtOnce) {
    startWith({"", "", "", "4"});
    online = false;
    ads->videoAd();
    // No OnLoadingAd comes first, so there is no wait to end.
    EXPECT_EQ(events, (Events{"OnSorryPrompt"}));
    EXPECT_TRUE(adColony.requests.empty());
}

TEST_F(AdEngineFixture, InterstitialsWalkToTheHostAndFlipItsFlag) {
    startWith({"", "", "6#4#5~1", ""});
    // Both networks fail in each round, so the walk reaches 5, the host. The flag passed to it
    // starts false and is true the next time, which shows that it lives in the engine from one
    // walk to the next.
    for (bool alternate : {false, true}) {
        host.clear();
        ads->fullAd();
        audience.fail(AdKind::Interstitial);
        adColony.fail(AdKind::Interstitial);
        EXPECT_EQ(host.callTexts(), (std::vector<std::string>{std::string("loadInterstital(") +
                                                               (alternate ? "true" : "false") + ")"}));
    }
    EXPECT_EQ(events, (Events{"OnInterLoadingAd", "OnInterLoadingAd"}));
    // A network that loads is shown, after the wait is over.
    ads->fullAd();
    audience.load(AdKind::Interstitial);
    EXPECT_EQ(events.back(), "OnInterAdLoaded");
    EXPECT_EQ(audience.shows, (std::vector<AdKind>{AdKind::Interstitial}));
}

TEST_F(AdEngineFixture, TheLastInterstitialFailureEndsTheWait) {
    startWith({"", "", "6~1", ""});
    ads->fullAd();
    audience.fail(AdKind::Interstitial);
    // The list has no host at its end, so nothing is shown, yet the wait still has to be closed.
    EXPECT_EQ(events, (Events{"OnInterLoadingAd", "OnInterAdLoaded"}));
}

TEST_F(AdEngineFixture, VideoAsInterstitialKeepsWalkingAfterTheFirstNetworkShows) {
    // Type 2 plays videos as interstitials and walks the video list, 6 then 4; the "1" before the
    // "~" is not asked.
    startWith({"", "", "1~2", "6#4"});
    ads->fullAd();
    EXPECT_FALSE(ads->rewardedAd());
    audience.load(AdKind::Rewarded);
    EXPECT_EQ(audience.shows, (std::vector<AdKind>{AdKind::Rewarded}));
    EXPECT_TRUE(adColony.requests.empty());
    // Showing cleared network 6's loaded flag, so the timed check finds no video there and asks
    // network 4.
    advance(AdEngine::kVideoCheckSeconds + 0.1f);
    EXPECT_EQ(adColony.requests, (std::vector<AdKind>{AdKind::Rewarded}));
    advance(AdEngine::kVideoCheckSeconds + 0.1f);  // nothing loaded at the last check
    EXPECT_EQ(events, (Events{"OnInterLoadingAd", "OnLoadingAd", "OnAdLoaded", "OnAdLoaded"}));
    // Shown as an interstitial: nothing earned.
    audience.earn();
    EXPECT_FALSE(ads->startappReward());
}

TEST_F(AdEngineFixture, VideoAsInterstitialShowsAVideoLoadedByItsCheck) {
    startWith({"", "", "1~2", "6#4"});
    ads->fullAd();
    audience.videoLoaded = true;  // loaded without a report
    advance(AdEngine::kVideoCheckSeconds + 0.1f);
    EXPECT_EQ(audience.shows, (std::vector<AdKind>{AdKind::Rewarded}));
    // Two more check periods pass to prove that the walk ended with the show, unlike after a
    // reported load.
    advance(2 * AdEngine::kVideoCheckSeconds);
    EXPECT_TRUE(adColony.requests.empty());
}

TEST_F(AdEngineFixture, AnInterstitialTypeOtherThanOneOrTwoShowsNothing) {
    startWith({"", "", "6~3", ""});
    ads->fullAd();
    EXPECT_TRUE(audience.requests.empty());
    EXPECT_EQ(events, (Events{"OnInterLoadingAd"}));
}

TEST_F(AdEngineFixture, ABannerWaitsForItsNetworkAndHidesEverywhere) {
    // Must be set before the start, as the fixture's networks are ready by default.
    adColony.isReady = false;
    startWith({"", "4", "", ""});
    ads->UnHideAds_2(true);
    EXPECT_EQ(adColony.banner, "");
    adColony.becomeReady();
    EXPECT_EQ(adColony.banner, "top");
    ads->HideAds();
    EXPECT_EQ(adColony.banner, "");
    EXPECT_FALSE(ads->isBanner());
    EXPECT_EQ(host.last("hideAds")->text(), "hideAds(true)");
    ads->showBanner();  // not wanted any more
    EXPECT_EQ(adColony.banner, "");
}

TEST_F(AdEngineFixture, TheHostBannerStaysOffWhenTheTestTextSaysSo) {
    // The first answer equals the configured blank text, which keeps the host's banner off
    // although the list names 5.
    startWith({"blank", "5", "", ""}, "blank");
    EXPECT_TRUE(ads->nativeAdBlank());
    host.clear();
    ads->UnHideAds();
    EXPECT_EQ(host.count("setAdLayout"), 0);
    EXPECT_EQ(host.count("hideAds"), 0);
}

TEST_F(AdEngineFixture, ABannerAskedForBeforeTheAnswerMovesToItsNetwork) {
    // Built by hand because startWith() ticks at once, and this test needs the time between
    // start() and the first tick.
    FixedAdConfig late({"", "4", "", ""});
    AdEngine::Deps deps;
    deps.host = &host;
    deps.config = &late;
    ads = std::make_unique<AdEngine>(deps);
    ads->addNetwork(&adColony);
    ads->start(AdIdentity{});
    EXPECT_FALSE(ads->isLogin());  // no game service: not signed in
    ads->UnHideAds();
    EXPECT_EQ(host.last("hideAds")->text(), "hideAds(false)");  // the host's until the answer
    ads->tick(0);
    EXPECT_EQ(host.last("hideAds")->text(), "hideAds(true)");
    EXPECT_EQ(adColony.banner, "bottom");
}

} // namespace
} // namespace qm

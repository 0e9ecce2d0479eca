/*
 * Drives the house ad network inside a real engine and checks what it reports and what it puts on
 * screen. A request is answered some ticks later through the events object, and only a loaded ad
 * can be shown. The tests let time pass by ticking the engine, then look at the recorded reports
 * and at the card and banner nodes. The reward, the delayed close button and the banner's place
 * each have their own test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ads/HouseAdNetwork.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace qm {
namespace {

using Mode = HouseAdNetwork::Mode;

// Keeps the reports as text in the order they arrive, without the network number, so a test can
// compare a whole sequence at once.
struct Reports : AdNetworkEvents {
    std::vector<std::string> seen;
    void adLoaded(int, AdKind k) override { seen.push_back(std::string("loaded ") + adKindName(k)); }
    void adFailed(int, AdKind k) override { seen.push_back(std::string("failed ") + adKindName(k)); }
    void rewardEarned(int) override { seen.push_back("reward"); }
    void networkReady(int) override { seen.push_back("ready"); }
};

struct HouseAdFixture : ::testing::Test {
    void SetUp() override {
        Log::setQuiet(true);
        eng = std::make_unique<Engine>(QM_SOURCE_DIR "/assets");
        std::string err;
        ASSERT_TRUE(eng->loadAssets(&err)) << err;
        // The engine holds the component, so this plain pointer is good only as long as eng lives.
        net = eng->addComponent<HouseAdNetwork>(eng->createNode("Ads"));
        net->setup(4, Mode::Load);
        net->setEvents(&reports);
    }
    void run(double seconds) {
        // Counts 60 ticks to a second. Adding 0.5 rounds to the nearest tick, so a product just
        // under 18 still gives 18 ticks and not 17.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) eng->tick();
    }
    Node* card() { return eng->find("Ads/card"); }
    std::unique_ptr<Engine> eng;
    HouseAdNetwork* net = nullptr;
    Reports reports;
};

// Each answer is bracketed by two times: slow is still silent at 7.5 s and has loaded by 8.2 s.
// The mode off is not silent for good but reports a failure by 10.2 s, so a caller always hears
// back.
TEST_F(HouseAdFixture, EachModeAnswersInItsTime) {
    struct Case {
        const char* mode;
        double quiet, answered;  // no answer after `quiet` seconds, the answer after `answered`
        const char* report;
    };
    const Case cases[] = {
        {"load", 0.3, 0.6, "loaded rewarded video"},
        {"fail", 0.3, 0.6, "failed rewarded video"},
        {"slow", 7.5, 8.2, "loaded rewarded video"},
        {"off", 9.5, 10.2, "failed rewarded video"},
    };
    for (const Case& c : cases) {
        Mode m;
        ASSERT_TRUE(HouseAdNetwork::parseMode(c.mode, &m));
        net->setMode(m);
        reports.seen.clear();
        net->request(AdKind::Rewarded);
        run(c.quiet);
        EXPECT_TRUE(reports.seen.empty()) << c.mode;
        run(c.answered - c.quiet);
        EXPECT_EQ(reports.seen, (std::vector<std::string>{c.report})) << c.mode;
    }
    Mode m;
    EXPECT_FALSE(HouseAdNetwork::parseMode("loud", &m));
}

// The first round closes the card one second before the end, and the last report is still the
// load. The second round runs one second past the end: the card goes away by itself and the reward
// is reported.
TEST_F(HouseAdFixture, AVideoEarnsOnlyWhenWatchedToItsEnd) {
    for (bool closeEarly : {true, false}) {
        reports.seen.clear();
        // In the second round this also shows that a video is used up once shown and must be
        // requested again.
        EXPECT_FALSE(net->show(AdKind::Rewarded));  // nothing loaded
        net->request(AdKind::Rewarded);
        run(1);
        ASSERT_TRUE(net->show(AdKind::Rewarded));
        EXPECT_TRUE(card()->activeInHierarchy());
        run(HouseAdNetwork::kVideoSeconds - 1);
        if (closeEarly) net->callOp("closeAd");
        run(2);
        EXPECT_FALSE(card()->activeInHierarchy());
        EXPECT_EQ(reports.seen.back(), closeEarly ? "loaded rewarded video" : "reward");
    }
}

TEST_F(HouseAdFixture, TheInterstitialCardOffersItsCloseAfterAWait) {
    net->request(AdKind::Interstitial);
    run(1);
    ASSERT_TRUE(net->show(AdKind::Interstitial));
    // Looks half a second before and half a second after the close is due, so the button can be
    // neither early nor much too late.
    run(HouseAdNetwork::kCloseAfterSeconds - 0.5);
    EXPECT_FALSE(eng->find("Ads/card/close")->activeSelf());
    run(1);
    EXPECT_TRUE(eng->find("Ads/card/close")->activeSelf());
    net->callOp("closeAd");
    EXPECT_FALSE(card()->activeInHierarchy());
    // Closing an interstitial adds no report, and above all no reward.
    EXPECT_EQ(reports.seen, (std::vector<std::string>{"loaded interstitial"}));
}

TEST_F(HouseAdFixture, TheBannerSitsInTheStripAskedFor) {
    net->configure();
    run(1);
    EXPECT_TRUE(net->ready());
    net->showBanner(false);
    Node* strip = eng->find("Ads/banner");
    ASSERT_TRUE(strip);
    // The origin is at the screen's centre, so a negative y is the bottom strip and a positive one
    // the top. The same node moves between them.
    EXPECT_LT(strip->transform.pos.y, -500);
    net->showBanner(true);
    EXPECT_GT(strip->transform.pos.y, 500);
    net->hideBanners();
    EXPECT_FALSE(strip->activeSelf());
}

} // namespace
} // namespace qm

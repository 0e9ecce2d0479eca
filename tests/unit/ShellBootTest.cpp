/*
 * Plays the start of the game in simulated time: the splash, the privacy question, the loading bar
 * and the arrival in the scene "home". The boot tests use the fixture's complete game and look at
 * the shown panels and the scene name, while the bar tests run the filling sequence alone on a
 * bare engine. Time passes through run() and tick(), so the moments can be checked closely.
 */
#include <algorithm>
#include <set>

#include "ShellFixture.h"
#include "engine/Sequence.h"
#include "shell/LoadingBar.h"
#include "shell/dovrel_engine.h"
#include "state/AlStateKey.h"

using namespace qm;

namespace {

class ShellBootTest : public ShellFixture {};

TEST_F(ShellBootTest, FirstStartAsksForPrivacyAfterTwoSecondsAndWaitsForAccept) {
    boot();
    // This and the next run lie just before and just after the 2 s of the splash.
    run(1.95);
    EXPECT_FALSE(shown("UI Root/privacypolicyPrompt"));
    EXPECT_EQ(host.count("hideSplashView"), 0);
    run(0.1);
    EXPECT_TRUE(shown("UI Root/privacypolicyPrompt"));
    EXPECT_FALSE(shown("UI Root/loadingScreen"));
    EXPECT_EQ(host.count("hideSplashView"), 1);
    EXPECT_TRUE(shown("Engine/SoundController/titleSound"));
    EXPECT_EQ(count("titleSound"), 1);

    run(20);  // nothing happens until the player accepts
    EXPECT_EQ(eng->sceneName(), "start");
    EXPECT_FALSE(store.hasKey("privacyPolicy"));

    tap("UI Root/privacypolicyPrompt/prompt/privacyAccept");
    EXPECT_EQ(store.getText("privacyPolicy"), "true");
    EXPECT_FALSE(shown("UI Root/privacypolicyPrompt"));
    EXPECT_TRUE(shown("UI Root/loadingScreen"));
    // The bar needs 3.5 s from empty: 3.3 s is still too early, and 0.3 s more is enough.
    run(3.3);
    EXPECT_EQ(eng->sceneName(), "start");
    run(0.3);
    EXPECT_EQ(eng->sceneName(), "home");
}

TEST_F(ShellBootTest, LaterStartLoadsWithoutThePrivacyPanel) {
    store.setText("privacyPolicy", "true");
    boot();
    bool privacySeen = false;
    // The cap on the steps ends the loop if "home" never opens; the checks below then fail.
    for (int i = 0; i < 8 * 60 && eng->sceneName() == "start"; ++i) {
        run(Engine::kTick);
        privacySeen |= shown("UI Root/privacypolicyPrompt");
        // Kept a little under 2 s, so the step on which the splash ends is not judged.
        if (eng->realTime() < 1.99) {
            EXPECT_FALSE(shown("UI Root/loadingScreen"));
        }
    }
    EXPECT_FALSE(privacySeen);
    EXPECT_EQ(eng->sceneName(), "home");
    // 2 s of splash, then 34 additions and the step that finds the bar full.
    EXPECT_NEAR(eng->realTime(), 2.0 + 3.5, 0.05);
    EXPECT_EQ(host.count("hideSplashView"), 1);
}

TEST_F(ShellBootTest, TheEngineObjectSurvivesIntoTheFarmAndAcceptsHostMessages) {
    store.setText("privacyPolicy", "true");
    boot();
    Node* before = eng->find("Engine");
    run(6);
    ASSERT_EQ(eng->sceneName(), "home");
    // The same pointer as before the scene change: the object was carried over, not built again.
    EXPECT_EQ(eng->find("Engine"), before);
    EXPECT_NE(eng->find("Engine/SoundController/BG"), nullptr);
    // From here on the name boot means this component and hides the fixture's boot().
    auto* boot = dovrel_engine::find(*eng);
    ASSERT_NE(boot, nullptr);
    // The boot marks the run's first arrival; the farm's start has taken it.
    EXPECT_FALSE(boot->FirstTimeEnter);
    for (const char* msg : {"onGoogleConnected", "onSaved", "onLoadGame", "loadDataFromServer", "onAchievementLoaded"})
        EXPECT_TRUE(boot->callOp(msg)) << msg;
    run(1);
    EXPECT_EQ(eng->sceneName(), "home");
}

TEST_F(ShellBootTest, ReopeningTheStartSceneDropsThePanelsOfTheOldOne) {
    // The old start scene's panels are freed by the reload; the splash must not reach them
    // (under AddressSanitizer this was a use after free).
    boot();
    // Well inside the 2 s of the splash, so its wait is still pending when the scene is opened
    // again.
    run(0.5);
    auto* boot = dovrel_engine::find(*eng);
    ASSERT_NE(boot, nullptr);
    ASSERT_NE(boot->loadingScreen, nullptr);
    ASSERT_TRUE(eng->loadSceneNow("start"));
    run(Engine::kTick);
    EXPECT_EQ(boot->loadingScreen, nullptr);
    EXPECT_EQ(boot->privacypolicyPrompt, nullptr);
    EXPECT_EQ(boot->barFill, nullptr);
    run(6);  // past the splash's wait and what it would have shown
    EXPECT_EQ(eng->sceneName(), "start");
}

TEST_F(ShellBootTest, TheTipIsAlwaysOneOfTheTen) {
    std::set<std::string> tips(AlStateKey::loadingTips.begin(), AlStateKey::loadingTips.end());
    std::set<std::string> seen;
    // Fixed seeds make the draws repeatable, so the number of different tips does not vary between
    // runs of the test.
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        boot(seed);
        std::string tip = text("UI Root/loadingScreen/text");
        EXPECT_TRUE(tips.count(tip)) << "seed " << seed << ": " << tip;
        seen.insert(tip);
    }
    EXPECT_GE(seen.size(), 5u);  // drawn at random, not always the same one
}

// A host of loading bars: counts the additions and when the completion runs.
struct BarProbe : Component {};

class LoadingBarTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // Replaces the fixture's engine by one without loaded assets; the nodes and the probe
        // below are all it needs.
        eng = std::make_unique<Engine>(QM_SOURCE_DIR "/assets");
        eng->registry().add<BarProbe>("BarProbe");
        owner = eng->createNode("owner");
        probe = eng->addComponent<BarProbe>(owner);
        bar = eng->createNode("barFill", owner);
        // The sprite is optional and must exist before its fill can be set or read.
        bar->sprite.emplace();
    }
    Node* owner = nullptr;
    Node* bar = nullptr;
    BarProbe* probe = nullptr;
};

// The additions come 0.1 s apart, and one more wait finds the bar full, so the time is (additions
// + 1) * 0.1: 34 give 3.5 s and 17 give 1.8 s. A bar that is full or beyond gets no addition but
// still completes after 0.1 s.
TEST_F(LoadingBarTest, FillsByStepsAndThenCompletes) {
    struct Case {
        float from;
        int additions;
        double doneAt;  // seconds
    } cases[] = {{0.f, 34, 3.5}, {0.5f, 17, 1.8}, {0.99f, 1, 0.2}, {1.f, 0, 0.1}, {1.5f, 0, 0.1}};
    for (auto& c : cases) {
        bar->setFill(c.from);
        int additions = 0;
        // A negative time means that the completion has not run yet, which keeps the loop below
        // going.
        double doneAt = -1;
        double t0 = eng->gameTime();
        probe->startSequence("bar", runLoadingBar(bar, [&] { doneAt = eng->gameTime() - t0; }));
        float last = bar->sprite->fill;
        for (int i = 0; i < 600 && doneAt < 0; ++i) {
            eng->tick();
            if (bar->sprite->fill != last) {
                // A change must be exactly one step, so two additions within a tick would be
                // noticed.
                EXPECT_NEAR(bar->sprite->fill - last, kLoadingBarStep, 1e-5);
                ++additions;
                last = bar->sprite->fill;
            }
        }
        EXPECT_EQ(additions, c.additions) << "from " << c.from;
        EXPECT_NEAR(doneAt, c.doneAt, 0.02) << "from " << c.from;
        EXPECT_GE(bar->sprite->fill, 1.f);
    }
}

// The waits follow game time, so 600 ticks at speed 0 neither fill the bar nor complete it. Once
// the speed is back the same sequence goes on without a new start.
TEST_F(LoadingBarTest, StopsWithGameSpeedZero) {
    bar->setFill(0);
    bool done = false;
    probe->startSequence("bar", runLoadingBar(bar, [&] { done = true; }));
    eng->timeScale = 0;
    for (int i = 0; i < 600; ++i) eng->tick();
    EXPECT_FALSE(done);
    EXPECT_EQ(bar->sprite->fill, 0.f);
    eng->timeScale = 1;
    for (int i = 0; i < 220; ++i) eng->tick();
    EXPECT_TRUE(done);
}

TEST_F(LoadingBarTest, AMissingBarIsLoggedAndCompletesAtOnce) {
    LogCapture log;
    bool done = false;
    probe->startSequence("bar", runLoadingBar(nullptr, [&] { done = true; }));
    // Checked without a tick in between: with no bar the completion runs within startSequence.
    EXPECT_TRUE(done);
    EXPECT_TRUE(log.contains("loading bar missing"));
}

TEST_F(ShellBootTest, MissingPanelsAreLoggedAndStillLoadTheFarm) {
    eng = std::make_unique<Engine>(QM_SOURCE_DIR "/assets");
    std::string err;
    ASSERT_TRUE(eng->loadAssets(&err));
    registerStateComponents(eng->registry());
    registerShellComponents(eng->registry());
    eng->provide<KeyValueStore>(&store);
    eng->provide<WallClock>(&clock);
    // Set up before the nodes are made, so messages from the components' start are caught as well.
    LogCapture log;
    // A boot object alone: no panels, no host, no audio.
    Node* root = eng->createNode("Engine");
    eng->addComponent(root, "AlStateKey");
    eng->addComponent(root, "dovrel_engine", {{"loadingScreen", nullptr}, {"privacypolicyPrompt", nullptr},
                                              {"barFill", nullptr}});
    // Enough for the 2 s of splash; with no bar to fill, the loading completes at once and needs
    // none of its usual 3.5 s.
    for (int i = 0; i < 3 * 60; ++i) eng->tick();
    EXPECT_TRUE(log.contains("no host activity"));
    EXPECT_TRUE(log.contains("no privacy panel"));
    EXPECT_TRUE(log.contains("loading bar missing"));
    EXPECT_EQ(eng->sceneName(), "home");
}

} // namespace

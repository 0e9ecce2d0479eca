/*
 * Plays market levels on the engine in simulated time and compares labels, panels, stored values
 * and level flags with what each kind of level should show. A test usually opens a level, gets it
 * into play, advances time and then reads the scene by node path. Losses come from letting the
 * clock or the customers run out, while wins are forced by writing the earnings and calling
 * checkForLevelOver(). Requests that leave the game, such as scores, adverts, cloud saves and
 * rating prompts, land in one recorder shared through the fixture. Stored keys have to be set
 * before the level opens or before the win that reads them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "MarketFixture.h"
#include "market/CustomerGeneration.h"
#include "state/GameOutbound.h"
#include "market/Market_DataHandler.h"
#include "market/cartHandling.h"
#include "market/customerHandler.h"
#include "progression/LevelProgress.h"
#include "shell/ClockText.h"

using namespace qm;

TEST(MarketClock, MinutesAndSeconds) {
    struct Case {
        int seconds;
        // Both fields are padded to two digits, so 265 seconds is 4 * 60 + 25 and reads "04:25". A
        // negative count is held at "00:00".
        const char* text;
    } cases[] = {{65, "01:05"}, {54, "00:54"}, {0, "00:00"}, {9, "00:09"}, {10, "00:10"}, {119, "01:59"}, {265, "04:25"}, {600, "10:00"}, {-3, "00:00"}};
    for (auto& c : cases) EXPECT_EQ(clockText(c.seconds), c.text) << c.seconds;
}

TEST(MarketItems, NumberFromAStoreItemOrItsParts) {
    Node item("item12"), plus("plus"), other("UIGrid");
    EXPECT_EQ(market_GameplayHandling::itemNumberOf(&item), 12);
    EXPECT_EQ(market_GameplayHandling::itemNumberOf(&other), 0);
    // A number past the range gives 0, the same answer as a name that is no item at all, so
    // callers can treat 0 as "no item".
    Node bad("item16");
    EXPECT_EQ(market_GameplayHandling::itemNumberOf(&bad), 0);
}

namespace {
// Records what the level asks of the parts of the game that answer later.
struct RecordingOutbound : AdsOutbound, CloudSaveOutbound, GameServicesOutbound, RatingOutbound {
    // Requests are kept in the order they arrive. The win test compares the whole list, so an
    // extra, missing or reordered request fails it.
    std::vector<std::string> calls;
    // Read afresh on each availability query, so a test can make a video turn up while a panel is
    // already open.
    bool video = false;
    void reportLeaderboardScore(int score) override { calls.push_back("leaderboard " + std::to_string(score)); }
    void requestInterstitial() override { calls.push_back("interstitial"); }
    void requestCloudSave() override { calls.push_back("cloud save"); }
    void openRatingPrompt() override { calls.push_back("rating"); }
    bool rewardedVideoAvailable() const override { return video; }
    void requestRewardedVideo(int kind) override { calls.push_back("video " + std::to_string(kind)); }
};
} // namespace

class MarketLevel : public MarketFixture {
protected:
    void SetUp() override {
        MarketFixture::SetUp();
        returningPlayer();
        // The recorder has four interface bases. Each cast picks one of them, so the same object
        // is installed once per interface and all the requests end up in one list.
        outward.install(static_cast<AdsOutbound*>(&outbound));
        outward.install(static_cast<CloudSaveOutbound*>(&outbound));
        outward.install(static_cast<GameServicesOutbound*>(&outbound));
        outward.install(static_cast<RatingOutbound*>(&outbound));
    }
    // outbound belongs to this derived class and would be destroyed before the inherited eng.
    // Without the reset, the engine would for a moment outlive the objects it was given.
    void TearDown() override { eng.reset(); }  // the game goes before the recording parts
    Market_DataHandler* data() { return eng->find("GamePlay")->get<Market_DataHandler>(); }
    // Customers seen in the market so far.
    std::set<const Node*> customersSeen;
    // Advances one tick at a time and looks at the customers after each, so one who comes and goes
    // between two checks of a test is still counted. Rounding the quotient keeps a tick that
    // floating-point division would leave just short of a whole number. The collected pointers
    // serve as identities and are not dereferenced.
    void watchCustomers(double seconds) {
        for (long i = 0; i < std::lround(seconds / Engine::kTick); ++i) {
            run(Engine::kTick);
            for (auto& c : eng->find("Customers")->children()) customersSeen.insert(c.get());
        }
    }
    RecordingOutbound outbound;
};

TEST_F(MarketLevel, LabelsAndTheClockAtTheStartByType) {
    struct Case {
        int level;
        bool clock, customers;
        const char* time;
        const char* earnings;
    } cases[] = {{2, true, true, "00:54", "0"}, {4, true, false, "01:10", "0/70"}, {5, false, true, "00:00", "0/80"},
                 {7, true, true, "01:34", "0/120"}};
    // Level 4 has 70 seconds and a coin target, hence "01:10" and "0/70" with no customer count.
    // Level 5 has no clock, and its hidden label still reads "00:00". Level 7 shows both, with 94
    // seconds as "01:34".
    for (auto& k : cases) {
        open(k.level);
        run(0.1);
        EXPECT_EQ(shown("UI Root/timerObj"), k.clock) << k.level;
        EXPECT_EQ(shown("UI Root/remainingCustomer"), k.customers) << k.level;
        EXPECT_EQ(text("UI Root/timerObj/remainingTime"), k.time) << k.level;
        EXPECT_EQ(text("UI Root/currentEarning_lbl"), k.earnings) << k.level;
        // A tenth of a second in, the floor is still held and the counters ignore taps. Both flags
        // turn round once the target prompt has gone, as the next test checks.
        EXPECT_TRUE(level().isStopEverything);
        EXPECT_FALSE(level().isCountersClickAble);
    }
}

TEST_F(MarketLevel, TheTargetPromptPlacesWhatMattersForTheType) {
    struct Case {
        int level;
        float customers, coins, time;  // x, or NAN when hidden
    } cases[] = {{2, -10, NAN, 250}, {4, NAN, -10, 250}, {5, -10, 250, NAN}, {7, -10, 100, 330}};
    // Two visible parts sit at -10 and 250, three at -10, 100 and 330. NAN marks a hidden part and
    // is tested with isnan, because NAN compares unequal even to itself.
    for (auto& k : cases) {
        open(k.level);
        run(0.7);
        ASSERT_TRUE(shown("UI Root/target_panel")) << k.level;
        EXPECT_EQ(text("UI Root/target_panel/prompt/ribbon/level_lbl"), "Level " + std::to_string(k.level));
        const std::pair<const char*, float> parts[] = {{"customers", k.customers}, {"coins", k.coins}, {"time", k.time}};
        for (auto& [name, x] : parts) {
            Node* n = eng->find(std::string("UI Root/target_panel/prompt/info/") + name);
            EXPECT_EQ(n->activeSelf(), !std::isnan(x)) << k.level << " " << name;
            if (!std::isnan(x)) {
                EXPECT_EQ(n->transform.pos.x, x) << k.level << " " << name;
            }
        }
    }
    // The loop leaves level 7 open, so these lines read its prompt. Reordering the cases would
    // change the expected numbers.
    EXPECT_EQ(text("UI Root/target_panel/prompt/info/customers"), "7");
    EXPECT_EQ(text("UI Root/target_panel/prompt/info/time"), "01:34");
    // With the 0.7 seconds already run, the prompt has had 3.7 seconds to show, leave and release
    // the floor.
    run(3);
    EXPECT_FALSE(shown("UI Root/target_panel"));
    EXPECT_TRUE(level().isCountersClickAble);
    EXPECT_FALSE(level().isStopEverything);
}

TEST_F(MarketLevel, TheClockCountsDownAndEndsATimedLevel) {
    open(3);  // type 2: 55 + 10 seconds, coins to earn
    play();
    run(5);
    EXPECT_EQ(text("UI Root/timerObj/remainingTime"), "01:00");
    // Five of the 65 seconds are gone, so the bar stands at 60 / 65, about 0.92.
    EXPECT_NEAR(eng->find("UI Root/timerObj/timerFill")->sprite->fill, 60.f / 65.f, 1e-4);
    run(60);
    EXPECT_EQ(text("UI Root/timerObj/remainingTime"), "00:00");
    // The label reaches zero before the level is declared over. The loss follows within the next
    // 1.5 seconds, so the two states are checked apart.
    EXPECT_FALSE(level().isLevelOver);
    run(1.5);
    EXPECT_TRUE(level().isTimeOver);
    EXPECT_TRUE(level().isLevelOver);
    EXPECT_EQ(eng->find("UI Root/timerObj/timerFill")->sprite->fill, 0.f);
    EXPECT_TRUE(shown("UI Root/LevelOverPanel/prompt/level_fail"));
    // The goal of this level is coins, so the failure panel shows earnings over target beside the
    // coin icon and leaves the customer icon hidden.
    EXPECT_EQ(text("UI Root/LevelOverPanel/prompt/level_fail/lower/level_earning"), "0/50");
    EXPECT_TRUE(shown("UI Root/LevelOverPanel/prompt/level_fail/lower/coinIconImg"));
    EXPECT_FALSE(shown("UI Root/LevelOverPanel/prompt/level_fail/lower/custIconImg"));
}

TEST_F(MarketLevel, ATypeOneLevelAlsoEndsWhenItsCustomersHaveLeft) {
    open(2);  // four customers, nobody serves them
    play();
    ASSERT_TRUE(runUntil([&] { return level().isLevelOver; }, 60));
    // The clock flag staying false shows that the departures ended the level, not the time limit.
    EXPECT_FALSE(level().isTimeOver);
    EXPECT_TRUE(level().isAllCustomerDone);
    // Here the goal is customers, so the same label holds customers served out of four, with the
    // customer icon.
    EXPECT_EQ(text("UI Root/LevelOverPanel/prompt/level_fail/lower/level_earning"), "0/4");
    EXPECT_TRUE(shown("UI Root/LevelOverPanel/prompt/level_fail/lower/custIconImg"));
    EXPECT_FALSE(shown("UI Root/LevelOverPanel/prompt/level_fail/lower/coinIconImg"));
}

TEST_F(MarketLevel, TypeThreeRunsNoClockAndEndsWhenTheLastCustomerHasLeft) {
    open(5);  // six customers; nobody serves them, so each gives up in turn
    play();
    watchCustomers(60);
    EXPECT_FALSE(level().isLevelOver);
    EXPECT_FALSE(level().isTimeOver);
    EXPECT_EQ(text("UI Root/timerObj/remainingTime"), "00:00");
    ASSERT_TRUE(runUntil([&] { return level().isLevelOver; }, 120));
    // All six have been sent and none is left on screen. The second count matters because the last
    // customer is still in the market for a while after being generated.
    EXPECT_EQ(CustomerGeneration::instance->totalCustomerGenerated, 6);
    EXPECT_EQ(CustomerGeneration::instance->currentCustomerOnScreen, 0);
    EXPECT_TRUE(level().isAllCustomerDone);
    EXPECT_TRUE(shown("UI Root/LevelOverPanel/prompt/level_fail"));
}

TEST_F(MarketLevel, TypeTwoKeepsSendingCustomersUntilTheClockHitsZero) {
    open(4);  // 60 + 10 seconds, five customers a plan
    play();
    watchCustomers(69);
    EXPECT_GT(customersSeen.size(), 5u);  // the plan started again
    EXPECT_FALSE(level().isLevelOver);
    // This takes the total to 72 seconds, past the 70 second limit and the short delay before the
    // level is declared over.
    watchCustomers(3);
    EXPECT_TRUE(level().isTimeOver);
    EXPECT_TRUE(level().isLevelOver);
    EXPECT_FALSE(level().isCanGenerate);
    const size_t atEnd = customersSeen.size();
    eng->timeScale = 1;  // the loss froze the game; let time run to see nobody else comes
    watchCustomers(20);
    EXPECT_EQ(customersSeen.size(), atEnd);
}

TEST_F(MarketLevel, ALossStopsTheGameUntilAButton) {
    open(2);
    play();
    // Level 2 has 54 seconds, so 56 is enough for a loss whether the customers or the clock finish
    // it.
    run(56);
    ASSERT_TRUE(level().isLevelOver);
    EXPECT_EQ(eng->timeScale, 0.f);
    EXPECT_EQ(count("levelFailSound"), 1);
    run(3);
    EXPECT_EQ(eng->timeScale, 0.f);
    // The tap has to work while time is frozen. It restores the time scale at once, and the
    // reloaded scene is checked after a further tenth of a second.
    tap("UI Root/LevelOverPanel/prompt/level_fail/reloadBtn");
    EXPECT_EQ(eng->timeScale, 1.f);
    run(0.1);
    EXPECT_EQ(eng->sceneName(), "market_gameplayD");
    EXPECT_FALSE(level().isLevelOver);
}

TEST_F(MarketLevel, AWinOpensTheNextLevelAndSetsItsBadge) {
    struct Case {
        int level;
        bool opensNext;
    } cases[] = {{5, true}, {69, true}, {70, false}};
    for (auto& k : cases) {
        outbound.calls.clear();
        // Dropping the keys makes each pass start from freshly seeded lists, so a level opened or
        // a badge set by an earlier case cannot satisfy a later one.
        store.deleteKey("levelDetail");
        store.deleteKey("levelBatch");
        store.setInt("leaderBoardScore", 100);
        open(k.level);
        play();
        const std::vector<int> before = loadOrSeedLevelDetail(store);
        // Served customers and earnings are both brought up to their goals, so the win does not
        // depend on which of them the level's type looks at.
        level().currentServeCustomer = data()->totalLevelCustomer;
        level().levelCurrentEarnings = data()->levelTarget + 5;
        controller()->checkForLevelOver();
        std::vector<int> detail = loadOrSeedLevelDetail(store), batch = loadOrSeedLevelBatch(store);
        EXPECT_EQ(batch[size_t(k.level - 1)], 1) << k.level;
        std::vector<int> expected = before;
        // Lists start at index 0, so level 5 has its badge at index 4 and index 5 is the entry for
        // level 6. Winning level 70 opens nothing and the list must stay as it was.
        if (k.opensNext) expected[size_t(k.level)] = 1;
        EXPECT_EQ(detail, expected) << k.level;
        EXPECT_TRUE(shown("UI Root/LevelOverPanel/prompt/level_win")) << k.level;
        EXPECT_FALSE(shown("UI Root/LevelOverPanel/prompt/level_fail"));
        const int earned = data()->levelTarget + 5;
        EXPECT_EQ(text("UI Root/LevelOverPanel/prompt/level_win/lower/level_earning"), std::to_string(earned));
        EXPECT_EQ(store.getInt("leaderBoardScore"), 100 + earned);
        EXPECT_EQ(store.getInt("winCoins_achievement"), earned);
        EXPECT_EQ(outbound.calls, (std::vector<std::string>{"leaderboard " + std::to_string(100 + earned), "interstitial"}));
        // Time keeps running after a win, unlike after a loss, which freezes it.
        EXPECT_EQ(eng->timeScale, 1.f);
        EXPECT_EQ(count("levelcompleteSound"), 1);
        EXPECT_EQ(store.getInt("isTutorial_MarketActive"), 0);
        // Each pass expects this total to equal its own earnings, so the amount from this win must
        // not carry over.
        store.deleteKey("winCoins_achievement");
    }
}

TEST_F(MarketLevel, AWinCountsTowardsTheRatingPromptOnceRated) {
    store.setInt("isRateUsDone", 1);
    // The stored count of 4 goes back to 0 with this win, and that is the win on which the rating
    // prompt is due.
    store.setInt("rateUsCount", 4);
    store.setInt("isLoadFromServer", 0);
    open(5);
    play();
    level().levelCurrentEarnings = 200;
    controller()->checkForLevelOver();
    EXPECT_EQ(store.getInt("rateUsCount"), 0);
    // The request comes about four seconds after the win: nothing at 3.9 seconds, exactly one at
    // 4.1.
    run(3.9);
    EXPECT_EQ(std::count(outbound.calls.begin(), outbound.calls.end(), "rating"), 0);
    run(0.2);
    EXPECT_EQ(std::count(outbound.calls.begin(), outbound.calls.end(), "rating"), 1);
    EXPECT_EQ(std::count(outbound.calls.begin(), outbound.calls.end(), "cloud save"), 1);
}

TEST_F(MarketLevel, TheDoubleCoinsButtonShowsOnlyWhileAVideoCanBeHad) {
    open(5);
    play();
    level().levelCurrentEarnings = 90;
    controller()->checkForLevelOver();
    run(0.1);
    EXPECT_FALSE(shown("UI Root/LevelOverPanel/prompt/level_win/WV_win_btn"));
    // The button follows availability while the win panel is open, so it appears without the panel
    // being opened again.
    outbound.video = true;
    run(0.1);
    ASSERT_TRUE(shown("UI Root/LevelOverPanel/prompt/level_win/WV_win_btn"));
    tap("UI Root/LevelOverPanel/prompt/level_win/WV_win_btn");
    EXPECT_EQ(outbound.calls.back(), "video 4");
    const int cash = store.getInt("Total_cash");
    // The reward is given twice on purpose. Cash grows by 90 once, not by 180, and the label shows
    // the doubled earnings, 90 + 90.
    controller()->WV_Win_reward();
    controller()->WV_Win_reward();
    EXPECT_EQ(store.getInt("Total_cash"), cash + 90);
    EXPECT_EQ(text("UI Root/LevelOverPanel/prompt/level_win/lower/level_earning"), "180");
    // A video is still available at this point, so the button is hidden because the reward has
    // been taken.
    run(0.1);
    EXPECT_FALSE(shown("UI Root/LevelOverPanel/prompt/level_win/WV_win_btn"));
}

TEST_F(MarketLevel, LoadingTheCartInTheStorePanel) {
    open(5);
    play();
    controller()->openMarketStore();
    run(0.5);
    const std::string storeItem = "UI Root/MarketStore_panel/prompt/storeItem/UIGrid/item";
    const std::string cartItem = "UI Root/MarketStore_panel/prompt/cartItem/UIGrid/item";
    EXPECT_TRUE(shown(storeItem + "1/plus"));
    EXPECT_FALSE(shown(cartItem + "1/count"));
    // Tomatoes open at level 3: locked here, grey and untappable.
    EXPECT_FALSE(eng->find(storeItem + "4")->button->interactable);
    EXPECT_FALSE(shown(storeItem + "4/plus"));
    EXPECT_TRUE(shown(storeItem + "4/lock"));
    // Even turns take item 7 and odd turns item 1, four of each. That fills the cart to 8/8 and
    // leaves 10 - 4 = 6 of item 1 in the store.
    for (int i = 0; i < 8; ++i) tap(storeItem + (i % 2 ? "1" : "7"));
    EXPECT_EQ(text("UI Root/MarketStore_panel/prompt/cartCurrentCapacity"), "8/8");
    EXPECT_EQ(text(storeItem + "1/count"), "6");
    EXPECT_EQ(text(cartItem + "7/count"), "4");
    EXPECT_TRUE(shown(cartItem + "7/minus"));
    EXPECT_NEAR(eng->find("UI Root/MarketStore_panel/prompt/cartBar/fill")->sprite->fill, 1.f, 1e-5);
    EXPECT_EQ(count("itemPlusSound"), 8);
    // A full cart refuses one more.
    tap(storeItem + "10");
    EXPECT_EQ(count("errorSound"), 1);
    EXPECT_EQ(eng->find(storeItem + "10")->animator->clip, "scale2");
    EXPECT_EQ(text(storeItem + "10/count"), "10");
    EXPECT_EQ(player()->CH->currentCartItemValue, 8);
    // Taking one back.
    tap(cartItem + "7");
    EXPECT_EQ(text(cartItem + "7/count"), "3");
    EXPECT_EQ(text(storeItem + "7/count"), "7");
    // Item 7 is at index 6. Four were loaded and one put back, so the working copy holds 10 - 4 +
    // 1 = 7.
    EXPECT_EQ(level().MarketStoreItemsCount_temp[6], 7);
    EXPECT_EQ(count("itemMinusSound"), 1);
    // The saved stock is untouched by loading.
    EXPECT_EQ(getIntArray(store, "MarketStoreItemsCount")[6], 10);
    // Three taps take the last three out and hide the minus sign. The tap after that finds nothing
    // to return and gives the second error sound.
    for (int i = 0; i < 3; ++i) tap(cartItem + "7");
    EXPECT_FALSE(shown(cartItem + "7/minus"));
    tap(cartItem + "7");
    EXPECT_EQ(count("errorSound"), 2);
}

TEST_F(MarketLevel, PauseAndTheStockViewStopTheFloor) {
    open(5);
    play();
    tap("UI Root/pause_btn");
    EXPECT_EQ(eng->timeScale, 0.f);
    EXPECT_TRUE(level().isStopEverything);
    EXPECT_FALSE(level().isCountersClickAble);
    ASSERT_TRUE(shown("UI Root/pause_Panel"));
    run(0.5);
    tap("UI Root/pause_Panel/prompt/resume_btn");
    EXPECT_EQ(eng->timeScale, 1.f);
    EXPECT_FALSE(level().isStopEverything);
    EXPECT_TRUE(level().isCountersClickAble);
    EXPECT_FALSE(shown("UI Root/pause_Panel"));

    tap("UI Root/marketStoreBtn");
    EXPECT_EQ(eng->timeScale, 0.f);
    EXPECT_FALSE(level().isCountersClickAble);
    EXPECT_EQ(text("UI Root/MarketStoreBtn_panel/prompt/Scroll View/UIGrid/item1/count"), "10");
    EXPECT_FALSE(shown("UI Root/MarketStoreBtn_panel/prompt/Scroll View/UIGrid/item3/count"));
    run(0.5);
    tap("UI Root/MarketStoreBtn_panel/prompt/cross_marketStore");
    EXPECT_EQ(eng->timeScale, 1.f);
    // Closing the stock view restarts time at once but frees the counters a little later, within
    // 0.4 seconds. Resuming from pause frees both together.
    EXPECT_FALSE(level().isCountersClickAble);
    run(0.4);
    EXPECT_TRUE(level().isCountersClickAble);
    EXPECT_FALSE(shown("UI Root/MarketStoreBtn_panel"));
}

TEST_F(MarketLevel, UnownedCountersAndTheirShadowsAreHidden) {
    store.setInt("counter9_Bought", 0);
    open(5);
    run(0.1);
    // A counter and its shadow are separate nodes matched by number, so both must be hidden.
    // Counter 8 is the owned one for comparison.
    EXPECT_FALSE(shown("Counters/counter9"));
    EXPECT_FALSE(shown("bg/shadow/9"));
    EXPECT_TRUE(shown("Counters/counter8"));
    EXPECT_TRUE(shown("bg/shadow/8"));
}

TEST_F(MarketLevel, NextRaisesTheLevelAndTellsTheFarm) {
    open(5);
    play();
    level().levelCurrentEarnings = 100;
    controller()->checkForLevelOver();
    run(1);
    tap("UI Root/LevelOverPanel/prompt/level_win/next_btn");
    EXPECT_EQ(LevelsHandling::selectedLevel, 6);
    EXPECT_TRUE(LevelsHandling::openOnArrival);
    EXPECT_EQ(eng->sceneName(), "home");
    // The flag is static and outlives the engine, so it is cleared to keep later tests from
    // arriving at the farm with it set.
    LevelsHandling::openOnArrival = false;
}

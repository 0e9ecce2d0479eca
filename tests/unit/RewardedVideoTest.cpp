/*
 * Plays rewarded videos from the request to the payout, on the farm and in the market, with house
 * networks in place of real ones. A request names a kind, the video loads and runs on test time,
 * and the reward is picked up on the frame after it is seen. Coin and gem kinds then wait in a
 * prompt until the player claims them, while the doubling kinds go straight to the panel whose
 * amount they double. The store shows what was really banked, so the tests read it before and
 * after the claim.
 */
#include "FarmFixture.h"
#include "MarketFixture.h"
#include "ads/AdEngine.h"
#include "app/GameAds.h"
#include "progression/AdCoVideoAdCalling.h"
#include "progression/Dailybonus.h"

namespace qm {
namespace {

constexpr const char* kPrompt = "Rewards/VideoAddCongoPrompt";
constexpr const char* kCard = "House Ads/network1/card";

// The run's own ad engine and house networks; the first video network (1) loads and plays its
// five-second video.
struct RewardedVideoTest : FarmFixture {
    AdEngine& ads() { return game().ads().adEngine(); }
    void ask(int kind) { outbound(*eng).ads().requestRewardedVideo(kind); }
    // Asked, loaded, watched to its end, the reward seen and paid on the frame after.
    void watch(int kind) {
        // The extra 0.2 seconds leave room for the frame that pays; stopping right at the video's
        // end would look too early.
        ask(kind);
        run(HouseAdNetwork::kAnswerSeconds + HouseAdNetwork::kVideoSeconds + 0.2);
    }
    std::string prompt(const std::string& part) { return std::string(kPrompt) + "/prompt/videoBg/" + part; }
    void claim() {
        // The amount is banked on the tap, and the run after it gives the prompt time to close.
        tap(prompt("okBtn"));
        run(0.7);
    }
};

TEST_F(RewardedVideoTest, TheFarmButtonsVideoWatchedToTheEndPaysAHundredCoins) {
    store.setInt("Total_cash", 500);
    enter();
    run(0.2);
    ASSERT_TRUE(outbound(*eng).ads().rewardedVideoAvailable());
    ASSERT_TRUE(shown("UI Root/HUD/WV_home_btn"));
    tap("UI Root/HUD/WV_home_btn");
    run(HouseAdNetwork::kAnswerSeconds + 0.1);
    ASSERT_TRUE(shown(kCard));
    // Paid on the frame after the reward is seen, through the prompt.
    ASSERT_TRUE(runUntil([&] { return !shown(kCard); }, HouseAdNetwork::kVideoSeconds + 0.2));
    EXPECT_FALSE(shown(kPrompt));
    run(Engine::kTick);
    ASSERT_TRUE(shown(kPrompt));
    EXPECT_EQ(text(prompt("videoAmount")), "100");
    EXPECT_EQ(eng->find(prompt("coinImg"))->sprite->id, "coin");
    // Opening the prompt banks nothing; the 100 coins arrive with the claim.
    EXPECT_EQ(store.getInt("Total_cash"), 500);
    claim();
    EXPECT_EQ(store.getInt("Total_cash"), 600);
    EXPECT_FALSE(shown(kPrompt));
    run(2);
    EXPECT_EQ(text("UI Root/HUD/coinData/coinLbl"), "600");
}

TEST_F(RewardedVideoTest, AVideoClosedBeforeItsEndPaysNothing) {
    store.setInt("Total_cash", 500);
    enter();
    ask(AdsOutbound::kRewardHomeCoins);
    // One second into the five-second video.
    run(HouseAdNetwork::kAnswerSeconds + 1);
    tap(std::string(kCard) + "/close");
    // Runs past the point where the video would have ended, so a reward that came late would be
    // caught too.
    run(HouseAdNetwork::kVideoSeconds + 1);
    EXPECT_FALSE(shown(kPrompt));
    EXPECT_FALSE(ads().startappReward());
    EXPECT_EQ(store.getInt("Total_cash"), 500);
}

// Each coin or gem kind: its amount, icon and the key its Claim banks into.
TEST_F(RewardedVideoTest, EachKindPaysItsAmountThroughThePrompt) {
    // The last column is the other currency, which has to stay as it was: paying gems into coins
    // would otherwise pass unseen.
    const struct {
        int kind, amount;
        const char *icon, *key, *other;
    } kinds[] = {
        {AdsOutbound::kRewardHomeCoins, 100, "coin", "Total_cash", "Total_gem"},
        {AdsOutbound::kRewardInappGems, 10, "gem", "Total_gem", "Total_cash"},
        {AdsOutbound::kRewardInappCoins, 50, "coin", "Total_cash", "Total_gem"},
        {AdsOutbound::kRewardExitCoins, 100, "coin", "Total_cash", "Total_gem"},
    };
    enter();
    for (auto k : kinds) {
        SCOPED_TRACE(k.kind);
        store.setInt("Total_cash", 500);
        store.setInt("Total_gem", 20);
        watch(k.kind);
        ASSERT_TRUE(shown(kPrompt));
        EXPECT_EQ(text(prompt("videoAmount")), std::to_string(k.amount));
        EXPECT_EQ(eng->find(prompt("coinImg"))->sprite->id, k.icon);
        const int before = store.getInt(k.key), otherBefore = store.getInt(k.other);
        claim();
        EXPECT_EQ(store.getInt(k.key), before + k.amount);
        EXPECT_EQ(store.getInt(k.other), otherBefore);
        // The kind is a static value that outlives the prompt, so a claim has to put it back
        // before the next video.
        EXPECT_EQ(AdCoVideoAdCalling::reward_type, AdCoVideoAdCalling::Other);
    }
}

// A video no button asked for pays 50 coins on the farm and 1 coin elsewhere.
TEST_F(RewardedVideoTest, AVideoOfNoKindPaysFiftyCoinsOnTheFarmAndOneElsewhere) {
    for (auto [scene, coins] : {std::pair{"home", 50}, std::pair{"market_Upgrade", 1}}) {
        SCOPED_TRACE(scene);
        store.setInt("Total_cash", 500);
        bootInto(scene);
        run(0.2);
        // Starts a video on the ad engine itself, past the request that would set a kind.
        ads().videoAd();
        run(HouseAdNetwork::kAnswerSeconds + HouseAdNetwork::kVideoSeconds + 0.2);
        ASSERT_TRUE(shown(kPrompt));
        EXPECT_EQ(text(prompt("videoAmount")), std::to_string(coins));
        claim();
        EXPECT_EQ(store.getInt("Total_cash"), 500 + coins);
    }
}

TEST_F(RewardedVideoTest, ASecondRewardBeforeClaimReplacesTheFirst) {
    store.setInt("Total_cash", 500);
    store.setInt("Total_gem", 20);
    enter();
    // The first reward is left unclaimed while a second video runs. Amount, icon and currency all
    // have to change together: 500 + 100 coins are banked and the 20 gems stay.
    watch(AdsOutbound::kRewardInappGems);
    ASSERT_EQ(text(prompt("videoAmount")), "10");
    watch(AdsOutbound::kRewardHomeCoins);
    EXPECT_EQ(text(prompt("videoAmount")), "100");
    EXPECT_EQ(eng->find(prompt("coinImg"))->sprite->id, "coin");
    claim();
    EXPECT_EQ(store.getInt("Total_cash"), 600);
    EXPECT_EQ(store.getInt("Total_gem"), 20);
    // The prompt is gone with its amount: a tap where it was banks nothing more.
    AdCoVideoAdCalling::instance->videoOkyBtn();
    EXPECT_EQ(store.getInt("Total_cash"), 600);
}

TEST_F(RewardedVideoTest, AClaimThatCannotBeSavedKeepsTheRewardWaiting) {
    store.setInt("Total_cash", 500);
    enter();
    watch(AdsOutbound::kRewardHomeCoins);
    // The store refuses writes for this one tap. The claim has to notice that and keep both prompt
    // and amount, so that the later claim still pays the 100, and pays it once.
    store.setWritable(false);
    // Forgets earlier sounds, so the count below belongs to this tap alone.
    played.clear();
    tap(prompt("okBtn"));
    store.setWritable(true);
    EXPECT_EQ(count("errorSound"), 1);
    EXPECT_EQ(store.getInt("Total_cash"), 500);
    EXPECT_TRUE(shown(kPrompt));
    claim();
    EXPECT_EQ(store.getInt("Total_cash"), 600);
}

// A doubling whose scene has gone finds nothing to double: a log line, nothing paid, no prompt.
TEST_F(RewardedVideoTest, ADoublingWithoutItsTargetPaysNothing) {
    const struct {
        const char* scene;
        int kind;
        const char* log;
    } cases[] = {
        {"home", AdsOutbound::kRewardGameOver, "the won level it doubles is gone"},
        {"market_Upgrade", AdsOutbound::kRewardDailyBonus, "the daily bonus it doubles is gone"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.kind);
        store.setInt("Total_cash", 500);
        bootInto(c.scene);
        run(0.2);
        // Begun after the scene has loaded, so it holds only lines from the video and its reward.
        LogCapture log;
        watch(c.kind);
        EXPECT_TRUE(log.contains(c.log));
        EXPECT_FALSE(shown(kPrompt));
        EXPECT_EQ(store.getInt("Total_cash"), 500);
    }
}

TEST_F(RewardedVideoTest, TheDailyBonusVideoDoublesTheOffer) {
    store.setInt("Total_cash", 500);
    store.setInt("currentDay", 4);
    enter();
    // Moves the clock on by a whole day, so that the check on the next line has a bonus to offer.
    clock.advanceSeconds(86400);
    outbound(*eng).dailyBonus().checkDailyBonus();
    run(0.2);
    const std::string panel = "UI Root/DailyBonus_panel";
    ASSERT_TRUE(shown(panel + "/prompt/WV_dailybonus_btn"));
    tap(panel + "/prompt/WV_dailybonus_btn");
    run(HouseAdNetwork::kAnswerSeconds + HouseAdNetwork::kVideoSeconds + 0.2);
    EXPECT_FALSE(shown(kPrompt));
    // The video changes the offer in the panel, not the balance. The doubled 100 is paid by the
    // panel's own claim, which takes the cash from 500 to 600.
    EXPECT_EQ(text(panel + "/prompt/dailyItem_big/count"), "100");
    eng->find(panel)->get<Dailybonus>()->claim_DailyBonus();
    run(1.5);
    EXPECT_EQ(store.getInt("Total_cash"), 600);
}

TEST_F(RewardedVideoTest, ThePromptSpeaksTheChosenLanguage) {
    const struct {
        const char *language, *received, *title, *claim;
    } cases[] = {
        {"german", "Du hast erhalten", "Belohnt!", "Anspruch"},
        {"russian", "Вы получили", "Награды!", "Запрос"},
        {"english", "You have received", "Rewards!", "Claim"},
        {"klingon", "You have received", "Rewards!", "Claim"},  // not listed: the texts stay
    };
    enter();
    for (auto c : cases) {
        SCOPED_TRACE(c.language);
        // The language changes between videos without a new scene, so the prompt has to read it
        // each time it opens.
        store.setText("language_select", c.language);
        watch(AdsOutbound::kRewardHomeCoins);
        EXPECT_EQ(text(prompt("lbl_2")), c.received);
        EXPECT_EQ(text(std::string(kPrompt) + "/prompt/lbl"), c.title);
        EXPECT_EQ(text(prompt("okBtn/Label")), c.claim);
        claim();
    }
}

struct RewardedLevelTest : MarketFixture {};

// The won level's video adds its earnings once more, once, and its button then stays hidden.
TEST_F(RewardedLevelTest, AWonLevelsDoubledRewardPaysOnceAndHidesItsButton) {
    open(5);
    play();
    // Sets the earnings by hand, so the doubling has a known amount to add.
    MarketLevelState::current().levelCurrentEarnings = 90;
    controller()->checkForLevelOver();
    // The won level's interstitial first, closed once it offers its close.
    run(HouseAdNetwork::kAnswerSeconds + HouseAdNetwork::kCloseAfterSeconds + 0.2);
    Node* close = interstitialCloseButton(*eng);
    ASSERT_NE(close, nullptr);
    tap(close->path());
    run(0.1);
    const std::string button = "UI Root/LevelOverPanel/prompt/level_win/WV_win_btn";
    ASSERT_TRUE(shown(button));
    // Read after the level has been won, so the difference below is the video's share alone.
    const int cash = store.getInt("Total_cash");
    tap(button);
    run(HouseAdNetwork::kAnswerSeconds + HouseAdNetwork::kVideoSeconds + 0.2);
    EXPECT_EQ(store.getInt("Total_cash"), cash + 90);
    // The label shows both halves, 90 + 90, though the video itself added only 90.
    EXPECT_EQ(text("UI Root/LevelOverPanel/prompt/level_win/lower/level_earning"), "180");
    EXPECT_FALSE(shown(button));
    EXPECT_FALSE(shown(kPrompt));
    // Asks again without the hidden button. The video plays to its end, but the level has already
    // been doubled and the cash stays.
    outbound(*eng).ads().requestRewardedVideo(AdsOutbound::kRewardGameOver);
    run(HouseAdNetwork::kAnswerSeconds + HouseAdNetwork::kVideoSeconds + 0.2);
    EXPECT_EQ(store.getInt("Total_cash"), cash + 90);
}

} // namespace
} // namespace qm

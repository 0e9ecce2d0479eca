/*
 * Runs the counter upgrade store from opening to leaving, covering purchase, countdown, instant
 * finish, refusals and damaged saved data. The saved keys and the host's scripted answers are set
 * first, because open() rebuilds the game from them; taps then change the store, the scene and the
 * record of host calls. An upgrade under way is an entry such as "##_7_" in UpgradingCounterList,
 * and its time left comes from the host under id 3000 plus the counter number. The counter's level
 * rises when that time is up or gems are paid, not when the coins are spent.
 */
#include <gtest/gtest.h>

#include "GameFixture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/Farm_UIHandling.h"
#include "platform/Notifications.h"
#include "platform/fake/MemoryStore.h"
#include "platform/fake/RecordingHost.h"
#include "platform/fake/SilentAudio.h"
#include "shell/ShellComponents.h"
#include "shell/SoundController.h"
#include "state/AlStateKey.h"
#include "state/StateComponents.h"
#include "store/MarketStore_Counters.h"
#include "store/StoreComponents.h"

using namespace qm;

namespace {

// The counter store scene, opened as --scene opens it, on in-memory stand-ins.
class MarketStoreCountersTest : public GameFixture {
protected:
    void TearDown() override { eng.reset(); }

    // Opens the store on the current state and runs its first tick.
    void open() {
        // Tests call open() several times to act out a restart. The old game is dropped first, and
        // ms is looked up again because the earlier pointer belonged to the old scene.
        eng.reset();
        bootInto("market_Upgrade");
        ms = eng->find("UI Root")->get<MarketStore_Counters>();
        ASSERT_NE(ms, nullptr);
        // The first tick matters to the expected values: upgrades already due complete on it, and
        // the countdowns have been drawn by the time a test reads them.
        run1();
    }

    void run1() { run(Engine::kTick); }
    void tapCounter(int n) { tap(counter(n)); }
    void tapUpgrade() { tap("UI Root/UpgradePrompt/prompt/UpgradeBtn"); }
    void tapInstant(int n) { tap(counter(n) + "/CounterData/instantUpGrade"); }

    static std::string counter(int n) { return "UI Root/Counters/counter" + std::to_string(n); }
    Node* at(const std::string& path) {
        Node* n = eng->find(path);
        // EXPECT is used because a fatal gtest assertion cannot stand in a function that returns a
        // value. The path is added so that a failure names the missing node.
        EXPECT_NE(n, nullptr) << path;
        return n;
    }
    std::string part(int n, const std::string& p) { return counter(n) + "/CounterData/" + p; }
    // Reads the saved level rather than the label, so a test can tell a stored upgrade from one
    // that is merely drawn.
    int level(int n) { return store.getInt(keys::counterUpgradeNo(n)); }
    int heard(const std::string& sound) { return count(sound); }
    Color chevron(int n) { return at(part(n, "upgradeArrow/chevron1"))->sprite->color; }

    MarketStore_Counters* ms = nullptr;
};

} // namespace

TEST_F(MarketStoreCountersTest, OpensWithOwnedCountersAtTheirLevels) {
    store.setInt("counter2_Bought", 1);
    store.setInt("counter1_upgradeNo", 3);
    store.setInt("counter7_upgradeNo", 2);
    open();
    EXPECT_EQ(text("UI Root/coinData/totalCoin_lbl"), "500");
    EXPECT_EQ(text("UI Root/gemData/totalGem_lbl"), "50");
    EXPECT_FALSE(shown("UI Root/UpgradePrompt"));

    struct Case {
        int counter;
        bool owned;
        std::string level;
        float edge;
        bool arrow;
    };
    // The picture edge grows with the level: 76, 86, then 96. The arrow is missing in two cases, a
    // counter at level 3, which has no further upgrade, and a counter that is not owned.
    const std::vector<Case> cases = {
        {1, true, "Lv 3", 96, false}, {2, true, "Lv 1", 76, true},  {3, false, "", 0, false},
        {7, true, "Lv 2", 86, true},  {10, true, "Lv 1", 76, true}, {15, false, "", 0, false},
        {16, true, "Lv 1", 76, true}, {17, true, "Lv 1", 76, true}, {19, true, "Lv 1", 76, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("counter" + std::to_string(c.counter));
        EXPECT_EQ(shown(counter(c.counter)), c.owned);
        EXPECT_EQ(shown(part(c.counter, "upgradeArrow")), c.arrow);
        // An unowned counter is hidden as a whole, so its label, size and bars have no expected
        // values.
        if (!c.owned) continue;
        EXPECT_EQ(text(part(c.counter, "level")), c.level);
        EXPECT_EQ(at(counter(c.counter))->sprite->size.x, c.edge);
        EXPECT_FALSE(shown(part(c.counter, "fillBar")));
        EXPECT_FALSE(shown(part(c.counter, "instantUpGrade")));
    }
    EXPECT_EQ(text(part(1, "title")), "Carrot Counter");
    EXPECT_EQ(text(part(11, "title")), "Bacon Counter");
    EXPECT_EQ(at(counter(2))->sprite->id, "corn");
}

TEST_F(MarketStoreCountersTest, BasketStandFollowsTheBasketCounterLevel) {
    // The stand has eight basket nodes at each level, and the level decides how many are active:
    // 4, 6 or 8. The picture size is looked up at index level - 1.
    for (auto [lvl, baskets] : {std::pair{1, 4}, {2, 6}, {3, 8}}) {
        store.setInt("counter18_upgradeNo", lvl);
        open();
        Node* stand = at(counter(18))->child(0);
        ASSERT_NE(stand, nullptr);
        ASSERT_EQ(stand->childCount(), 8u);
        int on = 0;
        for (size_t i = 0; i < stand->childCount(); ++i) on += stand->child(i)->activeSelf();
        EXPECT_EQ(on, baskets) << "level " << lvl;
        EXPECT_EQ(stand->sprite->size.x, float(ms->pictureSize[size_t(lvl - 1)]));
    }
}

TEST_F(MarketStoreCountersTest, UpgradingTheCarrotCounterWithFiftyCoins) {
    // The cash equals the price exactly, which must be enough and leave 0.
    store.setInt("Total_cash", 50);
    host.setCallback(3001, "600");
    open();
    tapCounter(1);
    ASSERT_TRUE(shown("UI Root/UpgradePrompt"));
    EXPECT_EQ(text("UI Root/UpgradePrompt/prompt/item_name"), "Carrot Counter");
    EXPECT_EQ(text("UI Root/UpgradePrompt/prompt/description"), "Capacity 3 to 6");
    EXPECT_EQ(text("UI Root/UpgradePrompt/prompt/UpgradeBtn/amount"), "50");
    Node* cur = at("UI Root/UpgradePrompt/prompt/currentImg");
    EXPECT_EQ(cur->sprite->id, "carrot");
    EXPECT_FLOAT_EQ(cur->transform.scale.x, 0.8f);
    EXPECT_EQ(at("UI Root/UpgradePrompt/prompt/finalImg")->sprite->size.x, 86.f);
    EXPECT_EQ(text("UI Root/UpgradePrompt/prompt/currentLv/text"), "Lv 1");
    EXPECT_EQ(text("UI Root/UpgradePrompt/prompt/finalLv/text"), "Lv 2");
    EXPECT_EQ(heard("promptInSound"), 1);
    EXPECT_EQ(MarketStore_Counters::currentCounterClicked, 1);

    // Clearing the record here means the notification found below can come from nowhere but the
    // upgrade tap.
    host.clear();
    tapUpgrade();
    EXPECT_EQ(store.getInt("Total_cash"), 0);
    ASSERT_NE(host.last("setupNotification"), nullptr);
    // The fields that matter are 600, the seconds until it is due, and 3001, which is 3000 plus
    // counter 1 and is the id used later to ask for the time left.
    EXPECT_EQ(host.last("setupNotification")->text(),
              "setupNotification(Quillmead ,Your carrot counter is upgraded!,600,3001,false,false,false,false,true,)");
    EXPECT_EQ(store.getText("UpgradingCounterList"), "##_1_");
    EXPECT_EQ(store.getInt("UpgradeMarket_achievement"), 1);
    EXPECT_FALSE(shown("UI Root/UpgradePrompt"));
    EXPECT_FALSE(shown(part(1, "upgradeArrow")));
    EXPECT_TRUE(shown(part(1, "fillBar")));
    EXPECT_TRUE(shown(part(1, "instantUpGrade")));
    // With 599 seconds left there are nine whole minutes, at two gems each.
    EXPECT_EQ(text(part(1, "instantUpGrade/amount")), "18");
    EXPECT_EQ(text(part(1, "fillBar/time")), "9m59s");
    // One of the 600 seconds counts as spent on the first refresh, which gives "9m59s" and a bar
    // at 1 / 600.
    EXPECT_NEAR(at(part(1, "fillBar/fill"))->sprite->fill, 1.f / 600.f, 1e-5);
    EXPECT_EQ(heard("upgradeOrPurchaseSound"), 1);

    run(1.0);
    EXPECT_EQ(text(part(1, "fillBar/time")), "9m58s");
    EXPECT_EQ(text("UI Root/coinData/totalCoin_lbl"), "0");
    // Paying starts the upgrade but does not raise the level, which stays at 1 until the countdown
    // ends.
    EXPECT_EQ(level(1), 1);
}

// Spending coins here asks for a cloud save, but not while the cloud text is still to be offered.
TEST_F(MarketStoreCountersTest, CoinsSpentAskForACloudSaveOnceTheOfferIsSettled) {
    struct Saves : CloudSaveOutbound {
        int asked = 0;
        void requestCloudSave() override { ++asked; }
    } saves;
    outward.install(static_cast<CloudSaveOutbound*>(&saves));
    for (int offerStands : {1, 0}) {
        SCOPED_TRACE(offerStands);
        // The first pass spends the coins and leaves counter 1 in the list. Without these resets
        // the second tap would be refused as an upgrade already in process.
        saves.asked = 0;
        store.setInt("isLoadFromServer", offerStands);
        store.setInt("Total_cash", 50);
        store.setText("UpgradingCounterList", "");
        store.setInt(keys::counterUpgradeNo(1), 1);
        open();
        tapCounter(1);
        tapUpgrade();
        // Proves that the coins were really spent, so a count of zero saves in the first pass is
        // not just the result of a refused upgrade.
        ASSERT_EQ(store.getInt("Total_cash"), 0);
        EXPECT_EQ(saves.asked, offerStands ? 0 : 1);
    }
    eng.reset();  // the game goes before the recording part
}

// A full disk: the upgrade is refused whole, the player is told, and it works once there is room.
TEST_F(MarketStoreCountersTest, AnUpgradeThatCannotBeSavedTakesNothingAndTheGameSaysWhy) {
    const std::string toast = "Host Overlay/hostToast";
    store.setInt("Total_cash", 50);
    open();
    tapCounter(1);
    // Writing is cut off after the prompt has opened, so the purchase itself is what meets the
    // failing store.
    store.setWritable(false);
    tapUpgrade();
    // Cash, list and level are checked together, since a partly saved upgrade could take the coins
    // without starting anything.
    EXPECT_EQ(store.getInt("Total_cash"), 50);
    EXPECT_EQ(store.getText("UpgradingCounterList"), "");
    EXPECT_EQ(level(1), 1);
    run(0.2);
    ASSERT_TRUE(shown(toast));
    EXPECT_EQ(text(toast), kWritesFailingMessage);
    EXPECT_FALSE(shown(part(1, "fillBar"))) << "the screen does not show an upgrade that was not saved";
    // This message stays up for as long as saves fail, while an ordinary notification toast is
    // gone within five seconds.
    run(10);
    EXPECT_TRUE(shown(toast)) << "still told while saves fail";

    store.setWritable(true);
    ASSERT_TRUE(shown("UI Root/UpgradePrompt")) << "the prompt stays for another try";
    // The retry goes through the prompt that stayed open, so the counter need not be tapped again.
    tapUpgrade();
    EXPECT_EQ(store.getInt("Total_cash"), 0);
    EXPECT_EQ(store.getText("UpgradingCounterList"), "##_1_");
    EXPECT_FALSE(store.writesFailing());
}

// No scripted host answers: the upgrade runs on the fixture's wall clock and host schedule, as
// in the program, so ten minutes of play finish it and its notification shows once.
TEST_F(MarketStoreCountersTest, AnUpgradeRunsOnTheWallClockAndItsNotificationArrives) {
    const std::string toast = "Host Overlay/hostToast";
    store.setInt("Total_cash", 50);
    open();
    tapCounter(1);
    tapUpgrade();
    int64_t t0 = clock.nowTicks();
    EXPECT_EQ(secondsLeft(host, 3001), 600);

    run(300);
    // Simulated play moves the wall clock by the same amount. The upgrade's end depends on that,
    // because the time left is worked out by the host.
    EXPECT_EQ(clock.nowTicks() - t0, 300 * kTicksPerSecond);
    EXPECT_EQ(secondsLeft(host, 3001), 300);
    // The label runs one second behind the host's figure: 300 seconds left is shown as "4m59s".
    EXPECT_EQ(text(part(1, "fillBar/time")), "4m59s");
    EXPECT_FALSE(shown(toast));
    EXPECT_EQ(level(1), 1);

    run(300);
    EXPECT_EQ(level(1), 2);
    EXPECT_EQ(store.getText("UpgradingCounterList"), "");
    ASSERT_TRUE(shown(toast));
    // The toast joins the notification's title and message with a space.
    EXPECT_EQ(text(toast), "Quillmead Your carrot counter is upgraded!");
    run(5);
    EXPECT_FALSE(shown(toast));
    EXPECT_TRUE(host.takeDue().empty());  // handed out once
}

TEST_F(MarketStoreCountersTest, CountdownTextBarAndInstantPrice) {
    struct Case {
        int counter, level;
        std::string hostSeconds, time, price;
        float fill;
    };
    // The label and price use the host's seconds less one. The price is two gems for each whole
    // minute left, and at least one: 119 seconds costs 2, 59 costs 1, 3901 is 65 minutes and costs
    // 130. The bar is 1 - left / duration, with 600 seconds for the step from level 1 and 1200
    // from level 2. It is held at 0 when more time is left than the duration, as with 3901 against
    // 1200.
    const std::vector<Case> cases = {
        {7, 1, "120", "1m59s", "2", 1.f - 119.f / 600.f},  {7, 1, "60", "59sec", "1", 1.f - 59.f / 600.f},
        {7, 1, "601", "10m0s", "20", 0.f},                 {7, 2, "1200", "19m59s", "38", 1.f / 1200.f},
        {10, 2, "3902", "1h5m", "130", 0.f},               {16, 1, "46", "45sec", "1", 1.f - 45.f / 600.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("counter" + std::to_string(c.counter) + " host " + c.hostSeconds);
        store.setInt(keys::counterUpgradeNo(c.counter), c.level);
        // The entry is written straight into the list, so the scene opens as if the upgrade had
        // been started earlier. The level is set too because it selects the duration.
        store.setText("UpgradingCounterList", "##_" + std::to_string(c.counter) + "_");
        host.setCallback(3000 + c.counter, c.hostSeconds);
        open();
        EXPECT_EQ(text(part(c.counter, "fillBar/time")), c.time);
        EXPECT_EQ(text(part(c.counter, "instantUpGrade/amount")), c.price);
        EXPECT_NEAR(at(part(c.counter, "fillBar/fill"))->sprite->fill, c.fill, 1e-5);
        EXPECT_FALSE(shown(part(c.counter, "upgradeArrow")));
    }
}

TEST_F(MarketStoreCountersTest, TwoUpgradesEndingInTheSameSecondBothComplete) {
    store.setInt("counter4_Bought", 1);
    store.setText("UpgradingCounterList", "##_4_##_18_");
    // Equal answers make both countdowns run out on the same timer step. Finishing a counter
    // removes it from the list, so this catches a loop that would skip counter 18 once counter 4
    // is gone.
    host.setCallback(3004, "2");
    host.setCallback(3018, "2");
    open();
    EXPECT_EQ(ms->upgradingCounter, (std::vector<int>{4, 18}));
    run(0.5);
    EXPECT_EQ(level(4), 1);
    EXPECT_EQ(text(part(18, "fillBar/time")), "1sec");
    // This takes the total just past one second, which is the step that brings both from "1sec" to
    // done.
    run(0.55);
    EXPECT_EQ(level(4), 2);
    EXPECT_EQ(level(18), 2);
    EXPECT_EQ(store.getText("UpgradingCounterList"), "");
    EXPECT_TRUE(ms->upgradingCounter.empty());
    // With nothing left to count down, the repeating timer must have stopped as well.
    EXPECT_FALSE(ms->isInvoking("counterUpgradeTimer"));
    for (int n : {4, 18}) {
        EXPECT_FALSE(shown(part(n, "fillBar")));
        EXPECT_FALSE(shown(part(n, "instantUpGrade")));
        EXPECT_TRUE(shown(part(n, "upgradeArrow")));
        EXPECT_EQ(text(part(n, "level")), "Lv 2");
    }
    // Level 2 gives six baskets, so index 5 is the last active one and index 6 is still off.
    EXPECT_TRUE(at(counter(18))->child(0)->child(5)->activeSelf());
    EXPECT_FALSE(at(counter(18))->child(0)->child(6)->activeSelf());
}

TEST_F(MarketStoreCountersTest, StoreAndCartUpgradedTwiceForGems) {
    store.setInt("Total_cash", 5000);
    store.setInt("Total_gem", 200);
    open();
    for (int n : {17, 19}) {
        SCOPED_TRACE("counter" + std::to_string(n));
        // The answer has to be in place before the upgrade starts, since the countdown and price
        // are drawn from it. The second upgrade takes 1200 seconds and needs its own answer.
        host.setCallback(3000 + n, "600");
        tapCounter(n);
        EXPECT_FLOAT_EQ(at("UI Root/UpgradePrompt/prompt/finalImg")->transform.scale.x, n == 17 ? 0.68f : 0.8f);
        tapUpgrade();
        EXPECT_EQ(text(part(n, "instantUpGrade/amount")), "18");
        // Paying gems finishes the upgrade on the tap, without any time being run.
        tapInstant(n);
        EXPECT_EQ(level(n), 2);
        host.setCallback(3000 + n, "1200");
        tapCounter(n);
        EXPECT_EQ(text("UI Root/UpgradePrompt/prompt/description"), n == 19 ? "Cart Capacity 15 to 20" : "");
        EXPECT_EQ(text("UI Root/UpgradePrompt/prompt/currentLv/text"), "Lv 2");
        EXPECT_EQ(text("UI Root/UpgradePrompt/prompt/finalLv/text"), "Lv 3");
        tapUpgrade();
        EXPECT_EQ(text(part(n, "instantUpGrade/amount")), "38");
        ASSERT_NE(host.last("setupNotification"), nullptr);
        EXPECT_EQ(host.last("setupNotification")->args[2], "1200");
        tapInstant(n);
        EXPECT_EQ(level(n), 3);
        // An instant finish also withdraws the scheduled notification, found by the same 3000 + n
        // id, so the player is not told later of an upgrade already collected.
        ASSERT_NE(host.last("cancleNotification"), nullptr);
        EXPECT_EQ(host.last("cancleNotification")->args[2], "10");
        EXPECT_EQ(host.last("cancleNotification")->args[3], std::to_string(3000 + n));
        EXPECT_FALSE(shown(part(n, "upgradeArrow")));
    }
    EXPECT_EQ(store.getInt("MarketStoreLimit"), 1050);
    EXPECT_EQ(store.getInt("cart_upgradeNo"), 3);
    // The four prices add up to 2897, leaving 2103 coins.
    EXPECT_EQ(store.getInt("Total_cash"), 5000 - 522 - 1058 - 435 - 882);
    // Each counter costs 18 gems for its first instant finish and 38 for its second, so 112 are
    // spent and 88 remain.
    EXPECT_EQ(store.getInt("Total_gem"), 200 - 2 * (18 + 38));
    EXPECT_EQ(store.getText("UpgradingCounterList"), "");
    EXPECT_EQ(store.getInt("UpgradeMarket_achievement"), 4);
}

TEST_F(MarketStoreCountersTest, RefusedTapsOnlyShowTheCounterMessage) {
    struct Case {
        std::string list;
        int level;
        std::string message;
    };
    // A counter at the top level and one already being upgraded are refused with different
    // messages, while cash and level stay as they were and no prompt opens.
    for (const auto& c : {Case{"", 3, "Fully Upgraded"}, Case{"##_1_", 1, "Upgrading in process"}}) {
        SCOPED_TRACE(c.message);
        store.setInt("counter1_upgradeNo", c.level);
        store.setText("UpgradingCounterList", c.list);
        host.setCallback(3001, "600");
        open();
        tapCounter(1);
        EXPECT_TRUE(shown(part(1, "notEnoughCoins")));
        EXPECT_EQ(text(part(1, "notEnoughCoins")), c.message);
        EXPECT_EQ(heard("decorationTap"), 1);
        EXPECT_FALSE(shown("UI Root/UpgradePrompt"));
        EXPECT_EQ(store.getInt("Total_cash"), 500);
        EXPECT_EQ(level(1), c.level);
        // Uses the component's own display time plus a small margin, so changing that setting does
        // not break the test.
        run(ms->messageSeconds + 0.1);
        EXPECT_FALSE(shown(part(1, "notEnoughCoins")));
    }
}

TEST_F(MarketStoreCountersTest, ShortOfCoinsOrGemsChangesNothing) {
    // Both balances are one short: the upgrade costs 50 coins, and the instant finish costs 18
    // gems while nine whole minutes remain.
    store.setInt("Total_cash", 49);
    store.setInt("Total_gem", 17);
    store.setText("UpgradingCounterList", "##_7_");
    store.setInt("isTutorialActive", 0);  // the shop stays shut during the farm tutorial
    host.setCallback(3007, "600");
    open();
    tapCounter(1);
    EXPECT_EQ(heard("errorSound"), 1);
    EXPECT_FALSE(shown("UI Root/UpgradePrompt"));
    // The currency shop opens on its coin page, and closes without buying.
    EXPECT_TRUE(shown("UI Root/InAppPrompt"));
    EXPECT_TRUE(shown("UI Root/InAppPrompt/prompt/coinPage"));
    EXPECT_EQ(store.getInt("Total_cash"), 49);
    tap("UI Root/InAppPrompt/prompt/crossBtn");
    run(0.6);
    EXPECT_FALSE(shown("UI Root/InAppPrompt"));

    tapInstant(7);
    EXPECT_EQ(heard("errorSound"), 2);
    EXPECT_TRUE(shown("UI Root/InAppPrompt/prompt/gemPage"));
    EXPECT_EQ(store.getInt("Total_gem"), 17);
    EXPECT_EQ(level(7), 1);
    EXPECT_EQ(store.getText("UpgradingCounterList"), "##_7_");
    // A refused payment must leave the notification scheduled, because the upgrade is still
    // running.
    EXPECT_EQ(host.count("cancleNotification"), 0);
    run(1);
    // The countdown has carried on through the refusal and is one step further, from "9m59s" to
    // "9m58s".
    EXPECT_EQ(text(part(7, "fillBar/time")), "9m58s");
}

TEST_F(MarketStoreCountersTest, UpgradeButtonRefusesWhenCoinsNoLongerCoverThePrice) {
    open();
    // Called directly because the prompt is hidden and no counter has been chosen. It must do
    // nothing.
    ms->UpgradeBtn();
    EXPECT_EQ(host.count("setupNotification"), 0);
    tapCounter(1);
    // The prompt was opened with enough coins, so this shows that the price is checked again when
    // the button is pressed.
    store.setInt("Total_cash", 10);
    tapUpgrade();
    EXPECT_EQ(host.count("setupNotification"), 0);
    EXPECT_TRUE(shown("UI Root/UpgradePrompt"));
    EXPECT_EQ(store.getText("UpgradingCounterList"), "");
}

TEST_F(MarketStoreCountersTest, AnUpgradeThatRanWhileTheGameWasClosedCompletesAtTheFirstTick) {
    host.setCallback(3007, "600");
    open();
    tapCounter(7);
    tapUpgrade();
    EXPECT_EQ(store.getText("UpgradingCounterList"), "##_7_");
    eng.reset();

    // The host may report that no time is left or that the end passed an hour ago. Both must
    // complete the upgrade once, taking level 1 to 2 and no further.
    for (const char* answer : {"0", "-3600"}) {
        SCOPED_TRACE(answer);
        // The pass before has raised the level and emptied the list, so both are put back before
        // the store opens again.
        store.setInt("counter7_upgradeNo", 1);
        store.setText("UpgradingCounterList", "##_7_");
        host.setCallback(3007, answer);
        open();
        EXPECT_EQ(level(7), 2);
        EXPECT_EQ(store.getText("UpgradingCounterList"), "");
        EXPECT_FALSE(shown(part(7, "fillBar")));
        EXPECT_TRUE(shown(part(7, "upgradeArrow")));
        EXPECT_EQ(text(part(7, "level")), "Lv 2");
    }
}

TEST_F(MarketStoreCountersTest, BadListTextKeepsTheEntriesThatParse) {
    struct Case {
        std::string text;
        std::vector<int> counters;
        std::string logged;
    };
    // An entry that is not a number or names no counter is dropped and logged, and the valid ones
    // around it keep their order: 7, 0, 10 becomes 7, 10.
    const std::vector<Case> cases = {
        {"##_x_", {}, "\"x\""},
        {"##_25_", {}, "\"25\""},
        {"garbage", {}, "\"garbage\""},
        {"##_x_##_5_", {5}, "\"x\""},
        {"##_7_##_0_##_10_", {7, 10}, "\"0\""},
    };
    store.setInt("counter5_Bought", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        store.setText("UpgradingCounterList", c.text);
        for (int n : {5, 7, 10}) host.setCallback(3000 + n, "300");
        host.clear();
        // The capture has to exist before open(), which is where the list is read and the bad
        // entries are reported.
        LogCapture log;
        open();
        EXPECT_EQ(ms->upgradingCounter, c.counters);
        EXPECT_TRUE(log.contains(c.logged));
        // The host is asked once for each entry that was kept, so a rejected number never becomes
        // a notification id.
        EXPECT_EQ(host.count("getCallBackOfNotification"), int(c.counters.size()));
        for (int n : c.counters) EXPECT_TRUE(shown(part(n, "fillBar")));
    }
}

TEST_F(MarketStoreCountersTest, AStoredLevelOutOfRangeIsShownAtTheNearestLevel) {
    store.setInt("counter1_upgradeNo", 7);
    store.setInt("counter7_upgradeNo", -2);
    LogCapture log;
    open();
    EXPECT_TRUE(log.contains("\"counter1_upgradeNo\" holds 7"));
    EXPECT_TRUE(log.contains("\"counter7_upgradeNo\" holds -2"));
    // Levels run from 1 to 3, so 7 is shown as 3 and -2 as 1, and each bad value is logged under
    // its key.
    EXPECT_EQ(text(part(1, "level")), "Lv 3");
    EXPECT_EQ(text(part(7, "level")), "Lv 1");
    tapCounter(1);
    // The corrected level also governs what a tap does: counter 1 counts as finished, and counter
    // 7 is offered its first upgrade at 60 coins.
    EXPECT_EQ(text(part(1, "notEnoughCoins")), "Fully Upgraded");
    tapCounter(7);
    EXPECT_EQ(text("UI Root/UpgradePrompt/prompt/UpgradeBtn/amount"), "60");
}

TEST_F(MarketStoreCountersTest, CloseButtonHidesThePromptHalfASecondLater) {
    open();
    tapCounter(1);
    // Drops the sounds made by opening the prompt, so the count below covers the closing alone.
    played.clear();
    tap("UI Root/UpgradePrompt/prompt/crossBtn");
    // The prompt is still there at 0.4 seconds and gone at 0.6, which leaves time for it to move
    // out.
    run(0.4);
    EXPECT_TRUE(shown("UI Root/UpgradePrompt"));
    run(0.2);
    EXPECT_FALSE(shown("UI Root/UpgradePrompt"));
    EXPECT_EQ(heard("promptOutSound"), 2);
    EXPECT_EQ(MarketStore_Counters::currentCounterClicked, 0);
}

TEST_F(MarketStoreCountersTest, ArrowsAreGreenWhenTheCoinsCoverTheNextUpgrade) {
    // 100 coins cover the 50 for counter 1 but not the 176 for counter 16. At 200 counter 16 turns
    // green too, while 522 is still out of reach for counter 17.
    store.setInt("Total_cash", 100);
    open();
    Color green = *parseColor(ms->greenArrow[0]), yellow = *parseColor(ms->yellowArrow[0]);
    EXPECT_EQ(chevron(1), green);    // 50
    EXPECT_EQ(chevron(16), yellow);  // 176
    EXPECT_EQ(chevron(17), yellow);  // 522
    store.setInt("Total_cash", 200);
    // Colours are worked out again here, so a changed balance shows without the scene being
    // reopened.
    ms->resetCoinGem();
    EXPECT_EQ(chevron(16), green);
    EXPECT_EQ(chevron(17), yellow);
}

TEST_F(MarketStoreCountersTest, BackAndPlayLeaveTheStore) {
    open();
    // No tick is run between the two calls, so the scene change stays pending. That lets one open
    // store be asked for both destinations, the later request replacing the earlier.
    ms->backHome();
    EXPECT_EQ(eng->pendingScene(), "home");
    ms->playGame();
    EXPECT_EQ(eng->pendingScene(), "market_gameplayD");
    EXPECT_EQ(audio.takePlayed(), (std::vector<std::string>{"uibuttonClickSound", "uibuttonClickSound"}));
}

TEST_F(MarketStoreCountersTest, TheBackButtonTellsTheFarmItComesFromTheStore) {
    struct Case {
        const char* button;
        bool fromStore;
        const char* scene;
    } cases[] = {{"UI Root/playGame", false, "market_gameplayD"}, {"UI Root/backHome", true, "home"}};
    for (auto& c : cases) {
        // The flag is static and survives each open(), so it is cleared before each button to show
        // which of them sets it.
        Farm_UIHandling::isfromStore = false;
        open();
        tap(c.button);
        EXPECT_EQ(Farm_UIHandling::isfromStore, c.fromStore) << c.button;
        EXPECT_EQ(eng->sceneName(), c.scene) << c.button;
    }
    Farm_UIHandling::isfromStore = false;
}

TEST_F(MarketStoreCountersTest, TheSceneValidates) {
    open();
    // Comparing with an empty list, rather than testing for emptiness, makes gtest print the
    // reported problems when there are some.
    EXPECT_EQ(eng->validateScene("market_Upgrade"), std::vector<std::string>{});
}

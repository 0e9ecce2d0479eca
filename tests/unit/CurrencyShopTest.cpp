/*
 * Checks the prompt that sells coins for gems: its prices, a failed save, which nodes count as a
 * buy button, the camera freeze and the tutorial lock. Each test sets up the store or the camera
 * flag, enters the farm, calls the shop's methods directly and then looks at the balances, sounds
 * or visible pages. run() lets time pass so that the prompt can open or close.
 */
#include "FarmFixture.h"
#include "farm/cameraMovement.h"
#include "progression/InAppHandler.h"

namespace qm {
namespace {

struct CurrencyShopTest : FarmFixture {
    InAppHandler* shop() { return eng->find("UI Root/InAppPrompt")->get<InAppHandler>(); }
    Node* buy(int pack) { return eng->find("UI Root/InAppPrompt/prompt/coinPage/pack" + std::to_string(pack) + "/buy"); }
    // Enters the farm anew with the given balances, so one test can call it for each purchase.
    void openFresh(int gems, int coins) {
        store.setInt("Total_gem", gems);
        store.setInt("Total_cash", coins);
        enter();
        shop()->coin_btn();
        run(0.1);
    }
};

// Each pack is refused one gem short (the gem page, nothing paid) and bought at its price.
TEST_F(CurrencyShopTest, EachPackCostsItsPriceInGems) {
    const struct {
        int pack, coins, price;
    } packs[] = {{1, 100, 10}, {2, 300, 25}, {3, 600, 50}, {4, 1400, 100}, {5, 4000, 250}, {6, 10000, 500}};
    for (auto p : packs) {
        SCOPED_TRACE(p.pack);
        openFresh(p.price - 1, 7);
        shop()->BuyCoin(buy(p.pack));
        EXPECT_TRUE(shown("UI Root/InAppPrompt/prompt/gemPage"));
        EXPECT_EQ(store.getInt("Total_gem"), p.price - 1);
        EXPECT_EQ(store.getInt("Total_cash"), 7);

        // Three gems too many, so the rest shows the exact price: pack 1 leaves 13 - 10 = 3 gems
        // and 7 + 100 = 107 coins.
        openFresh(p.price + 3, 7);
        shop()->BuyCoin(buy(p.pack));
        EXPECT_EQ(store.getInt("Total_gem"), 3);
        EXPECT_EQ(store.getInt("Total_cash"), 7 + p.coins);
        run(0.6);
        EXPECT_FALSE(shown("UI Root/InAppPrompt"));
    }
}

TEST_F(CurrencyShopTest, AFailedSaveKeepsTheGemsAndTellsThePlayer) {
    // Exactly the price of pack 3, so only the failed save can stop the purchase.
    openFresh(50, 0);
    store.setWritable(false);
    played.clear();
    shop()->BuyCoin(buy(3));
    store.setWritable(true);
    EXPECT_EQ(store.getInt("Total_gem"), 50);
    EXPECT_EQ(store.getInt("Total_cash"), 0);
    EXPECT_EQ(count("errorSound"), 1);
    EXPECT_EQ(count("coinPurchaseSound"), 0);
    EXPECT_TRUE(shown("UI Root/InAppPrompt/prompt/coinPage"));
}

TEST_F(CurrencyShopTest, OnlyAPackBuyButtonBuys) {
    openFresh(500, 0);
    LogCapture log;
    // 500 gems would pay for any pack, so an unchanged balance means the node was refused. Even
    // pack1, the parent of a real buy button, does not count.
    for (const char* path : {"UI Root/InAppPrompt/prompt/coinPage", "UI Root/InAppPrompt/prompt/crossBtn",
                             "UI Root/InAppPrompt/prompt/coinPage/pack1"})
        shop()->BuyCoin(eng->find(path));
    shop()->BuyCoin(nullptr);
    EXPECT_EQ(store.getInt("Total_gem"), 500);
    EXPECT_TRUE(log.contains("is not the buy button"));
}

// A shortage met while another farm prompt is open leaves the camera frozen for that prompt.
TEST_F(CurrencyShopTest, ClosingFreesTheCameraOnlyWhenTheShopFrozeIt) {
    for (bool frozenBefore : {false, true}) {
        SCOPED_TRACE(frozenBefore);
        enter();
        // Set after enter() and before the shop opens, as another prompt would have left it.
        cameraMovement::isStopCameraFun = frozenBefore;
        Farm_UIHandling::FUM->notEnoughtCoinGem(1);
        EXPECT_TRUE(shown("UI Root/InAppPrompt/prompt/coinPage"));
        EXPECT_TRUE(cameraMovement::isStopCameraFun);
        run(0.1);
        shop()->cross_Prompt();
        run(0.6);
        EXPECT_FALSE(shown("UI Root/InAppPrompt"));
        // Closing puts back the state found on opening instead of always freeing the camera.
        EXPECT_EQ(cameraMovement::isStopCameraFun, frozenBefore);
    }
}

TEST_F(CurrencyShopTest, StaysShutDuringTheFarmTutorial) {
    store.setInt("isTutorialActive", 1);
    store.setInt("TutorialActiveStep", 5);
    enter();
    // Tries all three ways in: both page buttons and the shortage path.
    shop()->coin_btn();
    shop()->gem_btn();
    Farm_UIHandling::FUM->notEnoughtCoinGem(1);
    EXPECT_FALSE(shown("UI Root/InAppPrompt"));
}

} // namespace
} // namespace qm

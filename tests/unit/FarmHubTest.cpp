#include <string>
#include <vector>

#include "FarmFixture.h"
#include "farm/Farm_UIHandling.h"
#include "farm/TruckHandling.h"
#include "platform/Notifications.h"
#include "state/GameOutbound.h"
#include "state/ItemStock.h"

using namespace qm;

// The farm's hub on the game's own farm scene, entered directly with the tutorial over.
class FarmHubTest : public FarmFixture {
protected:
    // Every value a label shows, in order, over `seconds`.
    std::vector<std::string> watch(const std::string& path, double seconds) {
        std::vector<std::string> seen;
        std::string last = text(path);
        for (long i = 0; i < std::lround(seconds / Engine::kTick); ++i) {
            run(Engine::kTick);
            if (text(path) != last) seen.push_back(last = text(path));
        }
        return seen;
    }
    static constexpr const char* kCoins = "UI Root/HUD/coinData/coinLbl";
};

TEST_F(FarmHubTest, CoinsCountFrom500To2750ValueByValue) {
    enter();
    ASSERT_EQ(text(kCoins), "500");
    store.setInt("Total_cash", 2750);
    Farm_UIHandling::FUM->resetCoinGemLbl();
    // Nothing moves during the 0.3 s gain wait.
    run(0.28);
    EXPECT_EQ(text(kCoins), "500");
    std::vector<std::string> want = {"1500", "2500", "2600", "2700", "2710", "2720", "2730", "2740"};
    for (int v = 2741; v <= 2750; ++v) want.push_back(std::to_string(v));
    EXPECT_EQ(watch(kCoins, 2), want);
    EXPECT_EQ(count("coinCollectSound"), 1);
}

TEST_F(FarmHubTest, CoinsCountDownFrom120To95) {
    store.setInt("Total_cash", 120);
    enter();
    store.setInt("Total_cash", 95);
    Farm_UIHandling::FUM->resetCoinGemLbl();
    std::vector<std::string> want = {"110", "100"};
    for (int v = 99; v >= 95; --v) want.push_back(std::to_string(v));
    // The first step is shown at once.
    std::vector<std::string> seen = {text(kCoins)};
    for (auto& v : watch(kCoins, 1)) seen.push_back(v);
    EXPECT_EQ(seen, want);
    EXPECT_TRUE(shown("UI Root/HUD/coinData/coin_decrease"));
}

// A rise of the farm store counts one unit every 0.05 s after 0.7 s; a fall jumps.
TEST_F(FarmHubTest, TheStoreLabelCountsUpByOneAndJumpsDown) {
    store.setInt("FarmStoreCurrentCount", 2);
    enter();
    const char* label = "UI Root/HUD/storeData/storeLbl";
    ASSERT_EQ(text(label), "2/50");
    store.setInt("FarmStoreCurrentCount", 5);
    Farm_UIHandling::FUM->resetStoreLbl();
    run(0.65);
    EXPECT_EQ(text(label), "2/50");
    EXPECT_EQ(watch(label, 1), (std::vector<std::string>{"3/50", "4/50", "5/50"}));
    store.setInt("FarmStoreCurrentCount", 1);
    Farm_UIHandling::FUM->resetStoreLbl();
    EXPECT_EQ(watch(label, 1), (std::vector<std::string>{"1/50"}));
}

// Three taps repair the farm store, whichever building the repair began on.
TEST_F(FarmHubTest, ThreeTapsRepairTheFarmStoreAndTheWorkIsShared) {
    store.setInt("FarmStoreUpgradeNo", 0);
    enter();
    Farm_UIHandling& hub = *Farm_UIHandling::FUM;
    hub.mainBuildingFarm();
    hub.storeBtn_farm();
    EXPECT_EQ(store.getInt("FarmStoreUpgradeNo"), 0);
    hub.storeBtn_farm();
    EXPECT_EQ(store.getInt("FarmStoreUpgradeNo"), 1);
    EXPECT_EQ(store.getInt("FarmMainBuildingActive"), 0);
    EXPECT_EQ(hub.countMain_temp, 0);
    // Repaired, a tap opens the store's prompt.
    hub.storeBtn_farm();
    EXPECT_TRUE(shown("UI Root/FarmStoreUpgrade_panel"));
}

namespace {
struct ShopRecorder : FarmPartsOutbound {
    std::vector<bool> opened;  // true: the coin page
    void openCurrencyShop(bool coinPage) override { opened.push_back(coinPage); }
};
} // namespace

// Short of coins the currency shop opens on its coin page; short of gems only the error plays.
TEST_F(FarmHubTest, ShortOfMoneyPlaysTheErrorAndOpensTheShopForCoins) {
    ShopRecorder farm;
    outward.install(&farm);
    enter();
    played.clear();
    Farm_UIHandling::FUM->notEnoughtCoinGem(1);
    Farm_UIHandling::FUM->notEnoughtCoinGem(2);
    EXPECT_EQ(count("errorSound"), 2);
    EXPECT_EQ(farm.opened, std::vector<bool>{true});
    eng.reset();
    outward.install(static_cast<FarmPartsOutbound*>(nullptr));
}

// The start brings the truck up to date (a trip whose time is up unloads); the return to the
// foreground reads the trip's time again, outside the tutorial only.
TEST_F(FarmHubTest, TheTruckIsCheckedAtTheStartAndOnReturnOutsideTheTutorial) {
    auto trip = [&](int units, int seconds) {
        store.setInt("TruckInMarket", 1);
        qm::ItemStock::truck.write(store, {units});
        qm::scheduleNotification(host, "trip", seconds, 1001);
    };
    trip(2, 0);
    enter();
    EXPECT_EQ(store.getInt("TruckInMarket"), 0);
    EXPECT_EQ(qm::ItemStock::marketStore.read(store)[0], 2);
    ASSERT_NE(qm::TruckHandling::instance, nullptr);
    trip(3, 100);
    eng->setFocus(false);
    eng->setFocus(true);
    EXPECT_EQ(qm::TruckHandling::instance->RemainingTruckTime, 100);
    store.setInt("isTutorialActive", 1);
    qm::scheduleNotification(host, "trip", 50, 1001);
    eng->setFocus(true);
    EXPECT_EQ(qm::TruckHandling::instance->RemainingTruckTime, 100);
}

// Market counter 17 on the map shows the market store in the same prompt, without its upgrade;
// the farm store's upgrade cannot be paid from it.
TEST_F(FarmHubTest, TheMarketStoreViewShowsItsStockWithoutTheUpgrade) {
    store.setInt("FarmStoreUpgradeNo", 1);
    store.setInt("Total_gem", 500);
    enter();
    qm::ItemStock::marketStore.write(store, {4, 0, 0, 0, 0, 0, 2});
    Farm_UIHandling& hub = *Farm_UIHandling::FUM;
    hub.storeBtn_market();
    run(0.5);
    EXPECT_EQ(text("UI Root/FarmStoreUpgrade_panel/prompt/upper/Label"), "Market Storage");
    EXPECT_EQ(text("UI Root/FarmStoreUpgrade_panel/prompt/FarmStoreCapacity"), "6");
    EXPECT_EQ(text("UI Root/FarmStoreUpgrade_panel/prompt/Scroll View/UIGrid/item1/count"), "4");
    EXPECT_FALSE(shown("UI Root/FarmStoreUpgrade_panel/prompt/upgradeBtn"));
    EXPECT_FALSE(shown("UI Root/FarmStoreUpgrade_panel/prompt/Scroll View/UIGrid/item2/count")) << "corn is locked";
    hub.upgradeFarmStore();
    EXPECT_EQ(store.getInt("Total_gem"), 500);
    EXPECT_EQ(store.getInt("FarmStoreUpgradeNo"), 1);
    // The farm store's own view brings the upgrade back.
    hub.storeBtn_farm();
    EXPECT_TRUE(shown("UI Root/FarmStoreUpgrade_panel/prompt/upgradeBtn"));
    EXPECT_EQ(text("UI Root/FarmStoreUpgrade_panel/prompt/upper/Label"), "Farm Storage");
}

TEST_F(FarmHubTest, TheBuyPromptShowsWhatIsForSaleAndSendsTheBuyToIt) {
    struct Case {
        int amount, step;
        const char* price;
        bool cross;
    };
    for (const Case& c : {Case{0, 30, "Free", true}, Case{-5, 30, "Free", true}, Case{60, 21, "60", false}}) {
        store.setInt("TutorialActiveStep", c.step);
        enter();
        Node* plot = eng->find("MarketHandling/play");
        ASSERT_NE(plot, nullptr);
        Farm_UIHandling::FUM->OpenBuyCrop_factory_panel(c.amount, "tomato", plot, "Tomato field");
        EXPECT_TRUE(shown("UI Root/BuyCrop_Factory_panel"));
        EXPECT_EQ(text("UI Root/BuyCrop_Factory_panel/prompt/buyBtn/amount"), c.price);
        EXPECT_EQ(text("UI Root/BuyCrop_Factory_panel/prompt/item_name"), "Tomato field");
        EXPECT_EQ(eng->find("UI Root/BuyCrop_Factory_panel/prompt/currentImg")->sprite->id, "tomato");
        EXPECT_EQ(shown("UI Root/BuyCrop_Factory_panel/prompt/crossBtn"), c.cross) << c.step;
        EXPECT_EQ(eng->find("UI Root/BuyCrop_Factory_panel/prompt/buyBtn")->button->target, plot->path());
    }
}

// The coins' "+" opens the currency shop on its coin page; during the tutorial it does nothing.
TEST_F(FarmHubTest, TheCurrencyShopIconOpensTheShopOutsideTheTutorial) {
    ShopRecorder farm;
    outward.install(&farm);
    enter();
    tap("UI Root/HUD/coinData/currencyShopIcon");
    EXPECT_EQ(farm.opened, std::vector<bool>{true});
    store.setInt("isTutorialActive", 1);
    store.setInt("TutorialActiveStep", 5);  // past the story
    enter();
    eng->find("UI Root/HUD")->setActive(true);  // the tutorial's bubble hides the top bar; its icon still refuses
    tap("UI Root/HUD/coinData/currencyShopIcon");
    EXPECT_EQ(farm.opened.size(), 1u);
    eng.reset();
    outward.install(static_cast<FarmPartsOutbound*>(nullptr));
}

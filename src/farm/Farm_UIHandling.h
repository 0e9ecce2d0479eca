#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"

namespace qm {

class KeyValueStore;

// The farm's hub: the coin, gem and farm-store labels, the farm's prompts (farm store and its
// upgrade, the market-store view, settings, player info, name, buy, privacy, exit), the repairs
// of the farm store and the main building, the back key and the return to the foreground.
class Farm_UIHandling : public Component {
public:
    static Farm_UIHandling* FUM;
    // The farm is entered from the counter store's back button: its start shows the loading panel.
    // (The return from a won level by its next button is LevelsHandling::openOnArrival.)
    static bool isfromStore;

    // Heads-up display.
    Node* coinLbl = nullptr;
    Node* gemLbl = nullptr;
    Node* storeLbl = nullptr;   // count + "/" + limit
    Node* storeFill = nullptr;  // count / limit
    Node* coinAddAnim = nullptr;
    Node* gemAddAnim = nullptr;
    Node* coinData = nullptr;  // holds "coin_decrease"
    Node* gemData = nullptr;   // holds "gem_decrease"
    Node* currencyShopIcon = nullptr;

    // Prompts. The farm store's prompt shows the farm store (with its upgrade) and the market store.
    Node* FarmStoreUpgrade_panel = nullptr;
    Node* exit_panel = nullptr;
    Node* setting_panel = nullptr;
    Node* playerInfo_panel = nullptr;
    Node* name_panel = nullptr;
    Node* privacy_panel = nullptr;
    Node* BuyCrop_Factory_panel = nullptr;
    // Owned by later farm features; hidden at the start and counted by the back key when present.
    Node* UpgradeFactory_panel = nullptr;
    Node* Truck_panel = nullptr;
    Node* FarmStore_panel = nullptr;  // the truck's loading prompt
    Node* farmCustomer_panel = nullptr;
    Node* instantBuy_panel = nullptr;
    Node* Ship_panel = nullptr;
    Node* rateUs_panel = nullptr;
    Node* rate_us_submit_prompt = nullptr;
    Node* save_panel = nullptr;
    Node* LockItem_panel = nullptr;
    std::vector<Node*> watchVideoButtons;  // WV_home_btn, WV_exit_btn, WV_dailybonus_btn

    std::vector<std::string> countersItem, bwCounterItem;  // item pictures, in colour and locked
    std::vector<std::string> farmStorage_image, marketStorage_image;
    std::string greyButton = "buttonGrey", upgradeButtonSprite = "buttonGreen";
    // World objects re-started when the game comes back to the foreground (paths).
    std::vector<std::string> cropToBeReset, factoryToBeReset;

    static constexpr const char* kFarmStorePath = "GamePlay/OtherBuildings/farmStore";
    static constexpr const char* kMainBuildingPath = "GamePlay/OtherBuildings/mainBuilding";
    static constexpr const char* kMarketStorePath = "MarketHandling/counter17";

    Node* crossedPrompt = nullptr;  // the prompt closed last by its close button
    double countMain_temp = 0;      // repair progress, shared by the broken buildings
    // The farm tutorial's tap targets: entry k is the one object a world tap may reach while
    // "clickedObjectNo" is k.
    std::vector<Node*> Tutorial_ObjectOrder;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void start() override;
    void update(float dt) override;
    void onDestroy() override;
    void onBackKey() override;
    void onApplicationFocus(bool focus) override;

    // Labels.
    void resetCoinGemLbl();
    void resetStoreLbl();
    void resetMarketStoreTotal();

    // World taps (through the farm's tap router, which passes the tapped object; without one the
    // scene's own building is used).
    void storeBtn_farm(Node* gg = nullptr);
    void storeBtn_market(Node* gg = nullptr);
    void mainBuildingFarm(Node* gg = nullptr);
    void upgradeFarmStore();

    void SettingPrompt();
    void soundBtnsHandling(Node* button);
    void infoBtn();
    void openNamePrompt();  // the tutorial's step, and the player-info prompt's rename
    void enterName_ok();
    void OpenBuyCrop_factory_panel(int buyAmount, const std::string& buyingImg, Node* requestedObj,
                                   const std::string& itemName);
    void privacyPolicyClick();
    void cross_Prompt_policy();
    void exitYes();
    void rateBtn();  // the rating prompt, over the exit prompt's place
    void saveYes();
    void saveNo();
    // 1: coins are short (the currency shop opens on its coin page); 2: gems.
    void notEnoughtCoinGem(int which);

    // The close button "prompt/crossBtn" of a farm prompt: closes the prompt it sits in.
    void cross_Prompt(Node* button);
    void closeUpgradepanel();
    void enableCam();

    bool tutorialActive() const;

private:
    // What the store prompt was opened for: its upgrade pays only while that still holds.
    enum class StoreShown { None, Farm, Market };
    StoreShown storeShown = StoreShown::None;
    int storeLevelShown = 0;

    KeyValueStore* store() const;
    void startSteps();
    void setStoreLabel(int count, int limit);
    void showStoreGrid(const std::vector<int>& units);
    std::vector<Node*> backKeyPrompts() const;
    void repairTap(Node* building, const char* doneKey, const std::string& callout, double moveOnAfter);
};

} // namespace qm

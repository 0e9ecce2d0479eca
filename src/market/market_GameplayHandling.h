#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "state/StateKeys.h"

namespace qm {

class countersDetail;
class KeyValueStore;
class Market_DataHandler;
class PlayerHandler;

// One market level from start to end (on the scene's "UI Root"): the owned counters, the
// target prompt, the clock, the earnings and customer labels, loading the cart in the store
// panel, the stock view, pause, the end of the level with its win or loss, and the way out.
class market_GameplayHandling : public Component {
public:
    static market_GameplayHandling* instance;
    static constexpr int kItems = kItemCount;
    static constexpr int kCounters = kCounterCount;
    static constexpr int kLastLevel = kLevelCount;

    Market_DataHandler* MDH = nullptr;
    PlayerHandler* PH = nullptr;
    std::vector<countersDetail*> AllCounters;  // counter N at index N - 1 (null when missing)
    int totalTime = 0;
    int timeLeft = 0;
    Node* remainingCustomer = nullptr;
    Node* remainingTime = nullptr;
    Node* currentEarning_lbl = nullptr;
    Node* timerFill = nullptr;
    Node* timerObj = nullptr;  // the clock, hidden for a level without one
    Node* target_panel = nullptr;
    Node* pause_Panel = nullptr;
    Node* LevelOverPanel = nullptr;
    Node* tutorial_panel = nullptr;
    Node* MarketStore_panel = nullptr;
    Node* MarketStoreBtn_panel = nullptr;
    Node* pauseBtnObj = nullptr;
    Node* StoreBtnObj = nullptr;
    Node* custIconImg = nullptr;
    Node* coinIconImg = nullptr;
    Node* WV_win_btn = nullptr;
    Node* tutorialPointer = nullptr;  // hovers over the counter the tutorial highlights
    bool isLevelComplete = false;
    bool is_reward_double = false;
    double rateUsDelay = 4.0;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void start() override;
    void update(float dt) override;
    void onDestroy() override;

    // Buttons
    void targetBtn();
    void pause_btn();
    void resume_btn();
    void home_btn();
    void reloadBtn();
    void next_btn();
    void marketStoreBtn();
    void cross_marketStore();
    void addItemToCart(Node* item);
    void subItemFromCart(Node* item);
    void cross_Prompt(Node* button);
    void WV_Win_btn();

    // Called by the floor
    void openMarketStore();
    void checkForLevelOver();
    void resetCurrentEarnLabel();
    void resetRemainingCustomerLabel_new();
    void customerPaid();  // the customer label now, the earnings 0.6 s later with the coin sound
    void WV_Win_reward();
    void enableRateUs();
    bool isItemUnlock(int itemNo) const;

    void startGame();
    void timerTick();
    bool won() const;
    int selectedLevel() const;

    // Item number from a store or cart item's object (or a part of it) named "item" + N; 0 if none.
    static int itemNumberOf(const Node* n);

private:
    Task targetSequence();
    void showTargetPrompt();
    void showOwnedCounters();
    void refreshStoreItem(int itemNo);
    void refreshCartCapacity();
    void refreshStockView();
    void recordWin(KeyValueStore& store);
    void showResult(bool win);
    void hidePanel(Node* panel);
    Node* storeItem(int itemNo) const;
    Node* cartItem(int itemNo) const;
    KeyValueStore* store() const;
    int levelType() const;
    void placeTutorialPointer();
};

} // namespace qm

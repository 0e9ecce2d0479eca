#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "state/StateKeys.h"

namespace qm {

class KeyValueStore;

// The counter upgrade store ("market_Upgrade"), on the scene's "UI Root": the market's 19
// counters as they stand, each upgradable twice (level 1 to 2, 2 to 3) for coins and real time.
// A running upgrade's deadline is the host's notification of the counter, so it outlives the
// game; "UpgradingCounterList" names the counters with one running. Upgrades complete only while
// this screen runs its one-second timer, or at once for gems.
class MarketStore_Counters : public Component {
public:
    static constexpr int kCounters = kCounterCount;
    static constexpr int kMaxLevel = 3;
    static constexpr int kStoreCounter = 17;   // the market store: +25 capacity per level
    static constexpr int kBasketCounter = 18;  // its first child is the stand holding the baskets
    static constexpr int kCartCounter = 19;    // raises "cart_upgradeNo" with it
    static constexpr int kStoreLimitStep = 25;

    // The counter whose upgrade prompt is open; 0 when none.
    static int currentCounterClicked;

    // Scene fields; what the scene leaves out takes the game's defaults when the screen wakes.
    // Index N - 1 is counter N; price tables hold the upgrade from level 1 and from level 2
    // side by side (scene lists are flat: 1->2, 2->3, 1->2, ...).
    std::vector<Node*> AllMarketCounter;
    std::vector<std::string> countersUpg_FirstImg, countersUpg_SecImg, countersUpg_ThirdImg;
    std::vector<int> pictureSize;  // picture edge at level 1, 2, 3
    std::vector<int> counterNotiID;
    std::vector<std::string> descriptions;  // notification messages
    std::vector<std::string> countersName;
    std::vector<int> CounterUpgradePrice;
    std::vector<int> CounterUpgradeInstantPrice;
    std::vector<int> upgradeTime;  // seconds of the upgrade from level 1 and from level 2
    // Chevron colours ("#rrggbb"), first to third: affordable and not.
    std::vector<std::string> greenArrow, yellowArrow;
    double messageSeconds = 1.6;  // how long a refusal stays on a counter
    Node* UpgradePrompt = nullptr;
    Node* coinAddAnim = nullptr;
    Node* gemAddAnim = nullptr;
    Node* totalCoin_lbl = nullptr;
    Node* totalGem_lbl = nullptr;
    Node* InAppPrompt = nullptr;  // the currency shop, where the scene has one

    // Counters with an upgrade running, in list order, and their seconds left.
    std::vector<int> upgradingCounter;
    std::vector<int> upgradingCounterRemainingTime;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void onDestroy() override;

    void counterUpgrade(Node* counter);
    void UpgradeBtn();
    void crossBtn();
    void false_me();
    void InstantUpgrade(Node* button);
    void CheckRemainingTime();
    void counterUpgradeTimer();
    void checkForUpgradableCounters();
    void resetCoinGem();
    void sendNotfication(int notiID, int64_t preparationTime, const std::string& description);
    void cancelNotfication(int notiID, int64_t preparationTime, const std::string& description);
    void backHome();
    void playGame();

    // Read-only views for the screen's callers.
    int levelOf(int counter) const;
    int priceOf(int counter, int level) const;  // coins for the upgrade from `level`
    static std::string upgradeDescription(int counter, int level);
    Node* counterNode(int counter) const;

private:
    KeyValueStore* store() const;
    int counterNumberOf(const Node* counter) const;
    Node* part(int counter, const std::string& path) const;
    Node* pictureNode(int counter) const;
    const std::string& pictureFor(int counter, int level) const;
    bool isUpgrading(int counter) const;
    void showLevel(int counter);
    void colourArrow(int counter, int coins);
    // Saves a finished upgrade (level, list, the limit it raises) as one operation, then shows
    // it; false when it could not be saved and nothing changed.
    bool completeUpgrade(int counter);
    // The writes alone, for an operation that finishes an upgrade as part of something else.
    void saveCompletion(int counter);
    void showCompletion(int counter);
    void showMessage(int counter, const std::string& text);
    void openCurrencyShop(bool coins);
    void fillDefaults();
    void openScreen();

    std::array<Color, 3> green_{}, yellow_{};
    mutable bool warnedNoStore_ = false;
};

} // namespace qm

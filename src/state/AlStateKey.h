#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "state/StateKeys.h"

namespace qm {

class KeyValueStore;
class Random;
class WallClock;

// The state defaults. When created it writes every first-start default it owns, in a fixed
// order, each only where the key is absent (except that the service counters are forced owned
// every time), and then holds the run-wide mirrors and the constant tables the farm reads.
// It needs the KeyValueStore and WallClock services of its engine.
class AlStateKey : public Component {
public:
    // The one live instance: set when created, cleared when destroyed.
    static AlStateKey* instance;

    void awake() override;
    void onDestroy() override;

    // Mirrors of stored arrays, each always at its full length (15 per item, 3 per ship box).
    // ItemStock's writer refreshes the item mirrors with every write to this instance's store.
    std::vector<int> FarmStoreItemsCount = std::vector<int>(kItemCount, 0);
    std::vector<int> MarketStoreItemsCount = std::vector<int>(kItemCount, 0);
    std::vector<int> TruckItemsCount = std::vector<int>(kItemCount, 0);
    std::vector<int> itemNo_ship = {1, 1, 1};
    std::vector<int> itemNoCount_ship = {1, 1, 1};
    std::vector<int> itemsDone_ship = {0, 0, 0};

    // Settings, 1 = on.
    int isSound = 1, isSfx = 1, isVibration = 1;
    // Market tutorial, memory only: back to 1 on every creation.
    int isBasketTutorial = 1, isStoreTut = 1, isOrderTutorial = 1, isReceptionTut = 1, isOrderFirst = 1;

    // Seconds; the truck's from "TruckUpgradeNo" at creation, the ship's mirrors "shipCompleteTime".
    int truckCompleteTime = 300;
    int shipCompleteTime = 600;

    // Constant tables.
    static const std::array<std::string, 10> loadingTips;
    // Names shown, by decoration number - 1, beside keys::decorations.
    static const std::array<std::string, 28> deco_itemsNameKey;
    // Coins, by decoration number - 1, beside keys::decorations.
    static constexpr std::array<int, 28> deco_BuyValue = {
        100, 200, 300, 400, 400, 500, 700, 123, 455, 400,
        100, 200, 300, 400, 399, 500, 0, 0, 455, 400,
        400, 339, 500, 350, 123, 455, 400, 0,
    };
    static const std::array<std::string, 4> deco_statueNameKey;  // beside keys::statues
    // Coins for the statue upgrade from level 0, 1, 2.
    static constexpr std::array<std::array<int, 3>, 4> statueUpgradeValue = {
        {{100, 200, 300}, {300, 400, 500}, {400, 500, 600}, {500, 600, 700}}};
    // Gems, indexed by the current level - 1.
    static constexpr std::array<int, 2> truckUpgradePrice = {10, 25};
    static constexpr std::array<int, 2> farmStoreUpgradePrice = {50, 100};
    static constexpr int truckInstantReachPrice = 3;
    static constexpr int shipInstantReachPrice = 3;
    // Truck trip seconds for truck levels 1, 2, 3.
    static constexpr std::array<int, 3> truckTripSeconds = {300, 240, 180};
    static constexpr int shipDefaultTripSeconds = 600;
    // A ship trip lasts a whole number of minutes drawn from this range.
    static constexpr int shipTripMinMinutes = 40;
    static constexpr int shipTripMaxMinutes = 89;
    // Gems per missing unit of item N at index N - 1.
    static constexpr std::array<int, kItemCount> itemsGems_BuyValue = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};
    // Counters that can never be lost: item counters 1, 7, 10 and the four service counters.
    static constexpr std::array<int, 7> alwaysOwnedCounters = {1, 7, 10, 16, 17, 18, 19};

    static const std::string& randomTip(Random& random);

    // The store the mirrors were read from; null when there was none.
    const KeyValueStore* mirroredStore() const { return store_; }

private:
    void applyDefaults(KeyValueStore& store, const WallClock& clock);

    const KeyValueStore* store_ = nullptr;
};

} // namespace qm

/*
 * Builds the ordered key names of the save text's farm and market lines, and reads the stored
 * values into the same positions. An empty name marks a position without a key of its own: the
 * number loops skip it, and the item lists are copied there instead. Position alone ties a key to
 * its value, so adding, removing or moving a key shifts what follows and must match the constants
 * in the header. Each name list is built on its first use and shared afterwards.
 */
#include "shell/SaveLayout.h"

#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "progression/LevelProgress.h"
#include "state/ItemStock.h"
#include "state/StateKeys.h"

namespace qm {

namespace {
// Holds the item list's places, so that the keys after it land on their positions.
void addList(std::vector<std::string>& to) { to.insert(to.end(), size_t(kItemCount), std::string()); }
} // namespace

const std::vector<std::string>& farmLineKeys() {
    static const std::vector<std::string> names = [] {
        // Nine keys come first, so the list starts at kFarmListAt (9); its 15 empty names fill 9
        // to 23, and FarmStoreCurrentCount lands on kFarmTotalAt (24).
        std::vector<std::string> n = {keys::isTutorialActive, keys::isTutorial_MarketActive, keys::Total_cash,
                                      keys::Total_gem, keys::TutorialActiveStep, keys::clickedObjectNo,
                                      keys::FarmMainBuildingActive, keys::FarmStoreUpgradeNo, keys::FarmStoreLimit};
        addList(n);
        n.insert(n.end(), {keys::FarmStoreCurrentCount, keys::TruckUpgradeNo, keys::TruckCapacity});
        n.insert(n.end(), keys::statues.begin(), keys::statues.end());
        n.insert(n.end(), keys::decorations.begin(), keys::decorations.end());
        for (const char* kind : keys::cropKinds)
            for (int t = 1; t <= kCropTypesPerKind; ++t) {
                n.push_back(keys::cropIsBought(kind, t));
                n.push_back(keys::cropBaseNo(kind, t));
            }
        // The order of these three matters: from position 77 on, factory 2 has 80, 81 and 82, and
        // isFactoryCodeAt picks 81 because (81 - 77) % 3 is 1.
        for (int f = 1; f <= kFactoryCount; ++f) {
            n.push_back(keys::factoryUpgradeNo(f));
            n.push_back(keys::factoryBought(f));
            n.push_back(keys::factoryCurrentQuantity(f));
        }
        return n;
    }();
    return names;
}

const std::vector<std::string>& marketLineKeys() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {keys::MarketStoreUpgradeNo, keys::MarketStoreLimit, keys::cart_upgradeNo};
        addList(n);
        n.push_back(keys::MarketStoreCurrentCount);
        // Here the bought keys of all counters come before the upgrade keys, unlike the factories,
        // whose keys are grouped per factory.
        for (int c = 1; c <= kCounterCount; ++c) n.push_back(keys::counterBought(c));
        for (int c = 1; c <= kCounterCount; ++c) n.push_back(keys::counterUpgradeNo(c));
        return n;
    }();
    return names;
}

// Every key of the save text, read in one go.
static SaveValues readSaveValues(KeyValueStore& store) {
    SaveValues v;
    const auto& farmKeys = farmLineKeys();
    v.farm[0] = getFlag(store, keys::isTutorialActive);
    v.farm[1] = getFlag(store, keys::isTutorial_MarketActive);
    // Starts at 2 because the flags at 0 and 1 are read through getFlag above.
    for (size_t i = 2; i < farmKeys.size(); ++i)
        if (!farmKeys[i].empty()) v.farm[i] = store.getInt(farmKeys[i], 0);
    std::vector<int> farmStock = ItemStock::farmStore.read(store);
    // The list must have no more than 15 entries, or the copy would run over the total at 24 that
    // the loop has just read.
    std::copy(farmStock.begin(), farmStock.end(), v.farm.begin() + long(kFarmListAt));

    const auto& marketKeys = marketLineKeys();
    for (size_t i = 0; i < marketKeys.size(); ++i)
        if (!marketKeys[i].empty()) v.market[i] = store.getInt(marketKeys[i], 0);
    std::vector<int> marketStock = ItemStock::marketStore.read(store);
    std::copy(marketStock.begin(), marketStock.end(), v.market.begin() + long(kMarketListAt));
    v.playerName = store.getText(keys::PlayerName);

    std::vector<int> detail = readLevelDetail(store);
    std::vector<int> batch = getIntArray(store, keys::levelBatch);
    // A stored list of another length is cut or filled with zeros, so that it fits the second half
    // of v.level exactly.
    batch.resize(size_t(kLevelCount), 0);
    std::copy(detail.begin(), detail.end(), v.level.begin());
    std::copy(batch.begin(), batch.end(), v.level.begin() + kLevelCount);
    return v;
}

SaveValues saveValuesOf(KeyValueStore& store) {
    SaveValues v;
    store.readTogether([&] { v = readSaveValues(store); });
    return v;
}

} // namespace qm

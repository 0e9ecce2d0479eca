#include "state/AlStateKey.h"

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "state/ItemStock.h"

namespace qm {

AlStateKey* AlStateKey::instance = nullptr;

const std::array<std::string, 10> AlStateKey::loadingTips = {
    "Come daily and don't forget to collect your reward!",
    "Use gems to speed up your production time.",
    "Use gems for instant truck delivery time.",
    "You can upgrade your truck capacity by tapping on it.",
    "Upgrade farm storage to store more item at a time.",
    "While playing in market area, you need to refill your cart frequently.",
    "All market counters are upgradeable to max 3 levels.",
    "Ship harbor unlocks after completing 25 levels.",
    "Use Organic compound to restore trees.",
    "Don't forget to serve your farm customers to earn extra profit.",
};

const std::array<std::string, 28> AlStateKey::deco_itemsNameKey = {
    "Big Heart Bush", "Small Heart Bush", "Flower Tree", "Flower Tree",
    "Winter Tree", "Winter Tree", "Sapphire Tree", "Sapphire Tree",
    "Sapphire Tree", "Sapphire Tree", "Sun Flower", "Sun Flower",
    "Sun Flower", "Flower Barrel", "Stone Piller", "Banches",
    "wooden fences", "wooden fences", "Dog House", "Park entrance",
    "Pond", "Bridge", "Bridge", "Teapot Statue",
    "Saw hut", "Park Entrance", "FishPole", "Main Entrance",
};

const std::array<std::string, 4> AlStateKey::deco_statueNameKey = {"Pig Statue", "Hen Statue", "Cow Statue",
                                                                   "Crab Statue"};
const std::string& AlStateKey::randomTip(Random& random) {
    return loadingTips[size_t(random.range(0, int(loadingTips.size())))];
}

void AlStateKey::awake() {
    instance = this;
    KeyValueStore* store = engine().service<KeyValueStore>();
    WallClock* clock = engine().service<WallClock>();
    if (!store || !clock) {
        // Nothing to write to: the mirrors keep their first-start values so readers still work.
        logError(std::string("AlStateKey: no ") + (store ? "wall clock" : "state store") +
                 " service; state defaults not written");
        return;
    }
    store_ = store;
    // The first start's defaults are one operation: a crash leaves a fresh game or a full one.
    if (!store->transaction([&] { applyDefaults(*store, *clock); }))
        logError("AlStateKey: the state defaults could not be saved; they are read as defaults until they can");
}

void AlStateKey::onDestroy() {
    if (instance == this) instance = nullptr;
}

namespace {

void intIfAbsent(KeyValueStore& s, const std::string& key, int value) {
    if (!s.hasKey(key)) s.setInt(key, value);
}

void textIfAbsent(KeyValueStore& s, const std::string& key, const std::string& value) {
    if (!s.hasKey(key)) s.setText(key, value);
}

// A stored array is read into its mirror, a missing one written from the mirror's default.
// A stored array of the wrong length is kept as it is in the store; the mirror is cut or padded
// with the defaults so that per-item readers can always index it.
void mirrorArray(KeyValueStore& s, const std::string& key, std::vector<int>& mirror) {
    const std::vector<int> def = mirror;
    if (!s.hasKey(key)) {
        setIntArray(s, key, def);
        return;
    }
    std::vector<int> stored = getIntArray(s, key);
    if (stored.size() != def.size()) {
        logWarn("state key \"" + key + "\" holds " + std::to_string(stored.size()) + " entries, expected " +
                std::to_string(def.size()) + "; missing entries read as their defaults");
        for (size_t i = stored.size(); i < def.size(); ++i) stored.push_back(def[i]);
        stored.resize(def.size());
    }
    mirror = std::move(stored);
}

// An item array: read into its mirror through the one reader, a missing one written as all 0.
void mirrorItems(KeyValueStore& s, const ItemStock& stock, AlStateKey& state) {
    if (s.hasKey(stock.itemsKey)) state.*stock.mirror = stock.read(s);
    else setIntArray(s, stock.itemsKey, state.*stock.mirror);
}

// A settings flag: copied when present, else written as on.
int settingFlag(KeyValueStore& s, const std::string& key) {
    if (s.hasKey(key)) return s.getInt(key, 1);
    s.setInt(key, 1);
    return 1;
}

} // namespace

void AlStateKey::applyDefaults(KeyValueStore& s, const WallClock& clock) {
    const std::string now = ticksToText(clock.nowTicks());

    // 1. Memory flags.
    isBasketTutorial = isStoreTut = isOrderTutorial = isReceptionTut = isOrderFirst = 1;
    isSound = isSfx = isVibration = 1;

    // 2. Player, tutorials, currencies, farm store, truck, fertilizer.
    textIfAbsent(s, keys::PlayerName, "");
    intIfAbsent(s, keys::isTutorialActive, 1);
    intIfAbsent(s, keys::isTutorial_MarketActive, 1);
    intIfAbsent(s, keys::TutorialActiveStep, 0);
    intIfAbsent(s, keys::clickedObjectNo, 0);
    intIfAbsent(s, keys::Total_cash, 500);
    intIfAbsent(s, keys::Total_gem, 50);
    intIfAbsent(s, keys::FarmMainBuildingActive, 0);
    intIfAbsent(s, keys::FarmStoreUpgradeNo, 0);
    intIfAbsent(s, keys::FarmStoreLimit, 50);
    intIfAbsent(s, keys::FarmStoreCurrentCount, 0);
    intIfAbsent(s, keys::TruckUpgradeNo, 1);
    intIfAbsent(s, keys::TruckCapacity, 10);
    intIfAbsent(s, keys::TruckInMarket, 0);
    intIfAbsent(s, keys::fertilizer_Quantity, 10);

    // 3. The farm store's and the truck's arrays.
    mirrorItems(s, ItemStock::farmStore, *this);
    mirrorItems(s, ItemStock::truck, *this);

    // 4. Decorations and statues, not bought.
    for (const char* key : keys::decorations) intIfAbsent(s, key, 0);
    for (const char* key : keys::statues) intIfAbsent(s, key, 0);

    // 5. Crops, factories, farm customers, ship, market store.
    for (const std::string kind : keys::cropKinds) {
        for (int t = 1; t <= kCropTypesPerKind; ++t) {
            intIfAbsent(s, keys::cropIsBought(kind, t), 0);
            intIfAbsent(s, keys::cropBaseNo(kind, t), 1);
            textIfAbsent(s, keys::cropStartedBase(kind, t), "");
            for (int p = 1; p <= kPlotsPerCrop; ++p) textIfAbsent(s, keys::cropPlotStartedTime(kind, t, p), "");
        }
    }
    for (int f = 1; f <= kFactoryCount; ++f) {
        intIfAbsent(s, keys::factoryUpgradeNo(f), 1);
        intIfAbsent(s, keys::factoryBought(f), 0);
        intIfAbsent(s, keys::factoryIsStarted(f), 0);
        intIfAbsent(s, keys::factoryCurrentQuantity(f), 0);
    }
    intIfAbsent(s, keys::CustomerInFarm_no, 0);
    textIfAbsent(s, keys::customerStartDate, now);
    for (int n = 1; n <= kFarmCustomerSlots; ++n) {
        intIfAbsent(s, keys::farmCustomerStatus(n), 0);
        intIfAbsent(s, keys::requestingItem(n), 0);
    }
    intIfAbsent(s, keys::isShipInFarm, 0);
    intIfAbsent(s, keys::shipTurnCount, 0);
    mirrorArray(s, keys::itemNo_ship, itemNo_ship);
    mirrorArray(s, keys::itemNoCount_ship, itemNoCount_ship);
    mirrorArray(s, keys::itemsDone_ship, itemsDone_ship);
    if (s.hasKey(keys::shipCompleteTime)) {
        shipCompleteTime = s.getInt(keys::shipCompleteTime, shipDefaultTripSeconds);
        if (shipCompleteTime <= 0) {
            logWarn(std::string("state key \"") + keys::shipCompleteTime + "\" holds " + std::to_string(shipCompleteTime) +
                    ", not a trip length; using " + std::to_string(shipDefaultTripSeconds) + " s");
            shipCompleteTime = shipDefaultTripSeconds;
        }
    } else {
        shipCompleteTime = shipDefaultTripSeconds;
        s.setInt(keys::shipCompleteTime, shipDefaultTripSeconds);
    }
    mirrorItems(s, ItemStock::marketStore, *this);
    intIfAbsent(s, keys::MarketStoreCurrentCount, 0);
    intIfAbsent(s, keys::MarketStoreLimit, 1000);
    intIfAbsent(s, keys::MarketStoreUpgradeNo, 1);

    // 6. Counters: none owned, then the ones that can never be lost, then all at level 1.
    for (int n = 1; n <= kCounterCount; ++n) intIfAbsent(s, keys::counterBought(n), 0);
    for (int n : alwaysOwnedCounters) s.setInt(keys::counterBought(n), 1);
    for (int n = 1; n <= kCounterCount; ++n) intIfAbsent(s, keys::counterUpgradeNo(n), 1);

    // 7. Cart, running upgrades, daily bonus.
    intIfAbsent(s, keys::cart_upgradeNo, 1);
    textIfAbsent(s, keys::UpgradingCounterList, "");
    textIfAbsent(s, keys::CurDate3, now);
    intIfAbsent(s, keys::currentDay, 0);

    // 8. Settings.
    isSound = settingFlag(s, keys::isSound);
    isSfx = settingFlag(s, keys::isSfx);
    isVibration = settingFlag(s, keys::isVibration);

    // 9. Truck trip length from its level.
    int truckLevel = s.getInt(keys::TruckUpgradeNo, 1);
    if (truckLevel >= 1 && truckLevel <= int(truckTripSeconds.size())) {
        truckCompleteTime = truckTripSeconds[size_t(truckLevel - 1)];
    } else {
        logWarn(std::string("state key \"") + keys::TruckUpgradeNo + "\" holds " + std::to_string(truckLevel) +
                ", not a truck level; trips take " + std::to_string(truckTripSeconds[0]) + " s");
        truckCompleteTime = truckTripSeconds[0];
    }

    // 10. Rating prompt.
    intIfAbsent(s, keys::isRateUsDone, 0);
    intIfAbsent(s, keys::rateUsCount, 0);
}

} // namespace qm

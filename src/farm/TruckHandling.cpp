#include "farm/TruckHandling.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "farm/Farm_UIHandling.h"
#include "farm/TruckMoveHandling.h"
#include "farm/cameraMovement.h"
#include "platform/KeyValueStore.h"
#include "platform/Notifications.h"
#include "platform/StateHelpers.h"
#include "progression/ItemUnlock.h"
#include "shell/ClockText.h"
#include "shell/Prompts.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/AlStateKey.h"
#include "state/GameOutbound.h"
#include "state/ItemStock.h"
#include "state/Operation.h"
#include "state/StateKeys.h"

namespace qm {

TruckHandling* TruckHandling::instance = nullptr;

namespace {
constexpr const char* kClock = "truckTimer";
constexpr const char* kReturn = "resetTruck_anim";
constexpr const char* kReturnClip = "truckReturn";
constexpr const char* kUnloadClip = "truckUnloading";
constexpr const char* kItemClip = "itemPop";
constexpr const char* kRefusedClip = "scale2";
constexpr int kArrivedStep = 44;  // the farm tutorial's step after the first delivery
constexpr double kReturnWait = 4, kReturnDrive = 4.2;

std::string storeItem(int n) { return "prompt/storeItem/UIGrid/item" + std::to_string(n); }
std::string truckItem(int n) { return "prompt/truckItem/UIGrid/item" + std::to_string(n); }

// Item n of a grid button named "item" + n; 0 for any other name.
int itemOf(const Node* button) {
    if (!button || button->name.rfind("item", 0) != 0) return 0;
    auto n = parseInt32(button->name.substr(4));
    return n && *n >= 1 && *n <= kItemCount ? *n : 0;
}

// Open and not closing: a closing prompt's buttons do nothing.
bool promptOpen(const Node* panel) { return panel && panel->activeSelf() && !panel->ignoresClicks; }

void setText(Node* parent, const std::string& path, const std::string& text) {
    if (Node* n = scenePart(parent, path)) n->setText(text);
}

void setSprite(Node* node, const std::string& id) {
    if (node && node->sprite && !id.empty()) node->sprite->id = id;
}

// The first delivery reached the market, by itself or instantly: the tutorial shows its
// congratulation step, once, with the bubble tap on.
void tutorialArrived(Engine& engine, KeyValueStore& s) {
    if (s.getInt(keys::TutorialActiveStep) >= kArrivedStep) return;
    s.setInt(keys::TutorialActiveStep, kArrivedStep);
    outbound(engine).farmTutorial().resetTutorial(true, false);
}

float share(int part, int whole) { return whole > 0 ? std::clamp(float(part) / float(whole), 0.f, 1.f) : 0.f; }

std::string fraction(int a, int b) { return std::to_string(a) + "/" + std::to_string(b); }

// The prompts open and close on the hub, as every farm prompt does, so a close started by its
// cross button and a reopening from here act on the same pending hide.
Component& promptOwner(Component& self) {
    return Farm_UIHandling::FUM ? static_cast<Component&>(*Farm_UIHandling::FUM) : self;
}

const std::string& itemSprite(int n, bool unlocked) {
    static const std::string none;
    Farm_UIHandling* hub = Farm_UIHandling::FUM;
    if (!hub) return none;
    const auto& list = unlocked ? hub->countersItem : hub->bwCounterItem;
    return size_t(n - 1) < list.size() ? list[size_t(n - 1)] : none;
}

void notEnoughGems() {
    if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->notEnoughtCoinGem(2);
    else SoundController::play("errorSound");
}
} // namespace

void TruckHandling::describe(Fields& f) {
    f.notificationId("truckNotficationID", truckNotficationID);
    f.text("truckDes", truckDes);
    f.node("truckObj", truckObj);
    f.node("truckFarmPos", truckFarmPos);
    f.node("truckMarketPos", truckMarketPos);
    f.node("truckTime1", truckTime1, false);
    f.node("truckTime2", truckTime2, false);
    f.node("truckTimerFill", truckTimerFill, false);
    f.node("truckTimerFill2", truckTimerFill2, false);
    f.node("unloading", unloading, false);
    f.node("FarmStore_panel", FarmStore_panel, false);
    f.node("Truck_panel", Truck_panel, false);
    f.nodes("loads", loads);
    f.nodes("smoke", smoke);
    for (const char* clip : {kReturnClip, kUnloadClip, kItemClip, kRefusedClip}) f.requireClip(clip);
}

void TruckHandling::ops(Ops& o) {
    o.add("TruckBtn_farm", [this](Node*) { TruckBtn_farm(); });
    o.add("addItemToTruck", [this](Node* b) { addItemToTruck(b); });
    o.add("subItemFromTruck", [this](Node* b) { subItemFromTruck(b); });
    o.add("proceedTruck", [this](Node*) { proceedTruck(); });
    o.add("TruckBtnUI_farm", [this](Node*) { TruckBtnUI_farm(); });
    o.add("UpgradeTruck", [this](Node*) { UpgradeTruck(); });
    o.add("InstantProcessTruck", [this](Node*) { InstantProcessTruck(); });
}

void TruckHandling::awake() {
    instance = this;
    if (!mover()) logWarn("TruckHandling: the truck has no TruckMoveHandling; it stands still");
}

void TruckHandling::onDestroy() {
    if (instance == this) instance = nullptr;
}

KeyValueStore* TruckHandling::store() const { return engine().service<KeyValueStore>(); }

TruckMoveHandling* TruckHandling::mover() const { return get<TruckMoveHandling>(); }

bool TruckHandling::tutorial() const {
    KeyValueStore* s = store();
    return s && getFlag(*s, keys::isTutorialActive);
}

bool TruckHandling::tripUnderWay() const {
    KeyValueStore* s = store();
    return s && s->getInt(keys::TruckInMarket) == 1;
}

int TruckHandling::tripSeconds() const {
    return AlStateKey::instance ? AlStateKey::instance->truckCompleteTime : AlStateKey::truckTripSeconds[0];
}

// Loading prompt.

void TruckHandling::TruckBtn_farm() {
    KeyValueStore* s = store();
    if (!s || !FarmStore_panel || tripUnderWay()) {
        // Nothing opens, so nothing would free the camera the tap stopped.
        cameraMovement::isStopCameraFun = false;
        return;
    }
    cameraMovement::isStopCameraFun = true;
    std::vector<int> units = ItemStock::farmStore.read(*s);
    std::vector<bool> unlocked(kItemCount, false);
    for (int n = 1; n <= kItemCount; ++n) {
        unlocked[size_t(n - 1)] = isItemUnlock(*s, n);
        if (!unlocked[size_t(n - 1)]) units[size_t(n - 1)] = 0;  // a locked item is not loaded
    }
    load_ = TruckLoad(units, s->getInt(keys::TruckCapacity, 10));
    for (int n = 1; n <= kItemCount; ++n) {
        bool open = unlocked[size_t(n - 1)];
        Node* item = scenePart(FarmStore_panel, storeItem(n));
        setSprite(item, itemSprite(n, open));
        if (Node* count = item ? item->findChild("count") : nullptr) {
            count->setText(std::to_string(units[size_t(n - 1)]));
            count->setActive(open);
        }
        showScenePart(item, "plus", open && units[size_t(n - 1)] > 0);
        Node* onTruck = scenePart(FarmStore_panel, truckItem(n));
        setText(onTruck, "count", "0");
        setSprite(scenePart(onTruck, "item"), itemSprite(n, true));
        for (const char* part : {"item", "count", "minus"}) showScenePart(onTruck, part, false);
    }
    showLoadLabels();
    showScenePart(FarmStore_panel, "prompt/startBtn", false);
    if (tutorial()) {
        showScenePart(FarmStore_panel, "prompt/crossBtn", false);
        showScenePart(FarmStore_panel, "prompt/Arrow_truckTut", true);
        outbound(engine()).farmTutorial().resetTutorial(true, true);
    } else {
        showScenePart(FarmStore_panel, "prompt/crossBtn", true);
        showScenePart(FarmStore_panel, "prompt/Arrow_truckTut", false);
        outbound(engine()).ads().showBanners();
    }
    openPrompt(promptOwner(*this), FarmStore_panel);
}

void TruckHandling::showLoadLabels() {
    KeyValueStore* s = store();
    if (!s) return;
    int farm = s->getInt(keys::FarmStoreCurrentCount), limit = s->getInt(keys::FarmStoreLimit);
    int left = farm - load_.total();
    setText(FarmStore_panel, "prompt/FarmStoreCapacity", fraction(left, limit));
    setText(FarmStore_panel, "prompt/MarketStoreCapacity",
            fraction(s->getInt(keys::MarketStoreCurrentCount), s->getInt(keys::MarketStoreLimit)));
    setText(FarmStore_panel, "prompt/TruckCurrentCapacity", fraction(load_.total(), load_.capacity()));
    if (Node* bar = scenePart(FarmStore_panel, "prompt/farmStoreBar/fill")) bar->setFill(share(left, limit));
    if (Node* bar = scenePart(FarmStore_panel, "prompt/truckBar/fill")) bar->setFill(share(load_.total(), load_.capacity()));
}

void TruckHandling::showStartButton() {
    if (!tutorial()) {
        showScenePart(FarmStore_panel, "prompt/startBtn", load_.total() > 0);
        return;
    }
    // The tutorial loads everything there is, or a full truck, before it lets the truck go.
    if ((load_.storeLeft() <= 0 || load_.total() >= load_.capacity()) && !scenePartShown(FarmStore_panel, "prompt/startBtn")) {
        showScenePart(FarmStore_panel, "prompt/startBtn", true);
        outbound(engine()).farmTutorial().resetTutorial(true, true);
    }
    for (auto [arrow, item] : {std::pair{"1", 1}, {"2", 7}, {"3", 10}})
        if (load_.leftInStore(item) <= 0) showScenePart(FarmStore_panel, std::string("prompt/Arrow_truckTut/") + arrow, false);
}

void TruckHandling::addItemToTruck(Node* button) {
    int n = itemOf(button);
    if (!promptOpen(FarmStore_panel) || n == 0) return;
    if (load_.add(n)) {
        setText(button, "count", std::to_string(load_.leftInStore(n)));
        if (load_.leftInStore(n) <= 0) showScenePart(button, "plus", false);
        Node* onTruck = scenePart(FarmStore_panel, truckItem(n));
        setText(onTruck, "count", std::to_string(load_.onTruck(n)));
        for (const char* part : {"item", "count", "minus"}) showScenePart(onTruck, part, true);
        showLoadLabels();
        playNodeAnimation(engine(), button, kItemClip);
        SoundController::play("itemPlusSound");
    } else {
        playNodeAnimation(engine(), button, kRefusedClip);
        SoundController::play("errorSound");
    }
    showStartButton();
}

void TruckHandling::subItemFromTruck(Node* button) {
    int n = itemOf(button);
    if (!promptOpen(FarmStore_panel) || n == 0) return;
    if (tutorial() && scenePartShown(FarmStore_panel, "prompt/startBtn")) return;
    if (!load_.remove(n)) {
        playNodeAnimation(engine(), button, kRefusedClip);
        SoundController::play("errorSound");
    } else {
        setText(button, "count", std::to_string(load_.onTruck(n)));
        Node* inStore = scenePart(FarmStore_panel, storeItem(n));
        setText(inStore, "count", std::to_string(load_.leftInStore(n)));
        showScenePart(inStore, "plus", true);
        if (load_.onTruck(n) <= 0)
            for (const char* part : {"item", "count", "minus"}) showScenePart(button, part, false);
        showLoadLabels();
        playNodeAnimation(engine(), button, kItemClip);
        SoundController::play("itemMinusSound");
    }
    showScenePart(FarmStore_panel, "prompt/startBtn", tutorial() ? load_.storeLeft() <= 0 : load_.total() > 0);
}

void TruckHandling::proceedTruck() {
    KeyValueStore* s = store();
    HostActivity* host = engine().service<HostActivity>();
    if (!s || !promptOpen(FarmStore_panel) || tripUnderWay() || load_.total() <= 0) return;
    if (!host) {
        logError("TruckHandling: no host to time the trip; the truck stays");
        return;
    }
    if (!s->canWrite()) {
        SoundController::play("errorSound");
        return;
    }
    // The trip, its load and its clock are kept together: a kill leaves either no trip or all of it.
    bool saved = withinOperation(engine(), [&] {
        s->setInt(keys::TruckInMarket, 1);
        std::vector<int> farm = ItemStock::farmStore.read(*s), truck = ItemStock::truck.read(*s);
        for (int n = 1; n <= kItemCount; ++n) {
            int moved = std::min(load_.onTruck(n), farm[size_t(n - 1)]);
            farm[size_t(n - 1)] -= moved;
            truck[size_t(n - 1)] += moved;
        }
        ItemStock::farmStore.write(*s, farm);
        ItemStock::truck.write(*s, truck);
        scheduleNotification(*host, truckDes, tripSeconds(), truckNotficationID);
    });
    if (!saved) {
        // A host that keeps its timers apart from the save must not announce a trip that never left.
        cancelNotification(*host, truckDes, tripSeconds(), truckNotficationID);
        SoundController::play("errorSound");
        return;
    }
    load_ = TruckLoad();
    closePrompt(promptOwner(*this), FarmStore_panel);
    cameraMovement::isStopCameraFun = false;
    checkForTruckProcess();
    if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->resetStoreLbl();
    if (TruckMoveHandling* m = mover()) {
        m->currentpoint = 0;
        m->drive();
    }
    if (tutorial()) outbound(engine()).farmTutorial().resetTutorial(true, true);
    SoundController::play("truckHornSound");
    showSmoke(true);
    outbound(engine()).ads().hideBanners();
}

// Trip.

void TruckHandling::checkForTruckProcess() {
    KeyValueStore* s = store();
    if (!s) return;
    TruckMoveHandling* m = mover();
    // A return still under way ends here: the truck stands at the farm now.
    endReturn();
    if (!tripUnderWay()) {
        placeTruck(truckFarmPos);
        setTruckTappable(true);
        if (m) m->stopTruck();
        showLoads(false);
        if (s->getInt(keys::TruckInMarket) != 0) s->setInt(keys::TruckInMarket, 0);
        return;
    }
    HostActivity* host = engine().service<HostActivity>();
    RemainingTruckTime = host ? std::max(0, secondsLeft(*host, truckNotficationID)) : 0;
    if (RemainingTruckTime > 0) {
        setTruckTappable(false);
        if (m) {
            if (tripSeconds() - RemainingTruckTime < kLeavingSeconds) {
                m->drive();
                showSmoke(true);
            } else {
                m->SetTruckoutside();
            }
            m->startTruck();
        }
        showLoads(true);
    }
    cancelInvoke(kClock);
    invokeRepeating(kClock, 0, 1, [this] { truckTimer(); });
}

void TruckHandling::showClock(const std::string& text, float progress) {
    for (Node* label : {truckTime1, truckTime2})
        if (label) label->setText(text);
    for (Node* bar : {truckTimerFill, truckTimerFill2})
        if (bar) bar->setFill(progress);
}

void TruckHandling::truckTimer() {
    if (RemainingTruckTime > 0) {
        showClock(clockText(RemainingTruckTime), 1.f - share(RemainingTruckTime, tripSeconds()));
        --RemainingTruckTime;
        TruckMoveHandling* m = mover();
        bool atMarket = m && truckMarketPos && m->position().xy() == truckMarketPos->worldPosition().xy();
        if (m && RemainingTruckTime <= kLastLegSeconds && !m->isTruckMoving && !atMarket) m->drive();
        return;
    }
    arrive();
}

void TruckHandling::arrive() {
    showClock("Reached", 1.f);
    // A load that could not be saved into the market stays on the truck; the clock tries again.
    if (!handleTruckAfterReach()) return;
    cancelInvoke(kClock);
    placeTruck(truckMarketPos);
    if (TruckMoveHandling* m = mover()) m->truckReached();
    if (promptOpen(Truck_panel)) showScenePart(Truck_panel, "prompt/InstantReach", false);
    KeyValueStore* s = store();
    if (tutorial() && s) {
        tutorialArrived(engine(), *s);
    } else {
        startSequence(kReturn, resetTruck_anim());
    }
}

void TruckHandling::unloadInto(KeyValueStore& s) {
    std::vector<int> truck = ItemStock::truck.read(s), market = ItemStock::marketStore.read(s);
    for (size_t i = 0; i < market.size(); ++i) market[i] += truck[i];
    s.setInt(keys::TruckInMarket, 0);
    ItemStock::truck.write(s, std::vector<int>(size_t(kItemCount), 0));
    ItemStock::marketStore.write(s, market);
    if (HostActivity* host = engine().service<HostActivity>()) cancelNotification(*host, truckDes, tripSeconds(), truckNotficationID);
}

bool TruckHandling::handleTruckAfterReach() {
    KeyValueStore* s = store();
    if (!s) return false;
    // The market gains the load and the truck loses it in one save, so a kill between the two
    // cannot unload it twice.
    if (tripUnderWay() && !withinOperation(engine(), [&] { unloadInto(*s); })) {
        logWarn("TruckHandling: the load could not be saved into the market store; it stays on the truck");
        return false;
    }
    RemainingTruckTime = 0;
    for (Node* bar : {truckTimerFill, truckTimerFill2})
        if (bar) bar->setFill(0);
    if (truckTime1) truckTime1->setText("start");
    if (unloading) {
        unloading->setActive(true);
        playNodeAnimation(engine(), unloading, kUnloadClip);
    }
    showSmoke(false);
    return true;
}

Task TruckHandling::resetTruck_anim() {
    co_await wait(kReturnWait);
    playNodeAnimation(engine(), truckObj, kReturnClip);
    co_await wait(kReturnDrive);
    showTruckWhole();
    placeTruck(truckFarmPos);
    setTruckTappable(true);
    showLoads(false);
    if (TruckMoveHandling* m = mover()) m->stopTruck();
}

void TruckHandling::endReturn() {
    stopSequence(kReturn);
    showTruckWhole();
}

void TruckHandling::showTruckWhole() {
    if (truckObj && truckObj->animator && truckObj->animator->clip == kReturnClip) {
        truckObj->animator->playing = false;
        truckObj->animator->clip.clear();
        truckObj->alpha = truckObj->animator->baseAlpha;
    }
    if (unloading) unloading->setActive(false);
}

void TruckHandling::placeTruck(Node* at) {
    TruckMoveHandling* m = mover();
    if (m && at) m->placeAt(at->worldPosition());
}

void TruckHandling::setTruckTappable(bool tappable) {
    if (truckObj && truckObj->collider) truckObj->collider->enabled = tappable;
}

void TruckHandling::showLoads(bool shown) {
    for (Node* box : loads)
        if (box) box->setActive(shown);
}

void TruckHandling::showSmoke(bool shown) {
    for (Node* puff : smoke)
        if (puff) puff->setActive(shown);
}

// Truck prompt.

void TruckHandling::showUpgrade(int level, int capacity) {
    Node* button = scenePart(Truck_panel, "prompt/Upgrade/upgradeBtn");
    Farm_UIHandling* hub = Farm_UIHandling::FUM;
    if (level < kMaxLevel) {
        showScenePart(button, "amount", true);
        setText(button, "amount", std::to_string(AlStateKey::truckUpgradePrice[size_t(std::max(1, level) - 1)]));
        setText(Truck_panel, "prompt/Upgrade/capacity", std::to_string(capacity) + " - " + std::to_string(capacity + kCapacityStep));
        setText(button, "Label", "Upgrade");
        if (hub) setSprite(button, hub->upgradeButtonSprite);
    } else {
        showScenePart(button, "amount", false);
        setText(Truck_panel, "prompt/Upgrade/capacity", std::to_string(capacity));
        setText(button, "Label", "upgraded");
        if (hub) setSprite(button, hub->greyButton);
    }
}

void TruckHandling::TruckBtnUI_farm() {
    KeyValueStore* s = store();
    if (!s || !Truck_panel) return;
    bool trip = tripUnderWay();
    if (!trip && tutorial()) return;
    cameraMovement::isStopCameraFun = true;
    showScenePart(Truck_panel, "prompt/Upgrade", !trip);
    showScenePart(Truck_panel, "prompt/InstantReach", trip);
    if (!trip) {
        levelShown_ = s->getInt(keys::TruckUpgradeNo, 1);
        showUpgrade(levelShown_, s->getInt(keys::TruckCapacity, 10));
    } else {
        showScenePart(Truck_panel, "prompt/InstantReach/instantBtn", true);
        setText(Truck_panel, "prompt/InstantReach/instantBtn/amount",
                tutorial() ? "Free" : std::to_string(AlStateKey::truckInstantReachPrice));
        if (truckTime2 && RemainingTruckTime > 0) truckTime2->setText(clockText(RemainingTruckTime));
        if (tutorial()) outbound(engine()).farmTutorial().resetTutorial(true, true);
    }
    openPrompt(promptOwner(*this), Truck_panel);
    if (!tutorial()) outbound(engine()).ads().showBanners();
}

void TruckHandling::UpgradeTruck() {
    KeyValueStore* s = store();
    if (!s || !promptOpen(Truck_panel) || !scenePartShown(Truck_panel, "prompt/Upgrade")) return;
    int level = s->getInt(keys::TruckUpgradeNo, 1), capacity = s->getInt(keys::TruckCapacity, 10);
    // The prompt must still show the truck at the level it was opened for.
    if (level != levelShown_ || level < 1) {
        logInfo("UpgradeTruck: the prompt no longer shows the truck as it is; nothing paid");
        return;
    }
    if (level >= kMaxLevel) {
        showUpgrade(level, capacity);
        SoundController::play("errorSound");
        return;
    }
    int price = AlStateKey::truckUpgradePrice[size_t(level - 1)];
    int gems = s->getInt(keys::Total_gem);
    if (gems < price) {
        notEnoughGems();
        return;
    }
    if (!s->canWrite()) {
        SoundController::play("errorSound");
        return;
    }
    bool saved = s->transaction([&] {
        s->setInt(keys::TruckUpgradeNo, level + 1);
        s->setInt(keys::TruckCapacity, capacity + kCapacityStep);
        s->setInt(keys::Total_gem, gems - price);
    });
    if (!saved) {
        SoundController::play("errorSound");
        return;
    }
    if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->resetCoinGemLbl();
    levelShown_ = level + 1;
    showUpgrade(level + 1, capacity + kCapacityStep);
    SoundController::play("upgradeOrPurchaseSound");
}

void TruckHandling::InstantProcessTruck() {
    KeyValueStore* s = store();
    if (!s || !promptOpen(Truck_panel) || !scenePartShown(Truck_panel, "prompt/InstantReach")) return;
    bool guided = tutorial();
    int price = guided ? 0 : AlStateKey::truckInstantReachPrice;
    int gems = s->getInt(keys::Total_gem);
    if (gems < price || !tripUnderWay()) {
        notEnoughGems();
        return;
    }
    if (!s->canWrite()) {
        SoundController::play("errorSound");
        return;
    }
    // The gems and the unloading in one save: paid once, unloaded once.
    bool saved = withinOperation(engine(), [&] {
        if (price > 0) s->setInt(keys::Total_gem, gems - price);
        unloadInto(*s);
    });
    if (!saved) {
        SoundController::play("errorSound");
        return;
    }
    if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->resetCoinGemLbl();
    handleTruckAfterReach();
    closePrompt(promptOwner(*this), Truck_panel);
    cameraMovement::isStopCameraFun = false;
    if (guided) tutorialArrived(engine(), *s);
    placeTruck(truckMarketPos);
    if (TruckMoveHandling* m = mover()) m->truckReached();
    SoundController::play("truckInstantSound");
    outbound(engine()).ads().hideBanners();
}

} // namespace qm

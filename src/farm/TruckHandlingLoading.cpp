// The truck's loading prompt: the farm store's goods put on the truck one by one, and the start.
#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/Farm_UIHandling.h"
#include "farm/TruckHandling.h"
#include "farm/TruckHandlingParts.h"
#include "farm/TruckMoveHandling.h"
#include "farm/cameraMovement.h"
#include "platform/KeyValueStore.h"
#include "platform/Notifications.h"
#include "platform/StateHelpers.h"
#include "progression/ItemUnlock.h"
#include "shell/Prompts.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/GameOutbound.h"
#include "state/ItemStock.h"
#include "state/Operation.h"
#include "state/StateKeys.h"

namespace qm {

using namespace truck;

namespace {
std::string storeItem(int n) { return "prompt/storeItem/UIGrid/item" + std::to_string(n); }
std::string truckItem(int n) { return "prompt/truckItem/UIGrid/item" + std::to_string(n); }

// Item n of a grid button named "item" + n; 0 for any other name.
int itemOf(const Node* button) {
    if (!button || button->name.rfind("item", 0) != 0) return 0;
    // The range check is what lets callers use n - 1 as an index into the count vectors: "item7"
    // gives 7, while "item0" or a number above kItemCount gives 0 and the tap is ignored.
    auto n = parseInt32(button->name.substr(4));
    return n && *n >= 1 && *n <= kItemCount ? *n : 0;
}

std::string fraction(int a, int b) { return std::to_string(a) + "/" + std::to_string(b); }

// Returns by reference, so the "nothing to show" result is a static string that outlives the call.
// A sprite list shorter than the item count also ends there instead of being read past its end.
const std::string& itemSprite(int n, bool unlocked) {
    static const std::string none;
    Farm_UIHandling* hub = Farm_UIHandling::FUM;
    if (!hub) return none;
    const auto& list = unlocked ? hub->countersItem : hub->bwCounterItem;
    return size_t(n - 1) < list.size() ? list[size_t(n - 1)] : none;
}
} // namespace

// Takes a fresh snapshot of the farm store, builds load_ from it and redraws each row of both
// grids from that, so a selection left over from an earlier opening is dropped. The taps that
// follow work on load_ alone; the save is not touched until proceedTruck().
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
        // Zeroing the count in the snapshot, and not just hiding the plus, also keeps locked goods
        // out of storeLeft(). Otherwise the tutorial would wait for units that cannot be loaded.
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
    // Hidden because the new load is empty. In the tutorial showStartButton() also relies on this:
    // it moves the step on only when it finds the button still hidden.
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

// Shows the stores as they would be if the truck left now. With 12 units saved in the farm store,
// a limit of 50 and 3 on the truck, the label reads "9/50" and the bar fills to 0.18, though the
// saved count is still 12. The market's figure is the saved one, as the load only counts there
// after the trip.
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
        // The test for a hidden button lets this run once: further taps on a full truck find the
        // button shown and leave the tutorial's step alone.
        outbound(engine()).farmTutorial().resetTutorial(true, true);
    }
    // Pairs each tutorial arrow with the item it belongs to and hides it once none of that item is
    // left to load, so arrow "2" goes when item 7 runs out.
    for (auto [arrow, item] : {std::pair{"1", 1}, {"2", 7}, {"3", 10}})
        if (load_.leftInStore(item) <= 0) showScenePart(FarmStore_panel, std::string("prompt/Arrow_truckTut/") + arrow, false);
}

// The button is the item's row in the store grid, and its name gives the item number. load_.add()
// decides whether the unit fits; the labels are then rewritten from load_ and not counted up on
// their own, so they cannot drift from what will be sent.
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
    // Once the tutorial has offered the start, nothing comes off the truck again, so the load that
    // completed the step is the one that leaves.
    if (tutorial() && scenePartShown(FarmStore_panel, "prompt/startBtn")) return;
    if (!load_.remove(n)) {
        playNodeAnimation(engine(), button, kRefusedClip);
        SoundController::play("errorSound");
    } else {
        // Here the button is the row in the truck grid, so the matching store row has to be looked
        // up by number to give the unit back and show its plus again.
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

// Turns the prompt's load into a trip. The checks come first, then the save, and only after the
// save has succeeded are the prompt, the clock and the drawing changed, so a failed save leaves
// the prompt open with its load intact.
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
            // The store is read again here, and the load is capped by what it holds now: with 4
            // chosen and 3 left, 3 are moved. The farm count cannot go below zero and no unit is
            // made from nothing.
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
    // An empty load has no store behind it, so add() and remove() refuse each item until
    // TruckBtn_farm() builds a new one.
    load_ = TruckLoad();
    closePrompt(promptOwner(*this), FarmStore_panel);
    cameraMovement::isStopCameraFun = false;
    // Has to follow the save, since it reads the trip and the host's remaining time back to start
    // the clock. It also ends a return still playing.
    checkForTruckProcess();
    if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->resetStoreLbl();
    if (TruckMoveHandling* m = mover()) {
        // stopTruck() leaves currentpoint where the last drive ended, so the path is set back to
        // its first point before driving off.
        m->currentpoint = 0;
        m->drive();
    }
    if (tutorial()) outbound(engine()).farmTutorial().resetTutorial(true, true);
    SoundController::play("truckHornSound");
    showSmoke(true);
    outbound(engine()).ads().hideBanners();
}

} // namespace qm

// The truck prompt: the upgrade while the truck is at the farm, the instant arrival during a trip.
#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/Farm_UIHandling.h"
#include "farm/TruckHandling.h"
#include "farm/TruckHandlingParts.h"
#include "farm/TruckMoveHandling.h"
#include "farm/cameraMovement.h"
#include "platform/KeyValueStore.h"
#include "shell/ClockText.h"
#include "shell/Prompts.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/AlStateKey.h"
#include "state/GameOutbound.h"
#include "state/Operation.h"
#include "state/StateKeys.h"

namespace qm {

using namespace truck;

namespace {
constexpr int kTruckButtonStep = 42;  // the farm tutorial's step that asks for this prompt

// Without the hub there is no notice to open, so the error sound is what still answers the tap.
void notEnoughGems() {
    if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->notEnoughtCoinGem(2);
    else SoundController::play("errorSound");
}
} // namespace

// Draws the upgrade side for the given level without reading the save, so UpgradeTruck() can call
// it again with the new values after paying. Below kMaxLevel it shows a price and the gain; at
// kMaxLevel the price is hidden and the button turns grey.
void TruckHandling::showUpgrade(int level, int capacity) {
    Node* button = scenePart(Truck_panel, "prompt/Upgrade/upgradeBtn");
    Farm_UIHandling* hub = Farm_UIHandling::FUM;
    if (level < kMaxLevel) {
        showScenePart(button, "amount", true);
        // Prices are stored from level 1 at index 0, so level 2 reads index 1. The max keeps a
        // saved level of 0 from reading before the start of the table.
        setText(button, "amount", std::to_string(AlStateKey::truckUpgradePrice[size_t(std::max(1, level) - 1)]));
        // With a capacity of 10 and a step of 5 this reads "10 - 15".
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
    // Returns before the camera is stopped, since no prompt opens that could free it again.
    if (!trip && tutorial()) return;
    cameraMovement::isStopCameraFun = true;
    showScenePart(Truck_panel, "prompt/Upgrade", !trip);
    showScenePart(Truck_panel, "prompt/InstantReach", trip);
    if (!trip) {
        // Remembered so that UpgradeTruck() can tell whether the level, and so the price on the
        // button, is still the one the player saw.
        levelShown_ = s->getInt(keys::TruckUpgradeNo, 1);
        showUpgrade(levelShown_, s->getInt(keys::TruckCapacity, 10));
    } else {
        showScenePart(Truck_panel, "prompt/InstantReach/instantBtn", true);
        setText(Truck_panel, "prompt/InstantReach/instantBtn/amount",
                tutorial() ? "Free" : std::to_string(AlStateKey::truckInstantReachPrice));
        // Nothing is paid in gems for the free one, and its word would run under the gem.
        showScenePart(Truck_panel, "prompt/InstantReach/instantBtn/amount/gem", !tutorial());
        // The clock writes this label once a second; filling it in here saves the prompt from
        // opening with an older text.
        if (truckTime2 && RemainingTruckTime > 0) truckTime2->setText(clockText(RemainingTruckTime));
        // Only the step that asks for this prompt moves on: a prompt closed and opened again does not.
        if (tutorial() && !outbound(engine()).farmTutorial().stepDone(kTruckButtonStep, true))
            outbound(engine()).farmTutorial().resetTutorial(true, false);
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
    // The checks above leave level between 1 and kMaxLevel - 1, so the index is 0 or 1.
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
    // Level, capacity and gems change in one transaction, so the player can neither pay without
    // the upgrade nor get it free. At level 1 with capacity 10, it saves level 2 and capacity 15
    // along with the lowered gems.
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
    // The prompt stays open and now shows the next level. Without this the next tap would fail the
    // comparison with levelShown_ and be refused.
    levelShown_ = level + 1;
    showUpgrade(level + 1, capacity + kCapacityStep);
    SoundController::play("upgradeOrPurchaseSound");
}

// Ends a trip early, for gems or free in the tutorial. The payment and the unloading are saved
// first; the clock, prompt and drawing follow only if that worked, so a failed save leaves the
// trip running and the gems unspent.
void TruckHandling::InstantProcessTruck() {
    KeyValueStore* s = store();
    if (!s || !promptOpen(Truck_panel) || !scenePartShown(Truck_panel, "prompt/InstantReach")) return;
    // Read once at the start, so the free price and the tutorial's arrival step further down rest
    // on the same answer.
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
        // Called directly and not through handleTruckAfterReach(), so that the unloading falls
        // inside the same operation as the payment.
        unloadInto(*s);
    });
    if (!saved) {
        SoundController::play("errorSound");
        return;
    }
    if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->resetCoinGemLbl();
    // The load is already in the market and the truck's counts are zero, so this cannot add it
    // again; it is needed to reset the clock display and show the unloading. It leaves the
    // repeating clock running: the next tick finds RemainingTruckTime at 0 and goes through
    // arrive(), which cancels the clock and, outside the tutorial, starts the return.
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

// The ship's prompt and what its buttons pay: packing a box, sailing, the instant return, and the
// reward collected with a tap on the ship once it is back.
#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/Farm_UIHandling.h"
#include "farm/InstantBuyPrompt.h"
#include "farm/ShipHandling.h"
#include "farm/cameraMovement.h"
#include "platform/KeyValueStore.h"
#include "platform/Notifications.h"
#include "platform/StateHelpers.h"
#include "progression/LevelProgress.h"
#include "shell/Prompts.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/AlStateKey.h"
#include "state/GameOutbound.h"
#include "state/ItemStock.h"
#include "state/Operation.h"
#include "state/SavedState.h"
#include "state/StateKeys.h"

namespace qm {

namespace {
constexpr const char* kNextCheck = "checkForShip";
constexpr float kNextOrderDelay = 30;
// Outline of a box's "asked/held" text when the store is short of the units; the other colour is
// for enough of them.
const Color kShortOutline{1, 0, 0, 1};
const Color kEnoughOutline{0, 0.4f, 0.05f, 1};

void setSprite(Node* node, const std::string& id) {
    if (node && node->sprite && !id.empty()) node->sprite->id = id;
}

// k from a box named "box" + k; 0 for anything else.
int boxNumber(const Node* box) {
    // Searching backwards from position 0 can match only at the start of the name, so this tests
    // the prefix.
    if (!box || box->name.rfind("box", 0) != 0) return 0;
    // "box2" gives 2, while "box7" parses but lies outside the three boxes and gives 0. Callers
    // index arrays with k - 1, so 0 has to be turned away first.
    auto k = parseInt32(box->name.substr(3));
    return k && *k >= 1 && *k <= kShipBoxes ? *k : 0;
}
} // namespace

bool ShipHandling::promptOpen() const { return Ship_panel && Ship_panel->activeSelf() && !Ship_panel->ignoresClicks; }

// The hub opens and closes every farm prompt, so a close started by its close button and a
// reopening here are one sequence.
Component& ShipHandling::promptOwner() {
    if (Farm_UIHandling::FUM) return *Farm_UIHandling::FUM;
    return *this;
}

void ShipHandling::frozen(bool on) { cameraMovement::isStopCameraFun = on; }

void ShipHandling::closeShipPrompt() {
    // The camera is freed in the callback handed to closePrompt, not at once as frozen(false)
    // would do.
    closePrompt(promptOwner(), Ship_panel, kPromptHideDelay, [] { cameraMovement::isStopCameraFun = false; });
}

void ShipHandling::ShipClick_btn() {
    KeyValueStore* s = store();
    // Without a store the tap counts as one on a ship with no order, so s is known to be non-null
    // once the state is waiting or sailing.
    int state = s ? s->getInt(keys::isShipInFarm) : kNoOrder;
    if (state == kBack) {
        collectReward();
        return;
    }
    if ((state != kWaiting && state != kSailing) || !Ship_panel) {
        if (state == kWaiting || state == kSailing) logWarn("ShipHandling: the farm has no Ship_panel to open");
        // A tap that opens nothing must leave the camera movable.
        frozen(false);
        return;
    }
    frozen(true);
    // Filled before opening, and also when the prompt is already open, so another tap refreshes
    // its contents without opening it twice.
    fillPrompt(*s, state);
    if (!promptOpen()) openPrompt(promptOwner(), Ship_panel);
    outbound(engine()).ads().showBanners();
}

// The panel has two halves: the boxes with the sail button while the order waits, and the paid
// instant return otherwise. The boxes are filled only in the first case.
void ShipHandling::fillPrompt(KeyValueStore& s, int state) {
    bool waiting = state == kWaiting;
    showScenePart(Ship_panel, "prompt/Ship_Farm", waiting);
    showScenePart(Ship_panel, "prompt/InstantReach", !waiting);
    if (!waiting) {
        if (Node* amount = scenePart(Ship_panel, "prompt/InstantReach/instantBtn/amount"))
            amount->setText(std::to_string(AlStateKey::shipInstantReachPrice));
        return;
    }
    ShipOrder order = readShipOrder(s);
    for (int k = 1; k <= kShipBoxes; ++k) showPromptBox(s, k, order);
    showSailButton(order);
}

void ShipHandling::showPromptBox(KeyValueStore& s, int k, const ShipOrder& order) {
    Node* box = scenePart(Ship_panel, "prompt/Ship_Farm/box" + std::to_string(k));
    if (!box) return;
    size_t i = size_t(k - 1);
    bool done = order.done[i] == 1;
    setSprite(box, done ? box_closeImg : box_openImg);
    showScenePart(box, "tick", done);
    showScenePart(box, "icon", !done);
    showScenePart(box, "packBtn", !done);
    const std::string& picture = itemSprite(order.items[i]);
    setSprite(scenePart(box, "icon/image"), picture);
    setSprite(scenePart(box, "item"), picture);
    if (Node* amount = scenePart(box, "item/amount")) amount->setText(std::to_string(order.counts[i]));
    // The store's units are indexed from 0 by item number less one; readShipOrder keeps items from
    // 1 to kItemCount, so the index stays in range.
    int held = ItemStock::farmStore.read(s)[size_t(order.items[i] - 1)];
    if (Node* capacity = scenePart(box, "packBtn/capacity")) {
        // Asked comes first: a box asking 5 with 3 held reads "5/3" in the short colour, and with
        // 5 held "5/5" in the other, since equal is enough.
        capacity->setText(std::to_string(order.counts[i]) + "/" + std::to_string(held));
        if (capacity->label) capacity->label->outline = held < order.counts[i] ? kShortOutline : kEnoughOutline;
    }
}

void ShipHandling::showSailButton(const ShipOrder& order) {
    // Only the picture changes here. The button can still be pressed when gray, and proceedShip
    // answers that with the error sound.
    setSprite(scenePart(Ship_panel, "prompt/Ship_Farm/sailBtn"), order.allPacked() ? button_green : button_gray);
}

// The ship prompt still shows the order `asked` was read from, with box k unpacked.
bool ShipHandling::boxStillWaits(int k, const ShipOrder& asked) {
    KeyValueStore* s = store();
    if (!s || !Ship_panel || !Ship_panel->activeSelf() || s->getInt(keys::isShipInFarm) != kWaiting) return false;
    ShipOrder now = readShipOrder(*s);
    size_t i = size_t(k - 1);
    // Only box k is compared, so packing another box in the meantime does not cancel the purchase,
    // while a different item or count in this box does.
    return now.done[i] == 0 && now.items[i] == asked.items[i] && now.counts[i] == asked.counts[i];
}

// A box packed (from the store or with gems): the prompt and the ship show it closed.
void ShipHandling::packed(int k, const ShipOrder& order) {
    // The order passed in must already be saved with box k done, because this only redraws from
    // it.
    if (KeyValueStore* s = store()) showPromptBox(*s, k, order);
    playNodeAnimation(engine(), scenePart(Ship_panel, "prompt/Ship_Farm/box" + std::to_string(k)), "scale2");
    showBoxOnShip(k, order);
    showSailButton(order);
}

void ShipHandling::shipBox(Node* packBtn) {
    KeyValueStore* s = store();
    // Each button checks the saved state again, since the ship may have moved on since the prompt
    // was filled.
    if (!s || !promptOpen() || s->getInt(keys::isShipInFarm) != kWaiting) return;
    int k = boxNumber(packBtn ? packBtn->parent() : nullptr);
    if (k == 0) {
        logWarn("shipBox: the button does not sit in a ship box");
        return;
    }
    ShipOrder order = readShipOrder(*s);
    size_t i = size_t(k - 1);
    // A repeated tap on a packed box must not take its units from the store a second time.
    if (order.done[i] == 1) return;
    int item = order.items[i], count = order.counts[i];
    int held = ItemStock::farmStore.read(*s)[size_t(item - 1)];
    if (held < count) {
        // The missing units for gems: the purchase is kept by the prompt and paid at OK only
        // while this box still waits for them.
        if (InstantBuyPrompt* buy = InstantBuyPrompt::of(engine()))
            buy->open({item, count, [this, k, order] { return boxStillWaits(k, order); },
                       [k](KeyValueStore& st) {
                           // The order is read afresh at OK rather than taken from the tap:
                           // writeShipOrder writes every box, so an older copy would unpack boxes
                           // packed since then.
                           ShipOrder now = readShipOrder(st);
                           now.done[size_t(k - 1)] = 1;
                           writeShipOrder(st, now);
                       },
                       [this, k] {
                           if (KeyValueStore* st = store()) packed(k, readShipOrder(*st));
                       }});
        SoundController::play("errorSound");
        return;
    }
    if (!s->canWrite()) {
        SoundController::play("errorSound");
        return;
    }
    // This marks a local copy only; if the operation fails, the copy is dropped and nothing on
    // screen has changed yet.
    order.done[i] = 1;
    // The done flag and the units leave together, so a box is not saved as packed with its units
    // still in the store, nor the units taken for an open box.
    bool saved = withinOperation(engine(), [&] {
        writeShipOrder(*s, order);
        ItemStock::farmStore.change(*s, item, -count);
    });
    if (!saved) {
        SoundController::play("errorSound");
        return;
    }
    if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->resetStoreLbl();
    packed(k, order);
    SoundController::play("itemPackSound");
}

void ShipHandling::proceedShip() {
    KeyValueStore* s = store();
    if (!s || !promptOpen() || s->getInt(keys::isShipInFarm) != kWaiting) return;
    ShipOrder order = readShipOrder(*s);
    if (!order.allPacked()) {
        SoundController::play("errorSound");
        return;
    }
    // The trip's remaining time is read back from the host's notification, so without a host the
    // ship must not leave.
    HostActivity* host = engine().service<HostActivity>();
    if (!host) {
        logError("ShipHandling: no host to keep the trip's time; the ship stays");
        SoundController::play("errorSound");
        return;
    }
    if (!s->canWrite()) {
        SoundController::play("errorSound");
        return;
    }
    // The upper bound of range is exclusive, hence the + 1 to let the longest trip be drawn. The
    // minutes become seconds: 40 minutes is 2400.
    int trip = 60 * engine().random().range(AlStateKey::shipTripMinMinutes, AlStateKey::shipTripMaxMinutes + 1);
    bool saved = withinOperation(engine(), [&] {
        s->setInt(keys::isShipInFarm, kSailing);
        s->setInt(keys::shipCompleteTime, trip);
        scheduleNotification(*host, shiDes, trip, shipNotficationID);
        addToKey(engine(), keys::sellInFarm_achievement, order.unitsAsked());
        addToKey(engine(), keys::ShipOrder_achievement, 1);
    });
    if (!saved) {
        SoundController::play("errorSound");
        return;
    }
    // The run-wide copy follows only after the save, so a failed departure leaves it at the
    // earlier trip's length.
    if (AlStateKey::instance) AlStateKey::instance->shipCompleteTime = trip;
    playNodeAnimation(engine(), ship, "ship_go");
    closeShipPrompt();
    SoundController::play("shipProcessSound");
    outbound(engine()).gameServices().reportPendingAchievements();
    outbound(engine()).ads().hideBanners();
    // The saved trip length now equals the seconds left, so the first tick shows an empty bar: 1 -
    // trip / trip = 0.
    startClock(trip);
}

void ShipHandling::instantShip() {
    KeyValueStore* s = store();
    if (!s || !promptOpen() || s->getInt(keys::isShipInFarm) != kSailing) return;
    int price = AlStateKey::shipInstantReachPrice;
    int gems = s->getInt(keys::Total_gem);
    // Exactly the price is enough; the balance then ends at 0 and cannot go below it.
    if (gems < price) {
        if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->notEnoughtCoinGem(2);
        else SoundController::play("errorSound");
        return;
    }
    if (!s->canWrite()) {
        SoundController::play("errorSound");
        return;
    }
    HostActivity* host = engine().service<HostActivity>();
    // The return and its payment are saved together, and the arrival notice is cancelled with them
    // because the ship is already home.
    bool saved = withinOperation(engine(), [&] {
        s->setInt(keys::isShipInFarm, kBack);
        s->setInt(keys::Total_gem, gems - price);
        if (host) cancelNotification(*host, shiDes, s->getInt(keys::shipCompleteTime), shipNotficationID);
    });
    if (!saved) {
        SoundController::play("errorSound");
        return;
    }
    if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->resetCoinGemLbl();
    // The clock has to stop here. A tick that finds remaining_ at 0 saves kBack again, and after
    // the reward was collected that would bring the ship back with a second one.
    cancelInvoke("shipTimer");
    remaining_ = 0;
    showBack();
    closeShipPrompt();
    SoundController::play("truckInstantSound");
    outbound(engine()).ads().hideBanners();
}

void ShipHandling::collectReward() {
    KeyValueStore* s = store();
    // Done before the checks, so the camera is free on the failing paths too.
    frozen(false);
    if (!s || !s->canWrite()) {
        SoundController::play("errorSound");
        return;
    }
    // Paid on the units asked, not on how they were obtained: boxes of 2, 5 and 9 units give 16 *
    // 20 = 320 coins.
    int reward = readShipOrder(*s).reward();
    HostActivity* host = engine().service<HostActivity>();
    // The ship leaves the reward state first: a second tap, or a restart, finds nothing to pay.
    bool saved = withinOperation(engine(), [&] {
        s->setInt(keys::isShipInFarm, kNoOrder);
        addToKey(engine(), keys::Total_cash, reward);
        addToKey(engine(), keys::leaderBoardScore, reward);
        if (host) cancelNotification(*host, shiDes, s->getInt(keys::shipCompleteTime), shipNotficationID);
    });
    if (!saved) {
        SoundController::play("errorSound");
        return;
    }
    if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->resetCoinGemLbl();
    // The coin goes at once, but the ship itself stays in view until the next check either dresses
    // it with a new order or hides it.
    showScenePart(ship, "coin", false);
    // The turn was counted when the order was made, so with a ration of one the count already
    // stands at 1 and no further check is planned.
    if (shipOrdersRemain(s->getInt(keys::shipTurnCount), maxOpenLevelOf(readLevelDetail(*s))))
        invoke(kNextCheck, kNextOrderDelay, [this] { checkForShip(); });
    outbound(engine()).gameServices().reportLeaderboardScore(s->getInt(keys::leaderBoardScore));
}

} // namespace qm

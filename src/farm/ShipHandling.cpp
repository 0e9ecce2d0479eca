/*
 * Drives the ship on the farm map from the state number saved under isShipInFarm. checkForShip is
 * the entry: it hides the ship while its level is closed, makes an order when there is none and
 * the ration allows one, then places the ship at the harbour or away to match the saved state.
 * While it sails, a repeating one-second clock counts remaining_ down and updates the prompt's
 * label and bar. When the time is up, markBack saves the return first, and the pictures follow
 * only if that succeeded.
 */
#include "farm/ShipHandling.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "farm/Farm_UIHandling.h"
#include "farm/cameraMovement.h"
#include "platform/KeyValueStore.h"
#include "platform/Notifications.h"
#include "progression/ItemUnlock.h"
#include "progression/LevelProgress.h"
#include "shell/ClockText.h"
#include "shell/SceneNodes.h"
#include "state/AlStateKey.h"
#include "state/Operation.h"
#include "state/StateKeys.h"

namespace qm {

namespace {
constexpr const char* kShipRoot = "ShipHandling";
// Names the repeating call, so startClock can cancel the running one; instantShip cancels it by
// the same text.
constexpr const char* kClock = "shipTimer";
constexpr const char* kNextCheck = "checkForShip";
constexpr int kComeBackAt = 4;  // seconds left when the ship shows on its way back
} // namespace

ShipHandling* ShipHandling::find(Engine& engine) {
    Node* root = engine.find(kShipRoot);
    return root ? root->get<ShipHandling>() : nullptr;
}

void ShipHandling::describe(Fields& f) {
    f.node("ship", ship);
    f.node("ship_initialPos", ship_initialPos);
    f.node("Ship_panel", Ship_panel, false);
    f.node("shipTime_lbl", shipTime_lbl, false);
    f.node("shipFillBar", shipFillBar, false);
    f.notificationId("shipNotficationID", shipNotficationID);
    f.text("shiDes", shiDes);
    f.sprite("box_openImg", box_openImg);
    f.sprite("box_closeImg", box_closeImg);
    f.sprite("button_green", button_green);
    f.sprite("button_gray", button_gray);
    for (int k = 1; k <= kShipBoxes; ++k) f.requirePath("./ship/box" + std::to_string(k) + "/icon/image");
    f.requirePath("./ship/coin");
}

void ShipHandling::ops(Ops& o) {
    o.add("ShipClick_btn", [this](Node*) { ShipClick_btn(); });
    o.add("shipBox", [this](Node* b) { shipBox(b); });
    o.add("proceedShip", [this](Node*) { proceedShip(); });
    o.add("instantShip", [this](Node*) { instantShip(); });
    o.add(kNextCheck, [this](Node*) { checkForShip(); });
}

KeyValueStore* ShipHandling::store() const { return engine().service<KeyValueStore>(); }

// Item numbers start at 1 and the hub's pictures at 0, so item 1 reads entry 0. The fallback is a
// static string because the caller gets a reference that must outlive the call; setSprite ignores
// it when empty.
const std::string& ShipHandling::itemSprite(int item) const {
    static const std::string none;
    const Farm_UIHandling* hub = Farm_UIHandling::FUM;
    if (!hub || item < 1 || size_t(item) > hub->countersItem.size()) {
        logWarn("ShipHandling: no picture for item " + std::to_string(item));
        return none;
    }
    return hub->countersItem[size_t(item - 1)];
}

namespace {
void setSprite(Node* node, const std::string& id) {
    if (node && node->sprite && !id.empty()) node->sprite->id = id;
}
} // namespace

// The ship check.

void ShipHandling::checkForShip() {
    KeyValueStore* s = store();
    if (!s || !ship) return;
    if (!isLevelOpen(readLevelDetail(*s), kShipLevel)) {
        ship->setActive(false);
        return;
    }
    ship->setActive(true);
    int state = s->getInt(keys::isShipInFarm);
    // makeOrder may fail to save, so the state is read again afterwards rather than assumed; if it
    // is still kNoOrder, the ship stays hidden until the next check.
    if (state == kNoOrder) {
        if (shipOrdersRemain(s->getInt(keys::shipTurnCount), maxOpenLevelOf(readLevelDetail(*s)))) {
            makeOrder(*s);
            state = s->getInt(keys::isShipInFarm);
        }
        if (state == kNoOrder) {
            ship->setActive(false);
            return;
        }
    }
    ShipOrder order = readShipOrder(*s);
    if (state == kWaiting) {
        placeAtHarbour();
    } else if (state == kSailing) {
        HostActivity* host = engine().service<HostActivity>();
        // A negative answer counts as 0, so a trip that ended while the game was closed is marked
        // back right here.
        int left = host ? std::max(0, secondsLeft(*host, shipNotficationID)) : 0;
        if (!host) logError("ShipHandling: no host to ask how long the trip has left; the ship counts as back");
        remaining_ = left;
        // When the return cannot be saved, the else branch starts the clock at 0 and its ticks
        // keep trying markBack.
        if (left == 0 && markBack()) {
            state = kBack;
            placeAtHarbour();
        } else {
            playNodeAnimation(engine(), ship, "away");
            startClock(left);
        }
    }
    dressShip(order, state);
}

void ShipHandling::makeOrder(KeyValueStore& s) {
    std::vector<int> unlocked;
    for (int n = 1; n <= kItemCount; ++n)
        if (isItemUnlock(s, n)) unlocked.push_back(n);
    // The previous order is passed along because its items fill the boxes when fewer than three
    // items are unlocked.
    ShipOrder order = newShipOrder(unlocked, engine().random(), readShipOrder(s));
    // The state, the turn count and the boxes are saved in one operation, so a turn of the ration
    // is used up only together with the order it paid for.
    bool saved = withinOperation(engine(), [&] {
        s.setInt(keys::isShipInFarm, kWaiting);
        s.setInt(keys::shipTurnCount, s.getInt(keys::shipTurnCount) + 1);
        writeShipOrder(s, order);
    });
    if (!saved) logWarn("ShipHandling: the new order could not be saved; the ship stays away");
}

// Boxes and coin exclude each other: once the ship is back only the coin shows, and the order is
// not looked at.
void ShipHandling::dressShip(const ShipOrder& order, int state) {
    bool back = state == kBack;
    showScenePart(ship, "coin", back);
    if (back) playNodeAnimation(engine(), scenePart(ship, "coin"), "tapAgain");
    for (int k = 1; k <= kShipBoxes; ++k) {
        showScenePart(ship, "box" + std::to_string(k), !back);
        if (!back) showBoxOnShip(k, order);
    }
}

void ShipHandling::showBoxOnShip(int k, const ShipOrder& order) {
    Node* box = scenePart(ship, "box" + std::to_string(k));
    if (!box) return;
    // Boxes are numbered from 1 in the scene and from 0 in the order's arrays, hence k - 1.
    bool done = order.done[size_t(k - 1)] == 1;
    setSprite(box, done ? box_closeImg : box_openImg);
    showScenePart(box, "icon", !done);
    if (!done) setSprite(scenePart(box, "icon/image"), itemSprite(order.items[size_t(k - 1)]));
}

void ShipHandling::placeAtHarbour() {
    if (!ship || !ship_initialPos) return;
    ship->transform.pos = ship_initialPos->transform.pos;
    // The clips move the ship relative to where it lies, so that is the harbour too.
    if (ship->animator) ship->animator->basePos = ship->transform.pos;
    playNodeAnimation(engine(), ship, "idle");
}

// The sailing clock.

void ShipHandling::startClock(int seconds) {
    remaining_ = seconds;
    // Without this, a second clock would run beside the first and remaining_ would drop by two
    // each second.
    cancelInvoke(kClock);
    invokeRepeating(kClock, 0, 1, [this] { shipTimer(); });
}

void ShipHandling::showClock(int seconds) {
    if (shipTime_lbl) shipTime_lbl->setText(clockText(seconds));
    KeyValueStore* s = store();
    // At least 1, so the division below never meets a zero trip length.
    int trip = s ? std::max(1, s->getInt(keys::shipCompleteTime, AlStateKey::shipDefaultTripSeconds)) : 1;
    // The bar fills as time runs out: with 600 of 2400 seconds left it stands at 1 - 0.25 = 0.75.
    if (shipFillBar) shipFillBar->setFill(std::clamp(1.f - float(seconds) / float(trip), 0.f, 1.f));
}

void ShipHandling::shipTimer() {
    if (remaining_ > 0) {
        showClock(remaining_);
        --remaining_;
        // Tested after the decrement, so it is met once per trip: the tick that shows 5 leaves 4
        // and starts the return clip, and the ticks showing 4 to 1 run while the ship sails in.
        if (remaining_ == kComeBackAt) {
            playNodeAnimation(engine(), ship, "ship_come");
            for (int k = 1; k <= kShipBoxes; ++k) showScenePart(ship, "box" + std::to_string(k), false);
        }
        return;
    }
    // Not saved: still sailing on the store, tried again next second.
    if (!markBack()) return;
    cancelInvoke(kClock);
    showBack();
}

bool ShipHandling::markBack() {
    KeyValueStore* s = store();
    if (!s) return false;
    if (!withinOperation(engine(), [&] { s->setInt(keys::isShipInFarm, kBack); })) {
        logWarn("ShipHandling: the ship's return could not be saved");
        return false;
    }
    return true;
}

void ShipHandling::showBack() {
    showClock(0);
    placeAtHarbour();
    // A default order will do, since dressShip hides the boxes in this state.
    dressShip(ShipOrder{}, kBack);
}

} // namespace qm

// The truck's trip: the clock from the host's notification, the drive, the arrival that unloads
// into the market store, and the return to the farm.
#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/TruckHandling.h"
#include "farm/TruckHandlingParts.h"
#include "farm/TruckMoveHandling.h"
#include "platform/KeyValueStore.h"
#include "platform/Notifications.h"
#include "platform/StateHelpers.h"
#include "shell/ClockText.h"
#include "shell/SceneNodes.h"
#include "state/ItemStock.h"
#include "state/Operation.h"
#include "state/StateKeys.h"

namespace qm {

using namespace truck;

namespace {
constexpr const char* kClock = "truckTimer";
constexpr const char* kReturn = "resetTruck_anim";
// The first is how long the truck stands at the market, the second how long the return clip gets
// before the truck is put at the farm. A clip longer than that is cut short by showTruckWhole().
constexpr double kReturnWait = 4, kReturnDrive = 4.2;
} // namespace

// Brings the picture and the clock in line with the saved trip and the host's remaining time,
// whatever was shown before. With no trip the truck is put at the farm, ready to be tapped; with
// one, the drawing is chosen by how long it has been away.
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
    // Without a host, or with the time already up, this is 0. The drawing is then left alone and
    // the clock's first tick goes straight to the arrival.
    RemainingTruckTime = host ? std::max(0, secondsLeft(*host, truckNotficationID)) : 0;
    if (RemainingTruckTime > 0) {
        setTruckTappable(false);
        if (m) {
            // The difference is the time since the start. On a trip of 120 seconds, 115 left means
            // 5 gone, so the truck is still seen leaving; 100 left means 20 gone, so it is put out
            // of sight.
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
    // Cancelled first because this can run while a clock is already going; two of them would take
    // two seconds off for each one that passes.
    cancelInvoke(kClock);
    invokeRepeating(kClock, 0, 1, [this] { truckTimer(); });
}

void TruckHandling::showClock(const std::string& text, float progress) {
    for (Node* label : {truckTime1, truckTime2})
        if (label) label->setText(text);
    for (Node* bar : {truckTimerFill, truckTimerFill2})
        if (bar) bar->setFill(progress);
}

// Shows the time before taking a second off, so 1 is still displayed for its full second and the
// arrival comes on the tick after it.
void TruckHandling::truckTimer() {
    if (RemainingTruckTime > 0) {
        // The bar shows the part travelled: 30 seconds left of 120 gives 1 - 0.25 = 0.75.
        showClock(clockText(RemainingTruckTime), 1.f - share(RemainingTruckTime, tripSeconds()));
        --RemainingTruckTime;
        TruckMoveHandling* m = mover();
        bool atMarket = m && truckMarketPos && m->position().xy() == truckMarketPos->worldPosition().xy();
        // Compared with <= and not ==, so a trip picked up with 15 seconds left also gets its last
        // leg. The other two tests keep a truck that is already driving, or already at the market,
        // from being started again each second.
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

// Adds the truck's counts to the market item by item, 2 there and 5 on the truck making 7, then
// empties the truck and ends the trip. It has several writes, so it relies on the caller's
// operation to save them together. Cancelling the notification keeps the host from announcing a
// truck that arrived early.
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

// Stopping the sequence alone could leave the truck half faded and the unloading on show, as the
// steps that undo them would no longer run.
void TruckHandling::endReturn() {
    stopSequence(kReturn);
    showTruckWhole();
}

void TruckHandling::showTruckWhole() {
    // Only the return clip is stopped, so another clip on the truck plays on. The alpha is put
    // back by hand because a clip stopped midway leaves its last value.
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

} // namespace qm

/*
 * Drives the player's cart along the route in its wayPointHolder and carries out what happens on
 * the way and on arrival. Each update hands the route to the walker, which reports back through
 * the WalkerEvents methods; these turn the reports into facing, layering, store visits and
 * filling. Some waypoints are moved for a single route and the speed may drop for cutting grass,
 * and both are undone when the route ends. Most of the work depends on PH, which awake fetches
 * from the same node.
 */
#include "market/waypointMover.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "market/MarketLevelState.h"
#include "market/PlayerHandler.h"
#include "market/countersDetail.h"
#include "market/market_GameplayHandling.h"
#include "market/wayPointHolder.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"

namespace qm {

void waypointMover::describe(Fields& f) {
    f.number("movementSpeed", walker.movementSpeed);
    f.number("waypointActivationDistance", walker.waypointActivationDistance);
    f.number("damping", damping);
}

// These names are what a waypoint's callFunction and callExitFunction have to match:
// waypointMessage looks them up through callOp, and an unknown name is only logged.
void waypointMover::ops(Ops& o) {
    o.add("entryStore", [this](Node*) { entryStore(); });
    o.add("entryBasketCounter", [this](Node*) {
        if (PH) PH->entryBasketCounter();
    });
    o.add("exitBasketCounter", [this](Node*) {
        if (PH) PH->exitBasketCounter();
    });
}

void waypointMover::awake() {
    PH = get<PlayerHandler>();
    // Remembers the configured speed, which restoreMovedPoints brings back after a route.
    walker.initialMovementSpeed = walker.movementSpeed;
}

void waypointMover::start() {
    counter = 0;
    if (wayPointHolder* h = holder()) {
        h->isStartMoving = false;
        h->currentWaypoint = 0;
        h->previousWaypoint = 0;
    }
}

wayPointHolder* waypointMover::holder() const { return PH ? PH->WPH : nullptr; }

void waypointMover::update(float dt) {
    wayPointHolder* h = holder();
    if (!h || MarketLevelState::current().isStopEverything) return;
    walker.step(*node(), *h, dt, engine().gameTime(), *this);
}

// Sets both speeds; otherwise the end of the next route would bring back the old one.
void waypointMover::ChangeWaypointMoverSpeed(float speed) {
    walker.movementSpeed = speed;
    walker.initialMovementSpeed = speed;
}

void waypointMover::Suspend(bool state) { walker.suspended = state; }
bool waypointMover::isMoving() const { return walker.isMoving(); }
bool waypointMover::isStartMoving() const {
    wayPointHolder* h = holder();
    return h && h->isStartMoving;
}

void waypointMover::stop() {
    if (wayPointHolder* h = holder()) WaypointWalker::stop(*h);
}

void waypointMover::waypointMessage(const std::string& name) {
    if (name.empty()) return;
    if (!callOp(name)) logWarn("waypointMover: no message " + name + " for the cart");
}

// Adjusts the point the cart is about to head for. The index has to lie within the route, as it is
// used without a range check.
void waypointMover::takingTarget(int index) {
    wayPointHolder* h = holder();
    if (!h || !PH) return;
    // Kept as a signed int so that a route with one point gives n - 2 = -1, which matches no
    // index, instead of wrapping round to a huge number.
    const int n = int(h->waypoints.size());
    wayPoint* point = h->waypoints[size_t(index)];
    countersDetail* first = PH->firstQueued();
    if (!PH->isDropingGrass && index == n - 2 && first && first->counterNo != countersDetail::kStation) {
        // The cart pulls in a little below the aisle before a counter, except by the back-row
        // counters that stand right at the aisle's end.
        if (!CounterId::atAisleEnd(first->counterNo) && point && point->node()) {
            Vec3 p = point->node()->worldPosition();
            // A point at y 3.0 goes to 2.8. Other routes share the point, so it is remembered
            // below to be put back.
            point->node()->setWorldPosition({p.x, p.y - kNudgeDown, p.z});
        }
        positionChangedWP2 = point;
    }
    // On a grass run the last point moves to the counter's customerPos but keeps its own z, and
    // the cart slows down for this stretch.
    if (PH->isDropingGrass && index == n - 1 && !PH->countersWithGrass.empty()) {
        auto* grassy = static_cast<countersDetail*>(PH->countersWithGrass.front());
        if (grassy->counterNo != countersDetail::kStation && point && point->node()) {
            point->node()->setWorldPosition({grassy->customerPos.x, grassy->customerPos.y, point->node()->worldPosition().z});
            positionChangedWP = point;
            PH->showCuttingAnimations(true);
            if (Node* grass = grassy->node()->findChild("grass")) {
                playNodeAnimation(engine(), grass, "grass_alpha");
                if (grass->childCount() > 0) playNodeAnimation(engine(), grass->child(0), "grass_alpha");
            }
            SoundController::play("grassMachineCutSound");
            walker.movementSpeed = kGrassSpeed;
        }
    }
}

// Points return to their initialPos, not to where they stood before the move. Clearing the
// pointers keeps a later route end from resetting them again.
void waypointMover::restoreMovedPoints() {
    for (wayPoint** w : {&positionChangedWP, &positionChangedWP2}) {
        if (*w) (*w)->resetPosition();
        *w = nullptr;
    }
    walker.movementSpeed = walker.initialMovementSpeed;
}

void waypointMover::routeEnded() {
    wayPointHolder* h = holder();
    if (h) WaypointWalker::stop(*h);
    if (!PH) return;
    countersDetail* first = PH->firstQueued();
    if (!(PH->selectedCountersList.size() >= 2 && first == PH->basketCounter)) PH->resetPlayerDirection(Facing::kRightDown);
    if (first && first == PH->receptionCounter) PH->resetCartNPlayer(false, true);  // served on foot
    // Has to come before the filling step: it drops the flag when no grass is left, so front()
    // below is reached only with a list that is not empty.
    if (PH->isDropingGrass && PH->countersWithGrass.empty()) {
        PH->isDropingGrass = false;
        if (PH->grassMCounter) showScenePart(PH->grassMCounter->node(), "upgrade1img", true);
        PH->resetPlayerDirection(Facing::kRightDown);
    }
    PH->resetPlayerDirection(Facing::kIdle);
    if (PH->isDropingGrass) {
        static_cast<countersDetail*>(PH->countersWithGrass.front())->startFilling();
    } else if (first && !first->isFilling) {
        first->startFilling();
    }
    restoreMovedPoints();
}

void waypointMover::faced(int code) {
    if (!PH) return;
    // One flag for the stretch: its longer axis.
    if (wayPointHolder* h = holder(); h && h->currentWaypoint >= 0 && h->currentWaypoint < int(h->waypoints.size())) {
        const wayPoint* ahead = h->waypoints[size_t(h->currentWaypoint)];
        const Vec2 d = ahead && ahead->node() ? ahead->node()->worldPosition().xy() - node()->worldPosition().xy() : Vec2{};
        // A tie counts as across. An offset of (3, -1) sets only isMovingRight, (1, -2) only
        // isMovingDown, and (0, 0) clears all four.
        const bool across = std::abs(d.x) >= std::abs(d.y);
        PH->isMovingRight = across && d.x > 0;
        PH->isMovingLeft = across && d.x < 0;
        PH->isMovingUp = !across && d.y > 0;
        PH->isMovingDown = !across && d.y < 0;
    }
    PH->resetPlayerDirection(code);
}

void waypointMover::layered(int layer) {
    if (PH) PH->resetPlayerLayering(layer);
}

// A store route passes its points on the way in and again on the way out, so odd counts mean
// entering and even counts leaving. The count starts from 0 in start, which makes the first
// message an entry.
void waypointMover::entryStore() {
    ++counter;
    if (!PH) return;
    countersDetail* first = PH->firstQueued();
    if (!first || first->counterNo != countersDetail::kStore) return;
    if (counter % 2 == 1) {
        PH->resetCartNPlayer(false, false);
        MarketLevelState::current().isCountersClickAble = false;
        // Halts the cart before the store opens, so that a resume made during the opening would
        // not be overridden.
        Suspend(true);
        if (market_GameplayHandling::instance) market_GameplayHandling::instance->openMarketStore();
        else {
            logWarn("waypointMover: no level controller to open the store; the cart drives on");
            Suspend(false);
        }
    } else {
        PH->resetCartNPlayer(true, true);
    }
}

} // namespace qm

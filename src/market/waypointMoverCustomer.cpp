/*
 * Walks a customer along its route, places it in a counter's queue and serves it there. update()
 * drives either the short queue walk or the route walker, whose events come back through
 * takingTarget() and routeEnded(). Both can lead to arriveAtCounter(), which joins the queue and
 * then starts a queue walk or the service. A service that cannot go on ends rather than polls, so
 * CustomersHandlingOnCounters() must be called again to retry. awake() has to run first, as CH and
 * WPHC are found there.
 */
#include "market/waypointMoverCustomer.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "market/CustomerGeneration.h"
#include "market/MarketLevelState.h"
#include "market/MarketTutorialRules.h"
#include "market/PlayerHandler.h"
#include "market/countersDetail.h"
#include "market/customerHandler.h"
#include "market/wayPointHolderCustomer.h"
#include "shell/SceneNodes.h"

namespace qm {

namespace {
// update() ends a queue walk at this distance and atQueuePlace() tests with the same one. A
// tighter test there would make service() send a customer that has just arrived walking again.
constexpr float kAtPlace = 0.02f;
constexpr double kPickSeconds = 0.8, kPaySeconds = 1.0, kCoinSeconds = 0.5, kBasketSeconds = 0.4,
                 kReturnSeconds = 0.2;

// Facing at a counter: at the baskets idle for the first in line, else filling; the reception the
// other way round; any other counter its own pose.
int facingAt(const countersDetail* at, bool first) {
    if (at->counterNo == countersDetail::kBaskets) return first ? Facing::kIdle : Facing::kFilling;
    if (at->counterNo == countersDetail::kReception) return first ? Facing::kFilling : Facing::kIdle;
    return Facing::kAtCounter;
}
} // namespace

void waypointMoverCustomer::describe(Fields& f) {
    f.number("movementSpeed", walker.movementSpeed);
    f.number("waypointActivationDistance", walker.waypointActivationDistance);
}

void waypointMoverCustomer::ops(Ops& o) {
    o.add("dropBasket", [this](Node*) { dropBasket(); });
}

void waypointMoverCustomer::awake() {
    CH = get<customerHandler>();
    WPHC = get<wayPointHolderCustomer>();
    walker.initialMovementSpeed = walker.movementSpeed;
}

void waypointMoverCustomer::update(float dt) {
    if (MarketLevelState::current().isStopEverything || dt <= 0) return;
    // The queue walk comes before the route: while it lasts the walker is not stepped. Only x and
    // y move; z is kept.
    if (isMoveToCustPos) {
        const Vec3 at = node()->worldPosition();
        const Vec2 next = moveTowards(at.xy(), finalPos, kQueueWalkSpeed * dt);
        node()->setWorldPosition({next.x, next.y, at.z});
        if ((finalPos - next).length() <= kAtPlace) {
            // Cleared before the service restarts, because service() may order a new queue walk,
            // which sets it again.
            isMoveToCustPos = false;
            CustomersHandlingOnCounters();
        }
        return;
    }
    if (WPHC) walker.step(*node(), *WPHC, dt, engine().gameTime(), *this);
}

void waypointMoverCustomer::walkToQueuePlace(Vec2 place) {
    finalPos = place;
    isMoveToCustPos = true;
}

bool waypointMoverCustomer::atQueuePlace(Vec2 place) const {
    return (node()->worldPosition().xy() - place).length() <= kAtPlace;
}

void waypointMoverCustomer::stop() {
    isMoveToCustPos = false;
    if (WPHC) WaypointWalker::stop(*WPHC);
}

void waypointMoverCustomer::waypointMessage(const std::string& name) {
    if (name.empty()) return;
    if (!callOp(name)) logWarn("waypointMoverCustomer: no message " + name + " for a customer");
}

void waypointMoverCustomer::takingTarget(int index) {
    if (!CH || !WPHC) return;
    const auto& list = CH->selectedCountersList;
    // Acts only for the route's last point (index 2 of 3). With one counter or none left,
    // routeEnded() handles the arrival instead.
    if (index != int(WPHC->waypoints.size()) - 1 || list.size() <= 1) return;
    countersDetail* first = list.front();
    if (first->counterNo == countersDetail::kBaskets) {
        // The route's last point becomes this customer's place in the baskets queue.
        wayPoint* last = WPHC->waypoints.back();
        if (last && last->node()) {
            const Vec2 place = first->isQueued(CH) ? first->placeInQueue(0) : first->findPos_forComingCustomer();
            last->node()->setWorldPosition({place.x, place.y, last->node()->worldPosition().z});
            positionChangedWP = last;
        }
    } else if (first->counterNo != countersDetail::kExit) {
        // Any other counter counts as reached already, and the customer walks from here straight
        // to its queue place.
        arriveAtCounter(true);
    }
}

void waypointMoverCustomer::routeEnded() { arriveAtCounter(false); }

void waypointMoverCustomer::restoreMovedPoint() {
    if (positionChangedWP) positionChangedWP->resetPosition();
    positionChangedWP = nullptr;
}

void waypointMoverCustomer::arriveAtCounter(bool walkToPlace) {
    stop();
    // The route's last point may have been moved to a basket place; it goes back even if the
    // customer is removed below.
    restoreMovedPoint();
    if (!CH) return;
    if (CH->cloud) CH->cloud->setActive(false);
    auto& list = CH->selectedCountersList;
    if (list.empty() || (list.size() == 1 && list.front()->counterNo == countersDetail::kExit)) {
        CH->removeSoon();
        return;
    }
    CD = list.front();
    CH->currentCounter = CD;
    CD->customerJoins(CH);
    // Third in line gives index 2. If the customer is not found, index stops at the list's size,
    // one past the last place.
    size_t index = 0;
    while (index < CD->waitingCustomerList.size() && CD->waitingCustomerList[index] != CH) ++index;
    const bool first = index == 0;
    if (CD->counterNo == countersDetail::kBaskets) {
        CH->face(first ? Facing::kIdle : Facing::kFilling);
        MarketTutorialRules::customerAtBaskets(engine());
    } else if (CD->counterNo == countersDetail::kReception) {
        CH->face(first ? Facing::kFilling : Facing::kIdle);
        MarketTutorialRules::customerAtReception(engine(), CD);
    } else {
        CH->face(Facing::kAtCounter);
    }
    CH->startWaiting();
    const Vec2 place = CD->placeInQueue(index);
    // Without walkToPlace the service starts even off the place; service() then sends the queue
    // walking if this customer is first.
    if (walkToPlace && !atQueuePlace(place)) walkToQueuePlace(place);
    else CustomersHandlingOnCounters();
}

void waypointMoverCustomer::CustomersHandlingOnCounters() {
    // One service at a time: a second beside it could take a unit or pay twice.
    stopSequence("service");
    if (!CH || CH->selectedCountersList.empty()) return;
    startSequence("service", service(CH->selectedCountersList.front()));
}

Task waypointMoverCustomer::service(countersDetail* at) {
    auto& queue = at->waitingCustomerList;
    if (queue.empty() || queue.front() != CH) {
        CH->startWaiting();
        co_return;
    }
    CH->stopWaiting();
    // The first customer is not at the counter yet, so everyone in line, itself included, is sent
    // to the place of its index. On arrival update() starts each one's service afresh.
    if (!atQueuePlace(at->customerPos)) {
        for (size_t i = 0; i < queue.size(); ++i)
            if (queue[i]->WPMC) queue[i]->WPMC->walkToQueuePlace(at->placeInQueue(i));
        co_return;
    }
    CH->face(facingAt(at, true));
    if (at->isItemCounter()) {
        if (at->CurrentQuantity <= 0) {
            CH->startWaiting();
            MarketTutorialRules::customerFindsShelfEmpty(engine());
            co_return;
        }
        playNodeAnimation(engine(), CH->custImg, "pick");
        co_await wait(kPickSeconds);
        // Read again, because the stock may have run out during the pick animation.
        if (at->CurrentQuantity <= 0) {
            CH->startWaiting();
            co_return;
        }
        CH->takeUnit(at);
        CH->moveOnToNextCounter();
        co_return;
    }
    if (at->counterNo == countersDetail::kReception) {
        PlayerHandler* ph = PlayerHandler::instance;
        if (!ph || !ph->standsAt(at)) {
            CH->startWaiting();
            co_return;
        }
        playNodeAnimation(engine(), CH->custImg, "pay");
        co_await wait(kPaySeconds);
        // Looked up again, since the player handler may have changed during the wait.
        if (PlayerHandler* p = PlayerHandler::instance) p->resetPlayerDirection(Facing::kFilling);
        playNodeAnimation(engine(), at->node()->findChild("coinAnim"), "coin");
        co_await wait(kCoinSeconds);
        // Reached 1.5 s after the start (1.0 + 0.5); a service stopped earlier takes no payment.
        CH->payAtReception();
        co_return;
    }
    if (at->counterNo == countersDetail::kBaskets) {
        // A customer holding a basket is here to give it back; one without is here to take one.
        if (CH->holdsBasket()) {
            co_await wait(kReturnSeconds);
            CH->returnBasket(at);
            if (CH->selectedCountersList.empty()) {
                // Nothing left to do here: out of the market.
                if (countersDetail* exit = countersDetail::find(engine(), countersDetail::kExit)) {
                    // With the exit as the sole entry, arriveAtCounter() removes the customer when
                    // this route ends.
                    CH->selectedCountersList.push_back(exit);
                    if (WPHC) WPHC->CheckPathForDestinationCounter_New(at, exit);
                }
                if (CustomerGeneration::instance) CustomerGeneration::instance->generateNewCustomer();
            }
            co_return;
        }
        if (at->CurrentQuantity <= 0) {
            CH->startWaiting();
            co_return;
        }
        co_await wait(kBasketSeconds);
        if (at->CurrentQuantity <= 0) {
            CH->startWaiting();
            co_return;
        }
        CH->takeBasket(at);
        CH->moveOnToNextCounter();
        co_return;
    }
    // The store, the station and the exit serve nobody: walk on.
    CH->moveOnToNextCounter();
}

// Reached by name: ops() registers it and waypointMessage() calls it. It acts only for a customer
// that holds a basket and has the baskets counter at the front of its list.
void waypointMoverCustomer::dropBasket() {
    if (!CH || CH->selectedCountersList.empty()) return;
    if (CH->selectedCountersList.front()->counterNo != countersDetail::kBaskets || !CH->holdsBasket()) return;
    // A short stop at the exit, then on out. The basket goes back at once, so that the customer
    // has nothing left to visit when its route ends.
    walker.delayTillTime = engine().gameTime() + kReturnSeconds;
    CH->returnBasketOnTheWayOut();
}

void waypointMoverCustomer::faced(int direction) {
    if (CH) CH->face(direction);
}

void waypointMoverCustomer::layered(int layer) {
    if (CH) CH->setWalkLayer(layer);
}

} // namespace qm

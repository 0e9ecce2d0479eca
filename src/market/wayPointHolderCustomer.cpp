/*
 * Builds the routes customers walk and puts a new customer at its spawn point. A route leaves the
 * current counter, crosses the aisle grid and ends at the target's stop or at the fixed points of
 * the reception; leaving the reception skips the grid. The points are looked up once in awake, so
 * routes can only be asked for after that. Results go through replaceRoute, and a request that
 * cannot be met leaves the present route as it is.
 */
#include "market/wayPointHolderCustomer.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "market/CounterId.h"

namespace qm {

namespace {

const char* const kPath43 = "WaypointsHolder/waypoint 43";
const char* const kPath26 = "WaypointsHolder/waypoint 26";
const char* const kPath9 = "WaypointsHolder/waypoint 9";
const char* const kPath47 = "WaypointsHolder/customerReceptionWayPoint/waypoint 47";
const char* const kPath48 = "WaypointsHolder/customerReceptionWayPoint/waypoint 48";
const char* const kPath49 = "WaypointsHolder/customerExitWayPoint/waypoint 49";
const char* const kPath50 = "WaypointsHolder/customerExitWayPoint/waypoint 50";
const char* const kPath51 = "WaypointsHolder/customerExitWayPoint/waypoint 51";
const char* const kSpawn = "customerBasketWaypoint";

} // namespace

// From the baskets to the reception this gives 43, 43, 26, the grid points, then 9, 47, 48. A
// customer coming from the reception gets 48, 49, 50, 51 whatever the target is.
Route CustomerRoutes::between(const CounterRouting& from, const CounterRouting& to) const {
    Route route;
    switch (from.kind()) {
    case CounterRouting::Kind::Reception:
        // Paid: straight out of the market.
        addWaypoint(route, named_.waypoint48, kPath48);
        addWaypoint(route, named_.waypoint49, kPath49);
        addWaypoint(route, named_.waypoint50, kPath50);
        addWaypoint(route, named_.waypoint51, kPath51);
        return route;
    case CounterRouting::Kind::Basket:
        addWaypoint(route, named_.waypoint43, kPath43);
        addWaypoint(route, named_.waypoint43, kPath43);
        addWaypoint(route, named_.waypoint26, kPath26);
        break;
    default:
        addWaypoint(route, from.myWaypoint, from.objectName() + " stop");
        break;
    }
    const std::string target = to.objectName();
    // Unlike the player's rule, the baskets counter always counts as special here, as customers
    // have no dropped basket to bring back.
    grid_.walk(route, from, to,
               target == CounterId::objectName(CounterId::kExit) || target == CounterId::objectName(CounterId::kBaskets));
    // The reception's own myWaypoint is not used. Ending at 48 matters because the way out starts
    // from that same point.
    if (to.kind() == CounterRouting::Kind::Reception) {
        addWaypoint(route, named_.waypoint9, kPath9);
        addWaypoint(route, named_.waypoint47, kPath47);
        addWaypoint(route, named_.waypoint48, kPath48);
    } else {
        addWaypoint(route, to.myWaypoint, target + " stop");
    }
    return route;
}

void wayPointHolderCustomer::describe(Fields& f) {
    f.node("RCW", rcwNode_, false);
    for (const char* path : {kPath43, kPath26, kPath9, kPath47, kPath48, kPath49, kPath50, kPath51})
        f.requirePath(path);
    f.requirePath(std::string("**/") + kSpawn);
}

void wayPointHolderCustomer::awake() {
    if (!RCW) RCW = findRowColHandler(engine(), rcwNode_, "wayPointHolderCustomer");
    const std::string who = "wayPointHolderCustomer";
    named.waypoint43 = findWaypoint(engine(), kPath43, who);
    named.waypoint26 = findWaypoint(engine(), kPath26, who);
    named.waypoint9 = findWaypoint(engine(), kPath9, who);
    named.waypoint47 = findWaypoint(engine(), kPath47, who);
    named.waypoint48 = findWaypoint(engine(), kPath48, who);
    named.waypoint49 = findWaypoint(engine(), kPath49, who);
    named.waypoint50 = findWaypoint(engine(), kPath50, who);
    named.waypoint51 = findWaypoint(engine(), kPath51, who);
    // Cleared first so that running awake again does not double the list.
    spawnPoints.clear();
    if (Node* spawn = engine().find(std::string("**/") + kSpawn)) {
        // Children are kept in scene order, and the first one with a waypoint becomes the place
        // where customers appear. A child without a waypoint may leave a null here, which
        // checkForNext_counter filters out.
        for (auto& child : spawn->children()) spawnPoints.push_back(child->get<wayPoint>());
    } else {
        logMissedWaypoint(who + ": " + kSpawn);
    }
}

const AisleGrid& wayPointHolderCustomer::grid() const { return aislesOf(RCW); }

void wayPointHolderCustomer::CheckPathForDestinationCounter_New(CounterRouting* currentCounter,
                                                                CounterRouting* finalCounter) {
    if (!currentCounter || !finalCounter) {
        logWarn("wayPointHolderCustomer: a route needs both counters; the customer stays put");
        return;
    }
    replaceRoute(CustomerRoutes(grid(), named).between(*currentCounter, *finalCounter));
}

// Goes through addWaypoint so that null spawn points are logged and dropped; the first entry of a
// route that is not empty can therefore be used without a null test.
void wayPointHolderCustomer::checkForNext_counter() {
    Route route;
    for (wayPoint* w : spawnPoints) addWaypoint(route, w, kSpawn);
    if (route.empty()) {
        logMissedWaypoint(std::string("wayPointHolderCustomer: ") + kSpawn + " has no spawn points");
        return;
    }
    // The customer is placed on the first point before the route is moved away, since
    // route.front() must not be used after std::move. A waypoint without a node falls back on its
    // stored position.
    if (node()) node()->setWorldPosition(route.front()->node() ? route.front()->node()->worldPosition() : route.front()->initialPos);
    replaceRoute(std::move(route));
}

} // namespace qm

/*
 * Builds the routes of the player's cart by fixed rules. A usual route has three parts: the way
 * out of the starting counter, a walk over the aisle grid, and the way in to the target. The
 * component looks up its points in awake, so that has to run before a route is asked for;
 * PlayerRoutes only borrows the grid and those points for a single call. A finished route goes to
 * replaceRoute, which rewinds the cart, while a request that lacks its counter leaves the old
 * route in place.
 */
#include "market/wayPointHolder.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "market/CounterId.h"

namespace qm {

namespace {

const char* const kWaypoint2 = "waypoint 2";
const char* const kWaypoint41 = "waypoint 41";
const char* const kWaypoint39_2 = "waypoint 39_2";
const char* const kWaypoint17 = "waypoint 17";
const char* const kWaypoint40 = "waypoint 40";
constexpr size_t kStartPointA = 16;  // the 17th and the 40th waypoint of the floor
constexpr size_t kStartPointB = 39;

std::string stopOf(const CounterRouting& c) { return c.objectName() + " stop"; }
std::string pathOf(const CounterRouting& c) { return c.objectName() + " path"; }

void addStop(Route& route, const CounterRouting& c) { addWaypoint(route, c.myWaypoint, stopOf(c)); }

void addPathForward(Route& route, const CounterRouting& c) {
    for (wayPoint* w : c.myWaypointArray) addWaypoint(route, w, pathOf(c));
}

// Arrivals use this order and departures the forward one, so the array has to be laid out from the
// counter towards the aisle: {a, b, c} is entered as c, b, a and left as a, b, c.
void addPathBackward(Route& route, const CounterRouting& c) {
    for (auto it = c.myWaypointArray.rbegin(); it != c.myWaypointArray.rend(); ++it) addWaypoint(route, *it, pathOf(c));
}

} // namespace

// Appends the last part of a route. The fromStart flag matters only for the default kind, where it
// leaves the stop at its present position.
void PlayerRoutes::enter(Route& route, const CounterRouting& to, bool fromStart) const {
    switch (to.kind()) {
    case CounterRouting::Kind::Basket:
        addStop(route, to);
        addPathBackward(route, to);
        break;
    case CounterRouting::Kind::Reception:
        addPathBackward(route, to);
        break;
    case CounterRouting::Kind::Store:
        // In to the shelves and back out to the aisle.
        addPathBackward(route, to);
        // With the array {a, b} the store adds b, a, a, b, so its points are passed twice in one
        // visit.
        addPathForward(route, to);
        break;
    default:
        // A previous route may have nudged this stop.
        if (!fromStart && to.myWaypoint) to.myWaypoint->resetPosition();
        addStop(route, to);
        break;
    }
}

Route PlayerRoutes::between(CounterRouting& from, CounterRouting& to, bool& isDropingBasket) const {
    Route route;
    // Compares addresses: this is true only when the cart is sent to the very baskets counter it
    // stands at. The route then skips the grid and goes from the stop straight to the arrival
    // part.
    const bool stayAtBaskets = from.kind() == CounterRouting::Kind::Basket && &from == &to;
    switch (from.kind()) {
    case CounterRouting::Kind::Store:
        addWaypoint(route, named_.waypoint2, kWaypoint2);
        break;
    case CounterRouting::Kind::Basket:
        if (stayAtBaskets) {
            addStop(route, from);
        } else {
            addWaypoint(route, named_.waypoint41, kWaypoint41);
            addWaypoint(route, named_.waypoint39_2, kWaypoint39_2);
            addWaypoint(route, named_.waypoint17, kWaypoint17);
        }
        break;
    case CounterRouting::Kind::Reception:
        addPathForward(route, from);
        break;
    default:
        if (from.myWaypoint) from.myWaypoint->resetPosition();
        addStop(route, from);
        break;
    }

    if (!stayAtBaskets) {
        const std::string target = to.objectName();
        // Has to be read before the flag is cleared below: with a dropped basket in hand, the walk
        // to the baskets counter is an ordinary one.
        const bool special = target == CounterId::objectName(CounterId::kExit) ||
                             (target == CounterId::objectName(CounterId::kBaskets) && !isDropingBasket);
        grid_.walk(route, from, to, special);
    }

    if (to.kind() == CounterRouting::Kind::Basket && isDropingBasket) {
        addWaypoint(route, named_.waypoint41, kWaypoint41);
        addWaypoint(route, named_.waypoint40, kWaypoint40);
        // Back from the returned side, the counter is reached from its usual column again.
        to.row_No = 1;
        to.col_no = 2;
        // The flag is the caller's variable, so clearing it here also ends the errand for the
        // player. The cell above is changed only now because grid_.walk has to use the old one;
        // the next route sees the new one.
        isDropingBasket = false;
    } else {
        enter(route, to, false);
    }
    return route;
}

// For targets other than the baskets counter the route opens with startPointA twice, and it ends
// there if that point is the target's own stop. The baskets counter uses no grid points: its stop,
// startPointB, then the usual way in.
Route PlayerRoutes::fromStart(const CounterRouting& to) const {
    Route route;
    const bool baskets = to.kind() == CounterRouting::Kind::Basket;
    if (baskets) {
        addStop(route, to);
        addWaypoint(route, named_.startPointB, "the 40th waypoint");
    } else {
        addWaypoint(route, named_.startPointA, "the 17th waypoint");
    }
    // The null test keeps a counter without a stop from matching a start point that was not found.
    if (named_.startPointA && to.myWaypoint == named_.startPointA) {
        addWaypoint(route, named_.startPointA, "the 17th waypoint");
        return route;
    }
    if (!baskets) {
        addWaypoint(route, named_.startPointA, "the 17th waypoint");
        // The start point stands on the front row between the first and second column aisles.
        const int reduce = to.row_No == 1 ? 1 : 0;
        // Columns 3 and up go along the front row first. Row 3, column 4 gives reduce 0: row
        // points 1, 2, 3, then points 0, 1, 2 of column 4. Row 1, column 4 gives reduce 1: row
        // points 1 and 2, and no column points. Column 2 needs no row points, and column 1 takes
        // row point 0.
        if (to.col_no >= 3)
            for (int i = 1; i <= to.col_no - 1 - reduce; ++i) grid_.addRowPoint(route, 1, i);
        if (to.col_no == 1) grid_.addRowPoint(route, 1, 0);
        for (int j = 0; j <= to.row_No - 1 - reduce; ++j) grid_.addColPoint(route, to.col_no, j);
    }
    enter(route, to, true);
    return route;
}

// The last point is the grass counter's stop, which waypointMover shifts to the counter's
// customerPos when the cart heads for it.
Route PlayerRoutes::grassRun(const CounterRouting& from, const CounterRouting& grassCounter) const {
    Route route;
    addStop(route, from);
    grid_.walk(route, from, grassCounter, false);
    addStop(route, grassCounter);
    return route;
}

void wayPointHolder::describe(Fields& f) {
    f.node("RCW", rcwNode_, false);
    f.node("WaypointsHolder", waypointsHolder_);
    for (const char* name : {kWaypoint2, kWaypoint41, kWaypoint39_2, kWaypoint17, kWaypoint40})
        f.requirePath(std::string("**/") + name);
}

void wayPointHolder::awake() {
    // A handler that is already set is kept.
    if (!RCW) RCW = findRowColHandler(engine(), rcwNode_, "wayPointHolder");
    const std::string who = "wayPointHolder";
    named.waypoint2 = findWaypoint(engine(), std::string("**/") + kWaypoint2, who);
    named.waypoint41 = findWaypoint(engine(), std::string("**/") + kWaypoint41, who);
    named.waypoint39_2 = findWaypoint(engine(), std::string("**/") + kWaypoint39_2, who);
    named.waypoint17 = findWaypoint(engine(), std::string("**/") + kWaypoint17, who);
    named.waypoint40 = findWaypoint(engine(), std::string("**/") + kWaypoint40, who);
    auto all = waypointsUnder(waypointsHolder_);
    // These two are picked by position, so adding, removing or reordering waypoints under the
    // holder node changes where routes from the start begin.
    named.startPointA = all.size() > kStartPointA ? all[kStartPointA] : nullptr;
    named.startPointB = all.size() > kStartPointB ? all[kStartPointB] : nullptr;
    // One check covers both points: a list too short for the 17th is also too short for the 40th.
    // A missing holder node gives an empty list and is reported as 0.
    if (!named.startPointB)
        logMissedWaypoint("WaypointsHolder: it holds " + std::to_string(all.size()) + " waypoints, the start needs 40");
}

const AisleGrid& wayPointHolder::grid() const { return aislesOf(RCW); }

// Looks on this node, then up through its parents, then on the node named "Player". A hit is kept
// in PH; a miss is searched again at the next call.
RoutePlayer* wayPointHolder::player() {
    if (PH || !node()) return PH;
    for (Node* n = node(); n && !PH; n = n->parent()) PH = n->get<RoutePlayer>();
    if (!PH && node()->engine())
        if (Node* p = engine().find("Player")) PH = p->get<RoutePlayer>();
    return PH;
}

void wayPointHolder::CheckPathForDestinationCounter_New(CounterRouting* currentCounter, CounterRouting* finalCounter) {
    if (!currentCounter || !finalCounter) {
        logWarn("wayPointHolder: a route needs both counters; the cart stays put");
        return;
    }
    // Stands in for the player's flag when there is no player, since between needs a variable it
    // can read and clear.
    bool notBringingBack = false;
    RoutePlayer* p = player();
    bool& dropping = p ? p->droppingBasket() : notBringingBack;
    replaceRoute(PlayerRoutes(grid(), named).between(*currentCounter, *finalCounter, dropping));
}

void wayPointHolder::initial_to_other_new(CounterRouting* finalCounter) {
    if (!finalCounter) {
        logWarn("wayPointHolder: a route needs its counter; the cart stays put");
        return;
    }
    replaceRoute(PlayerRoutes(grid(), named).fromStart(*finalCounter));
}

static void showChild(CounterRouting* counter, const char* child, bool show) {
    Node* n = counter && counter->counterObject ? counter->counterObject->findChild(child) : nullptr;
    if (n) n->setActive(show);
    else logWarn(std::string("wayPointHolder: the grass-machine station has no ") + child);
}

// Rebuilds the list of counters with grass and sends the machine to the first in scene order. With
// no grass left, the cart turns to the first selected counter, or the machine parks if none is
// selected.
void wayPointHolder::CheckPathForDestinationCounter_NewGrass(CounterRouting* currentCounter) {
    RoutePlayer* p = player();
    if (!p) {
        logWarn("wayPointHolder: no player to drive the grass machine");
        return;
    }
    currentCounter_temp = currentCounter;
    auto& grass = p->grassCounters();
    grass.clear();
    for (CounterRouting* c : p->allCounters())
        if (c && c->isOnFloor() && c->isGrassOn) grass.push_back(c);

    if (grass.empty()) {
        const auto& selected = p->selectedCounters();
        if (!selected.empty()) {
            // A player who has not stood at a counter yet has no starting cell, so the route is
            // built from the start position.
            if (CounterRouting* at = p->currentCounter()) CheckPathForDestinationCounter_New(at, selected.front());
            else initial_to_other_new(selected.front());
            return;
        }
        showChild(p->grassMachineCounter(), "upgrade1img", true);  // the machine parks
        p->resetPlayerDirection(Facing::kIdle);
        return;
    }
    // Checked only here because the branch for an empty list does not use this counter.
    if (!currentCounter_temp) {
        logWarn("wayPointHolder: the grass run needs the counter it starts from");
        return;
    }
    showChild(p->grassMachineCounter(), "upgrade1img", false);
    p->setGrassCutting(true);
    p->resetPlayerDirection(Facing::kRightDown);
    replaceRoute(PlayerRoutes(grid(), named).grassRun(*currentCounter_temp, *grass.front()));
}

} // namespace qm

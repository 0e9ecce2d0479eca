/*
 * Gives waypoints their scene data and home position, and supplies the helpers that routes are
 * built from. Points found in the scene pass through the append helpers, which drop null ones, and
 * the finished list is handed to a RouteWalk. Routes hold plain pointers and do not own the
 * points, so one point can sit in several routes, and moving it shifts them all.
 */
#include "market/wayPoint.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"

namespace qm {

void wayPoint::describe(Fields& f) {
    f.number("delay", delay);
    f.text("callFunction", callFunction);
    f.text("callExitFunction", callExitFunction);
    f.number("newMoverSpeed", newMoverSpeed);
    f.number("row_no", row_no);
    f.number("col_no", col_no);
}

void wayPoint::awake() {
    if (node()) initialPos = node()->worldPosition();
}

void wayPoint::resetPosition() {
    if (node()) node()->setWorldPosition(initialPos);
}

std::string wayPoint::describeForLog() const { return node() ? node()->path() : std::string("waypoint"); }

void logMissedWaypoint(std::string_view where) { logWarn("Waypoint is missed in " + std::string(where)); }

void addWaypoint(Route& route, wayPoint* point, std::string_view where) {
    if (!point) {
        logMissedWaypoint(where);
        return;
    }
    route.push_back(point);
}

void addWaypointOnce(Route& route, wayPoint* point, std::string_view where) {
    // A null point skips the search and goes on to addWaypoint, so it is still logged.
    if (point && std::find(route.begin(), route.end(), point) != route.end()) return;
    addWaypoint(route, point, where);
}

void RouteWalk::replaceRoute(Route route) {
    waypoints = std::move(route);
    // Raised even when the new route has the same points as the old one.
    ++routeVersion;
    currentWaypoint = 0;
    previousWaypoint = 0;
    isStartMoving = true;
}

wayPoint* findWaypoint(Engine& engine, const std::string& path, std::string_view who) {
    Node* n = engine.find(path);
    wayPoint* w = n ? n->get<wayPoint>() : nullptr;
    if (!w) logMissedWaypoint(std::string(who) + ": " + path);
    return w;
}

static void collect(const Node* n, std::vector<wayPoint*>& out) {
    // A node's own waypoints come before those of its children, depth first; picking a point by
    // its index relies on this order.
    for (auto& c : n->components())
        if (auto* w = dynamic_cast<wayPoint*>(c.get())) out.push_back(w);
    for (auto& ch : n->children()) collect(ch.get(), out);
}

std::vector<wayPoint*> waypointsUnder(const Node* root) {
    std::vector<wayPoint*> out;
    if (root)
        for (auto& ch : root->children()) collect(ch.get(), out);
    return out;
}

} // namespace qm

/*
 * Moves a body along a route's waypoints in straight stretches and tells the owner what happens
 * through WalkerEvents. A step first adopts a route whose version differs from the remembered one,
 * then moves the body; on arrival the next index is chosen and announced as the new target. The
 * owner may replace or stop the route inside a callback, so route state is checked again after
 * messages and after takingTarget.
 */
#include "market/WaypointWalker.h"

#include "engine/Log.h"
#include "engine/Node.h"

namespace qm {

namespace {
constexpr float kZero = 1e-4f;

Vec2 pointOf(const wayPoint* w) { return w && w->node() ? w->node()->worldPosition().xy() : Vec2{}; }
} // namespace

// Both components must pass kZero: a move of (3, -1) gives right-down, while (3, 0) leaves
// `current` as it was.
int WaypointWalker::facingFor(Vec2 d, int current) {
    if (d.x > kZero && d.y < -kZero) return Facing::kRightDown;
    if (d.x > kZero && d.y > kZero) return Facing::kRightUp;
    if (d.x < -kZero && d.y < -kZero) return Facing::kLeftDown;
    if (d.x < -kZero && d.y > kZero) return Facing::kLeftUp;
    return current;
}

int WaypointWalker::layerFor(const wayPoint* left, const wayPoint* ahead, int facing) {
    const wayPoint* w = Facing::showsFront(facing) && left ? left : ahead;
    return w ? gridCellLayer(w->row_no, w->col_no) : gridCellLayer(0, 0);
}

void WaypointWalker::stop(RouteWalk& walk) {
    walk.currentWaypoint = -1;
    walk.isStartMoving = false;
}

// By version, not by the vector's storage: a new route of the same length may reuse it.
bool WaypointWalker::sameRoute(const RouteWalk& walk) const { return walk.routeVersion == routeVersion_; }

void WaypointWalker::remember(const RouteWalk& walk) { routeVersion_ = walk.routeVersion; }

void WaypointWalker::step(Node& body, RouteWalk& walk, float dt, double now, WalkerEvents& events) {
    // Cleared before the early returns, so a waiting or suspended walker reports that it is not
    // moving.
    moved_ = false;
    if (!walk.isStartMoving || suspended || dt <= 0.f) return;
    if (!sameRoute(walk)) {
        // A builder gave a new route: head for its first point.
        remember(walk);
        // A pending exit message and a running wait belong to a point of the old route and must
        // not carry over.
        exitPending_ = false;
        delayTillTime = 0;
        const int n = int(walk.waypoints.size());
        if (walk.currentWaypoint < 0 || walk.currentWaypoint >= n) {
            stop(walk);
            if (n == 0) events.routeEnded();
            return;
        }
        target(body, walk, events);
        if (!walk.isStartMoving || !sameRoute(walk)) return;
    }
    const int n = int(walk.waypoints.size());
    if (walk.currentWaypoint < 0 || walk.currentWaypoint >= n) return;
    if (now < delayTillTime) return;

    wayPoint* goal = walk.waypoints[size_t(walk.currentWaypoint)];
    const Vec3 at = body.worldPosition();
    const Vec2 to = pointOf(goal);
    const Vec2 next = moveTowards(at.xy(), to, movementSpeed * dt);
    // A step of no length leaves a pending exit message unsent, but arrival is still tested below.
    if (!(next == at.xy())) {
        moved_ = true;
        body.setWorldPosition({next.x, next.y, at.z});
        if (exitPending_) {
            exitPending_ = false;
            const int left = walk.previousWaypoint;
            if (left >= 0 && left < n && walk.waypoints[size_t(left)])
                events.waypointMessage(walk.waypoints[size_t(left)]->callExitFunction);
            if (!sameRoute(walk) || !walk.isStartMoving) return;
        }
    }
    // Measured from the position after this frame's move; the body is not snapped onto the point.
    if ((to - next).length() <= waypointActivationDistance) arrive(body, walk, now, events);
}

void WaypointWalker::arrive(Node& body, RouteWalk& walk, double now, WalkerEvents& events) {
    const int here = walk.currentWaypoint;
    wayPoint* point = walk.waypoints[size_t(here)];
    // The wait holds back step(), not the code below, so the next target is already chosen and
    // faced while the body stands.
    if (point->delay > 0) delayTillTime = now + point->delay;
    if (!point->callFunction.empty()) {
        events.waypointMessage(point->callFunction);
        if (!sameRoute(walk) || walk.currentWaypoint != here) return;  // the message gave a new route
    }
    if (point->newMoverSpeed > 0) movementSpeed = point->newMoverSpeed;
    walk.previousWaypoint = here;
    walk.currentWaypoint = here + direction;
    // The index stays outside the route here, so later steps return at their range check until the
    // owner changes something.
    if (walk.currentWaypoint < 0 || walk.currentWaypoint >= int(walk.waypoints.size())) {
        events.routeEnded();
        return;
    }
    exitPending_ = !point->callExitFunction.empty();
    target(body, walk, events);
}

void WaypointWalker::target(Node& body, RouteWalk& walk, WalkerEvents& events) {
    const int index = walk.currentWaypoint;
    events.takingTarget(index);
    if (!walk.isStartMoving || !sameRoute(walk) || walk.currentWaypoint != index) return;
    wayPoint* ahead = walk.waypoints[size_t(index)];
    // Passing 0 as the current facing marks a move with no clear diagonal; facing_ then keeps its
    // last value and still decides the layer.
    const int f = facingFor(pointOf(ahead) - body.worldPosition().xy(), 0);
    if (f != 0) {
        // Told every time, as the owner may have turned its picture meanwhile (idle, filling).
        facing_ = f;
        events.faced(f);
    }
    const int left = walk.previousWaypoint;
    const wayPoint* behind = left >= 0 && left < int(walk.waypoints.size()) ? walk.waypoints[size_t(left)] : nullptr;
    events.layered(layerFor(behind, ahead, facing_));
}

} // namespace qm

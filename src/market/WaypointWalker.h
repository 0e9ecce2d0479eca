#pragma once
#include <cstddef>
#include <string>

#include "engine/Math.h"
#include "market/Facing.h"
#include "market/wayPoint.h"

namespace qm {

class Node;

// What a walker tells whoever it carries (the cart or a customer) as it goes.
class WalkerEvents {
public:
    virtual ~WalkerEvents() = default;
    // About to head for waypoint `index` of the route: the owner may move that point, or stop.
    virtual void takingTarget(int /*index*/) {}
    // A waypoint's arrival or exit message.
    virtual void waypointMessage(const std::string& name) = 0;
    // The last waypoint was reached.
    virtual void routeEnded() = 0;
    virtual void faced(int /*direction*/) {}
    virtual void layered(int /*layer*/) {}
};

// Walks a route in straight lines from point to point: within the activation distance of a
// point it applies the point's wait, message and speed and heads for the next; it sends a
// point's exit message once on the first step away. Facing comes from the sign of the vector to
// the new target, the draw layer from the grid cell of the point just left or the point ahead.
class WaypointWalker {
public:
    float movementSpeed = 5.f;
    float initialMovementSpeed = 5.f;
    float waypointActivationDistance = 1.f;
    int direction = 1;
    double delayTillTime = 0;  // game time the walker waits for at a point
    bool suspended = false;

    // One frame: nothing while the route's start flag is clear, suspended, waiting, or at frame time 0.
    void step(Node& body, RouteWalk& walk, float dt, double now, WalkerEvents& events);
    // The walker stops where it is: no target, start flag clear.
    static void stop(RouteWalk& walk);
    bool isMoving() const { return moved_; }
    int facing() const { return facing_; }

    // The walking facing of a move along `towards`; a zero component keeps `current`.
    static int facingFor(Vec2 towards, int current);
    // The layer of the point just left when heading right-down or left-down, else of the point ahead.
    static int layerFor(const wayPoint* left, const wayPoint* ahead, int facing);

private:
    void arrive(Node& body, RouteWalk& walk, double now, WalkerEvents& events);
    void target(Node& body, RouteWalk& walk, WalkerEvents& events);
    bool sameRoute(const RouteWalk& walk) const;
    void remember(const RouteWalk& walk);

    // The version of the route last followed; 0 before any, as a given route is numbered from 1.
    uint64_t routeVersion_ = 0;
    bool exitPending_ = false;
    bool moved_ = false;
    int facing_ = 0;
};

} // namespace qm

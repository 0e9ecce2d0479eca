#pragma once
#include <string>

#include "engine/Component.h"
#include "market/WaypointWalker.h"

namespace qm {

class PlayerHandler;
class wayPointHolder;

// The player's walker: drives the cart along the route of its wayPointHolder, with the cart's
// own extras (the stop before a counter nudged down, the grass machine's slow last stretch),
// and handles what the cart does when it arrives.
class waypointMover : public Component, public WalkerEvents {
public:
    WaypointWalker walker;  // movementSpeed, initialMovementSpeed, waypointActivationDistance, direction
    float damping = 3.f;
    wayPoint* positionChangedWP = nullptr;   // moved for this route; put back on arrival
    wayPoint* positionChangedWP2 = nullptr;
    PlayerHandler* PH = nullptr;
    int counter = 0;  // store-entry messages received

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void start() override;
    void update(float dt) override;

    void ChangeWaypointMoverSpeed(float speed);
    void Suspend(bool state);
    bool isMoving() const;
    bool isStartMoving() const;
    void stop();
    void entryStore();

    // WalkerEvents
    void takingTarget(int index) override;
    void waypointMessage(const std::string& name) override;
    void routeEnded() override;
    void faced(int direction) override;
    void layered(int layer) override;

    static constexpr float kNudgeDown = 0.2f;
    static constexpr float kGrassSpeed = 1.f;

private:
    wayPointHolder* holder() const;
    void restoreMovedPoints();
};

} // namespace qm

#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "market/WaypointWalker.h"

namespace qm {

class countersDetail;
class customerHandler;
class wayPointHolderCustomer;

// A customer's walker: the route of its wayPointHolderCustomer, the short walk to its place in
// a counter's queue, what happens on reaching a counter, and the service there.
class waypointMoverCustomer : public Component, public WalkerEvents {
public:
    static constexpr float kQueueWalkSpeed = 1.f;

    WaypointWalker walker;   // movementSpeed, waypointActivationDistance, direction
    bool isMoveToCustPos = false;
    Vec2 finalPos;
    countersDetail* CD = nullptr;         // the counter reached
    wayPoint* positionChangedWP = nullptr;
    customerHandler* CH = nullptr;
    wayPointHolderCustomer* WPHC = nullptr;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void update(float dt) override;

    // (Re)starts the service at the first counter of the customer's list.
    void CustomersHandlingOnCounters();
    bool isServing() const { return isSequenceRunning("service"); }
    void dropBasket();
    void walkToQueuePlace(Vec2 place);
    void stop();
    bool atQueuePlace(Vec2 place) const;

    // WalkerEvents
    void takingTarget(int index) override;
    void waypointMessage(const std::string& name) override;
    void routeEnded() override;
    void faced(int direction) override;
    void layered(int layer) override;

private:
    void arriveAtCounter(bool walkToPlace);
    void restoreMovedPoint();
    Task service(countersDetail* at);
};

} // namespace qm

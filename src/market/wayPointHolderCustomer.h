#pragma once
#include <vector>

#include "engine/Component.h"
#include "market/rowAndColWaypoint.h"
#include "market/wayPoint.h"

namespace qm {

// The fixed points of customers' routes, found by their paths in the market scene.
struct CustomerWaypoints {
    wayPoint* waypoint43 = nullptr;  // leaving the baskets counter
    wayPoint* waypoint26 = nullptr;
    wayPoint* waypoint9 = nullptr;   // walking into the reception
    wayPoint* waypoint47 = nullptr;
    wayPoint* waypoint48 = nullptr;  // at the reception; also the first step out
    wayPoint* waypoint49 = nullptr;  // out of the market
    wayPoint* waypoint50 = nullptr;
    wayPoint* waypoint51 = nullptr;
};

// A customer's route between two counters, by the floor's fixed rule.
class CustomerRoutes {
public:
    CustomerRoutes(const AisleGrid& grid, const CustomerWaypoints& named) : grid_(grid), named_(named) {}
    Route between(const CounterRouting& from, const CounterRouting& to) const;

private:
    const AisleGrid& grid_;
    const CustomerWaypoints& named_;
};

// On each customer: the route it walks.
class wayPointHolderCustomer : public Component, public RouteWalk {
public:
    rowAndColWaypoint* RCW = nullptr;
    CustomerWaypoints named;
    std::vector<wayPoint*> spawnPoints;  // the children of "customerBasketWaypoint"

    void describe(Fields& f) override;
    void awake() override;

    void CheckPathForDestinationCounter_New(CounterRouting* currentCounter, CounterRouting* finalCounter);
    // From the spawn point to the baskets counter, the first counter of every customer.
    void checkForNext_counter();

private:
    const AisleGrid& grid() const;
    Node* rcwNode_ = nullptr;
};

} // namespace qm

#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "market/Facing.h"
#include "market/rowAndColWaypoint.h"
#include "market/wayPoint.h"

namespace qm {

// The fixed points of the player's routes, found by name in the market scene.
struct PlayerWaypoints {
    wayPoint* waypoint2 = nullptr;     // leaving the store
    wayPoint* waypoint41 = nullptr;    // beside the baskets counter's returned side
    wayPoint* waypoint39_2 = nullptr;  // round the baskets counter
    wayPoint* waypoint17 = nullptr;    // back on the front aisle
    wayPoint* waypoint40 = nullptr;    // bringing a dropped basket back
    wayPoint* startPointA = nullptr;   // 17th waypoint of the floor, in scene order
    wayPoint* startPointB = nullptr;   // 40th
};

// The player's routes, built by the floor's fixed rule (no search).
class PlayerRoutes {
public:
    PlayerRoutes(const AisleGrid& grid, const PlayerWaypoints& named) : grid_(grid), named_(named) {}

    // From counter `from` to counter `to`. Arriving at the baskets counter while bringing a
    // dropped basket back enters from its returned side and ends the bringing back.
    Route between(CounterRouting& from, CounterRouting& to, bool& isDropingBasket) const;
    // From the start position, before the player has stood at any counter.
    Route fromStart(const CounterRouting& to) const;
    // The grass machine from `from` to the counter whose grass it cuts next.
    Route grassRun(const CounterRouting& from, const CounterRouting& grassCounter) const;

private:
    void enter(Route& route, const CounterRouting& to, bool fromStart) const;

    const AisleGrid& grid_;
    const PlayerWaypoints& named_;
};

// What the player's route holder needs from the player (PlayerHandler provides it).
class RoutePlayer {
public:
    virtual ~RoutePlayer() = default;
    virtual bool& droppingBasket() = 0;                                   // isDropingBasket
    virtual void setGrassCutting(bool on) = 0;                            // isDropingGrass
    virtual const std::vector<CounterRouting*>& allCounters() const = 0;  // AllCounter, scene order
    virtual std::vector<CounterRouting*>& grassCounters() = 0;            // countersWithGrass
    virtual const std::vector<CounterRouting*>& selectedCounters() const = 0;
    virtual CounterRouting* currentCounter() const = 0;
    virtual CounterRouting* grassMachineCounter() const = 0;              // the station "counter19"
    virtual void resetPlayerDirection(int code) = 0;
};

// On the player's cart: the route it drives and the builders that replace it.
class wayPointHolder : public Component, public RouteWalk {
public:
    RoutePlayer* PH = nullptr;
    rowAndColWaypoint* RCW = nullptr;
    CounterRouting* currentCounter_temp = nullptr;
    PlayerWaypoints named;

    void describe(Fields& f) override;
    void awake() override;

    void CheckPathForDestinationCounter_New(CounterRouting* currentCounter, CounterRouting* finalCounter);
    void initial_to_other_new(CounterRouting* finalCounter);
    void CheckPathForDestinationCounter_NewGrass(CounterRouting* currentCounter);

private:
    const AisleGrid& grid() const;
    RoutePlayer* player();

    Node* rcwNode_ = nullptr;
    Node* waypointsHolder_ = nullptr;
};

} // namespace qm

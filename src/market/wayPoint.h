#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace qm {

// A point of the market floor that carts and customers walk through.
class wayPoint : public Component {
public:
    float delay = 0;               // seconds a walker waits here
    std::string callFunction;      // message to the walker on arrival
    std::string callExitFunction;  // message to the walker on leaving
    float newMoverSpeed = 0;       // above 0: the walker's speed from here on
    int row_no = 0;
    int col_no = 0;
    Vec3 initialPos;               // where the scene put it; routes that move it put it back

    void describe(Fields& f) override;
    void awake() override;

    void resetPosition();
    std::string describeForLog() const;
};

using Route = std::vector<wayPoint*>;

// The draw layer of what stands in grid cell (row, col): nearer the front, the higher the row and
// column numbers, the lower the layer. A counter and the walkers passing it share it.
constexpr int gridCellLayer(int row, int col) { return 12000 - (row + col) * 1000; }

// Appends a point; a missing one is logged ("Waypoint is missed in " + where) and left out,
// so a walker never meets an empty slot.
void addWaypoint(Route& route, wayPoint* point, std::string_view where);
// Appends unless the route already holds the point.
void addWaypointOnce(Route& route, wayPoint* point, std::string_view where);
void logMissedWaypoint(std::string_view where);

// The route a walker follows and its place on it. Every route builder replaces the route,
// rewinds the walker to the first point and lets it move.
struct RouteWalk {
    Route waypoints;  // written only by replaceRoute, which counts the routes
    int currentWaypoint = 0;
    int previousWaypoint = 0;
    bool isStartMoving = false;
    uint64_t routeVersion = 0;  // one more for every route given; a walker re-targets when it changes

    void replaceRoute(Route route);
};

// The waypoint on the node at `path` (from the scene roots, "**" allowed); null with a log
// line naming `who` when the node or its waypoint is missing.
wayPoint* findWaypoint(Engine& engine, const std::string& path, std::string_view who);
// Every waypoint below `root`, in scene order.
std::vector<wayPoint*> waypointsUnder(const Node* root);

} // namespace qm

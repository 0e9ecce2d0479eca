#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/Node.h"
#include "market/Facing.h"
#include "market/WaypointWalker.h"
#include "market/wayPoint.h"

using namespace qm;

namespace {

struct Recorder : WalkerEvents {
    std::vector<int> targets, facings;
    void takingTarget(int index) override { targets.push_back(index); }
    void waypointMessage(const std::string&) override {}
    void routeEnded() override {}
    void faced(int code) override { facings.push_back(code); }
};

struct Point {
    std::unique_ptr<Node> node;
    wayPoint* wp;
    Point(const char* name, Vec3 at) : node(std::make_unique<Node>(name)) {
        wp = static_cast<wayPoint*>(node->addComponent(std::make_unique<wayPoint>()));
        node->setWorldPosition(at);
    }
};

} // namespace

// A builder may refill the route it was given and hand the same storage back: same address, same
// length, other points. The walker must still head for the new first point.
TEST(WaypointWalker, AnEqualLengthRouteInTheSameStorageIsANewRoute) {
    Point downRight1("a", {10, -10, 0}), downRight2("b", {20, -20, 0});
    Point upLeft1("c", {-10, 10, 0}), upLeft2("d", {-20, 20, 0});
    Node body("cart");
    WaypointWalker walker;
    RouteWalk walk;
    Recorder events;

    walk.replaceRoute({downRight1.wp, downRight2.wp});
    walker.step(body, walk, 0.1f, 0, events);
    EXPECT_EQ(events.targets, std::vector<int>{0});
    EXPECT_EQ(events.facings, std::vector<int>{Facing::kRightDown});

    Route reused = std::move(walk.waypoints);
    const wayPoint* const* storage = reused.data();
    reused[0] = upLeft1.wp;
    reused[1] = upLeft2.wp;
    walk.replaceRoute(std::move(reused));
    ASSERT_EQ(walk.waypoints.data(), storage);

    walker.step(body, walk, 0.1f, 0, events);
    EXPECT_EQ(events.targets, (std::vector<int>{0, 0}));
    EXPECT_EQ(events.facings, (std::vector<int>{Facing::kRightDown, Facing::kLeftUp}));
    EXPECT_LT(body.worldPosition().x, 0.5f);  // turned back towards the new first point
}

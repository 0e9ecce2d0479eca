#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "TestAssets.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/FarmComponents.h"
#include "farm/farmAnimalsHandling.h"

using namespace qm;

// An animal wanders among its way points and never leaves the area they mark; the clip that
// bobs it while it walks does not pull it back to where it started.
TEST(FarmAnimalsTest, AnAnimalWandersWithinItsPoints) {
    Log::setQuiet(true);
    TestAssets assets;
    assets.write("anims.json", R"({"bob": {"duration": 0.5, "loop": true, "keys": [{"t": 0, "y": 0}, {"t": 0.25, "y": 0.2}, {"t": 0.5, "y": 0}]}})");
    assets.scene("farm", R"({"camera": {"orthoSize": 20}, "roots": [
      {"name": "points", "children": [
        {"name": "point1", "pos": [-4, 2]}, {"name": "point2", "pos": [3, 3]},
        {"name": "point3", "pos": [2, -3]}, {"name": "point4", "pos": [-3, -2]}]},
      {"name": "animals", "pos": [10, 10], "children": [
        {"name": "cow", "pos": [0, 0], "animator": {"states": {"idle": "bob", "sit": "bob", "move": "bob"}},
         "components": [{"type": "farmAnimalsHandling", "speed": 1,
           "points": ["points/point1", "points/point2", "points/point3", "points/point4"]}]}]}
    ]})");
    Engine eng(assets.dir(), 11);
    std::string err;
    ASSERT_TRUE(eng.loadAssets(&err)) << err;
    registerFarmComponents(eng.registry());
    ASSERT_TRUE(eng.loadSceneNow("farm"));
    Node* cow = eng.find("animals/cow");
    auto* h = cow->get<farmAnimalsHandling>();
    eng.tick();
    float nearest = 1e9;  // it starts on a point (then may have taken its first step)
    for (Node* p : h->points) nearest = std::min(nearest, (p->worldPosition() - cow->worldPosition()).xy().length());
    EXPECT_LT(nearest, 0.25f);
    std::set<int> states;
    float minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int i = 0; i < 60 * 240; ++i) {
        eng.tick();
        Vec3 p = cow->worldPosition();
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        states.insert(h->currentState);
    }
    EXPECT_GE(minX, -4 - 1e-3);
    EXPECT_LE(maxX, 3 + 1e-3);
    EXPECT_GE(minY, -3 - 1e-3);
    EXPECT_LE(maxY, 3 + 0.2 + 1e-3);  // the bob lifts it a little
    EXPECT_GT(maxX - minX, 3);        // it does walk about
    EXPECT_EQ(states, (std::set<int>{1, 2, 3}));
}

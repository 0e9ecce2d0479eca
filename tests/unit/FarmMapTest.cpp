#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <tuple>

#include "GameFixture.h"
#include "TestAssets.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "farm/depthByY.h"

using namespace qm;

namespace {

// The farm map as the farm's components and the farm tutorial reach it.
class FarmMapTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        bootInto("home");
    }
    Node* at(const std::string& path) { return eng->find(path); }
};

// "<n>_<word>_level<N>" as (n, word, N); nothing when the name has another shape.
// (std::regex trips g++ 12's maybe-uninitialized warning in the sanitizer build.)
std::optional<std::tuple<int, std::string, int>> decorationName(const std::string& s) {
    auto digits = [](const std::string& t) {
        return !t.empty() && t.size() < 9 && t.find_first_not_of("0123456789") == std::string::npos;
    };
    size_t first = s.find('_'), last = s.rfind("_level");
    if (first == std::string::npos || last == std::string::npos || last <= first + 1) return std::nullopt;
    std::string no = s.substr(0, first), word = s.substr(first + 1, last - first - 1), level = s.substr(last + 6);
    if (!digits(no) || !digits(level) || word.find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos)
        return std::nullopt;
    return std::tuple{std::stoi(no), word, std::stoi(level)};
}

TEST_F(FarmMapTest, HoldsEveryObjectTheFarmNamesAndTheTappableOnesHaveColliders) {
    struct Case {
        const char* path;
        bool tappable;
    } cases[] = {
        {"MarketHandling/play", true},
        {"GamePlay/TruckHandling/Truck", true},
        {"GamePlay/TruckHandling/Truck/box", false},
        {"GamePlay/TruckHandling/Truck/truck_smoke1", false},
        {"GamePlay/TruckHandling/Truck/truck_smoke2", false},
        {"GamePlay/TruckHandling/Truck2/box", false},
        {"GamePlay/TruckHandling/unloading", false},
        {"GamePlay/OtherBuildings/farmStore", true},
        {"GamePlay/OtherBuildings/farmStore/gray", false},
        {"GamePlay/OtherBuildings/mainBuilding", true},
        {"GamePlay/OtherBuildings/mainBuilding/gray", false},
        {"MarketHandling/counter17", true},
        {"MarketHandling/counter17/gray", false},
        {"MarketHandling/destroyed-field", false},
        {"ShipHandling/ship", true},
        {"ShipHandling/ship_initialPos", false},
        {"plants/carrot_plant/base1", true},
        {"plants/corn_plant/base6", true},
        {"vegetables/tomato_veg/base1", true},
        {"vegetables/lemon_veg/base1_raw", false},
        {"fruits/banana_fruit/base1", true},
        {"fruits/orange_fruit/AddTile", true},
        {"fruits/apple_fruit/baseTile", false},
        {"GamePlay/cowFactory", true},
        {"GamePlay/fishFactory/characters/c3", false},
        {"GamePlay/pigFactory/upgradeImg", false},
        {"GamePlay/henFactory/upgrade3", false},
        {"GamePlay/crapFactory/pack", false},
        {"GamePlay/startFishFactory/item", false},
        {"GamePlay/startFishFactory/pipe2", false},
        {"DecorationParent/28_MainEntrance_level1", true},
        {"DecorationParent/18_fencesBreakAble2_level1/fence", true},
        {"DecorationParent/17_fencesBreakAble1_level1/1", true},
        {"DecorationParent/FarmName/name", false},
        {"GamePlay/customerFarm1", true},
        {"GamePlay/customerFarm3", true},
        {"Ground/water", true},
        {"GamePlay/animals/cow", false},
        {"GamePlay/animalPoints/point2", false},
    };
    for (const auto& c : cases) {
        Node* n = at(c.path);
        ASSERT_NE(n, nullptr) << c.path;
        if (c.tappable) {
            EXPECT_TRUE(n->collider.has_value()) << c.path << " has no collider";
        }
    }
    // Six factories, found by the tap dispatch's own lookup from the roots.
    for (const char* f : {"GamePlay/cowFactory", "pigFactory", "henFactory", "crapFactory", "startFishFactory", "fishFactory"})
        EXPECT_NE(at(std::string("**/") + f), nullptr) << f;
    for (int n = 1; n <= 19; ++n) {
        EXPECT_NE(at("MarketHandling/counter" + std::to_string(n)), nullptr) << n;
        EXPECT_NE(at("MarketHandling/shadow/" + std::to_string(n)), nullptr) << n;
    }
    // The tutorial's "fourth child" of the first broken fence.
    Node* fence = at("DecorationParent/17_fencesBreakAble1_level1");
    ASSERT_GE(fence->children().size(), 4u);
}

TEST_F(FarmMapTest, DecorationsAndStatuesAreNumberedOnceEachWithTheirUnlockLevel) {
    std::set<int> decorations, statues;
    for (auto& c : at("DecorationParent")->children()) {
        if (c->name == "FarmName") continue;
        auto parts = decorationName(c->name);
        ASSERT_TRUE(parts) << c->name;
        auto [no, word, level] = *parts;
        EXPECT_GE(level, 1) << c->name;
        bool statue = word.find("Statue") != std::string::npos;
        EXPECT_TRUE((statue ? statues : decorations).insert(no).second) << "number used twice: " << c->name;
        // A decoration reacts to taps on itself or on its parts.
        bool reachable = c->collider.has_value();
        for (auto& part : c->children()) reachable = reachable || part->collider.has_value();
        EXPECT_TRUE(reachable) << c->name;
    }
    ASSERT_EQ(decorations.size(), 28u);
    ASSERT_EQ(statues.size(), 4u);
    EXPECT_EQ(*decorations.begin(), 1);
    EXPECT_EQ(*decorations.rbegin(), 28);
    EXPECT_EQ(*statues.rbegin(), 4);
}

TEST_F(FarmMapTest, EveryTappableObjectLiesOnTheMap) {
    const float halfX = 67.24f / 2, halfY = 34.21f / 2;
    std::vector<Node*> stack;
    for (Node* r : eng->roots())
        if (r->name != "UI Root") stack.push_back(r);
    int seen = 0;
    std::vector<std::string> water;  // a tap on anything named so splashes instead of reaching it
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (auto& c : n->children()) stack.push_back(c.get());
        if (!n->collider) continue;
        ++seen;
        if (n->name == "water") water.push_back(n->path());
        Vec3 p = n->worldPosition();
        EXPECT_LE(std::fabs(p.x), halfX) << n->path();
        EXPECT_LE(std::fabs(p.y), halfY) << n->path();
    }
    EXPECT_GT(seen, 100);
    EXPECT_EQ(water, std::vector<std::string>{"Ground/water"});
}

TEST_F(FarmMapTest, TheCameraStartsInWorldUnitsAtTheFarmsSize) {
    EXPECT_FLOAT_EQ(eng->camera.orthoSize, 20.f);
}

// Depth order on a small map of its own.
class DepthByYTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        assets.scene("map", R"({"roots": [
          {"name": "World", "components": [{"type": "depthByY"}], "children": [
             {"name": "ground", "layer": "Ground"},
             {"name": "high", "pos": [0, 3], "layer": "Objects", "order": 1, "children": [
                {"name": "overlay", "layer": "Objects", "order": 2},
                {"name": "label", "layer": "UI"}]},
             {"name": "group", "children": [
                {"name": "low", "pos": [0, -2], "layer": "Objects"}]}
          ]}
        ]})");
        eng = std::make_unique<Engine>(assets.dir(), 5);
        std::string err;
        ASSERT_TRUE(eng->loadAssets(&err)) << err;
        eng->registry().add<depthByY>("depthByY");
        ASSERT_TRUE(eng->loadSceneNow("map"));
        eng->tick();
    }
    int order(const char* path) { return eng->find(path)->order; }
    TestAssets assets;
    std::unique_ptr<Engine> eng;
};

TEST_F(DepthByYTest, LowerObjectsDrawInFrontAndPartsStayOnTheirObject) {
    EXPECT_GT(order("World/group/low"), order("World/high/overlay"));
    EXPECT_EQ(order("World/high/overlay"), order("World/high") + 1);
    EXPECT_EQ(order("World/ground"), 0) << "other layers keep their order";
    EXPECT_EQ(order("World/high/label"), 0);
}

TEST_F(DepthByYTest, AnObjectThatMovesIsSortedAgainEveryFrame) {
    eng->find("World/high")->transform.pos.y = -5;
    eng->tick();
    EXPECT_GT(order("World/high"), order("World/group/low"));
    EXPECT_EQ(order("World/high/overlay"), order("World/high") + 1);
    eng->tick();
    EXPECT_EQ(order("World/high/overlay"), order("World/high") + 1) << "offsets do not drift";
}

} // namespace

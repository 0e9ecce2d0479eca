// The tick visits components in creation order whatever was shown, hidden, made or destroyed
// before, and the draw lists follow every change of the tree, a layer or an order.
#include <gtest/gtest.h>

#include <functional>

#include "TestAssets.h"
#include "engine/Engine.h"
#include "engine/Fields.h"

using namespace qm;

namespace {

// Shared by all the components below, since the registry makes them and a test hands them no log
// of its own. It outlives each test, so SetUp empties it; tick() empties it again, which leaves
// the calls of one tick in the order they came.
std::vector<std::string> events;

// Logs its start, updates and late updates; runs `onFirstUpdate` once.
struct Step : Component {
    std::string label = "s";
    std::function<void(Step&)> onFirstUpdate;
    // Set when a callback runs, not at the first update, so a callback assigned after several
    // ticks still fires at the next one.
    bool done = false;
    // The label comes in here, from the scene's JSON or from the values given to addComponent.
    void describe(Fields& f) override { f.text("label", label); }
    void start() override { events.push_back(label + ":start"); }
    void update(float) override {
        // Logged before the callback, so whatever the callback shows or makes appears after this
        // entry.
        events.push_back(label + ":update");
        if (!done && onFirstUpdate) {
            done = true;
            onFirstUpdate(*this);
        }
    }
    void lateUpdate(float) override { events.push_back(label + ":late"); }
};

// Only late updates, or nothing after its start: the tick must still reach both.
struct LateOnly : Component {
    void start() override { events.push_back("late-only:start"); }
    void lateUpdate(float) override { events.push_back("late-only:late"); }
};
struct StartOnly : Component {
    void start() override { events.push_back("start-only:start"); }
};

class EngineTickListTest : public ::testing::Test {
protected:
    void SetUp() override {
        events.clear();
        // p2 and p3 start hidden; each node holds one component, made in this order.
        assets.scene("steps", R"({"roots": [
          {"name": "p1", "components": [{"type": "Step", "label": "p1"}]},
          {"name": "p2", "active": false, "components": [{"type": "Step", "label": "p2"}]},
          {"name": "p3", "active": false, "components": [{"type": "Step", "label": "p3"}]},
          {"name": "p4", "components": [{"type": "Step", "label": "p4"}]},
          {"name": "panel", "active": false, "children": [{"name": "starter", "components": [{"type": "StartOnly"}]}]},
          {"name": "late", "components": [{"type": "LateOnly"}]}
        ]})");
        eng = std::make_unique<Engine>(assets.dir(), 3);
        std::string err;
        ASSERT_TRUE(eng->loadAssets(&err)) << err;
        // The scene names these types as strings, so they are registered before it loads.
        eng->registry().add<Step>("Step");
        eng->registry().add<LateOnly>("LateOnly");
        eng->registry().add<StartOnly>("StartOnly");
        ASSERT_TRUE(eng->loadSceneNow("steps"));
    }
    // The path must lead to a node that holds a Step.
    Step& step(const char* path) { return *eng->find(path)->get<Step>(); }
    std::vector<std::string> tick() {
        events.clear();
        eng->tick();
        return events;
    }
    using List = std::vector<std::string>;

    TestAssets assets;
    std::unique_ptr<Engine> eng;
};

TEST_F(EngineTickListTest, AComponentShownInAPassIsVisitedThereOnlyIfItComesLater) {
    // A start comes right before the component's own first update, not in a pass of its own; the
    // late updates follow once all updates are done.
    EXPECT_EQ(tick(), (List{"p1:start", "p1:update", "p4:start", "p4:update", "late-only:start", "p1:late", "p4:late",
                            "late-only:late"}));
    // p1 shows p3 (later in the pass: it starts and updates now); p4 shows p2 (earlier: next tick).
    step("p1").onFirstUpdate = [&](Step&) { eng->find("p3")->setActive(true); };
    step("p4").onFirstUpdate = [&](Step&) { eng->find("p2")->setActive(true); };
    // p2 is missing from the late updates too: its turn had gone by when p4 showed it, so it has
    // not started, and a late update must not come before the start.
    EXPECT_EQ(tick(), (List{"p1:update", "p3:start", "p3:update", "p4:update", "p1:late", "p3:late", "p4:late",
                            "late-only:late"}));
    // p2 takes the second place, though it was shown after p3.
    EXPECT_EQ(tick(), (List{"p1:update", "p2:start", "p2:update", "p3:update", "p4:update", "p1:late", "p2:late",
                            "p3:late", "p4:late", "late-only:late"}));
}

TEST_F(EngineTickListTest, AComponentShownAgainKeepsItsPlaceInCreationOrder) {
    eng->find("p2")->setActive(true);
    tick();
    eng->find("p2")->setActive(false);
    EXPECT_EQ(tick(), (List{"p1:update", "p4:update", "p1:late", "p4:late", "late-only:late"}));
    // A second tick while hidden, so p2 comes back after being left out more than once.
    tick();
    eng->find("p2")->setActive(true);
    step("p2").enabled = false;  // a disabled component on a shown node waits too
    EXPECT_EQ(tick(), (List{"p1:update", "p4:update", "p1:late", "p4:late", "late-only:late"}));
    step("p2").enabled = true;
    // No second p2:start: it started in the first tick, and neither hiding nor disabling undoes
    // that.
    EXPECT_EQ(tick(), (List{"p1:update", "p2:update", "p4:update", "p1:late", "p2:late", "p4:late", "late-only:late"}));
}

TEST_F(EngineTickListTest, MadeDuringATickStartsNextTickLastAndDestroyedOnesStopAtOnce) {
    step("p1").onFirstUpdate = [&](Step&) {
        Node* n = eng->createNode("made");
        auto* made = static_cast<Step*>(eng->addComponent(n, "Step", {{"label", "made"}}));
        // Runs a tick later, when the outer callback has returned: it may use eng, which belongs
        // to the fixture, but not the locals n and made.
        made->onFirstUpdate = [&](Step&) { eng->find("p2")->setActive(true); };  // shown before its place
        eng->destroy(eng->find("p4"));
    };
    // p4 is destroyed before the pass reaches it, so it never starts; made is absent even from the
    // late updates.
    EXPECT_EQ(tick(), (List{"p1:start", "p1:update", "late-only:start", "p1:late", "late-only:late"}));
    EXPECT_EQ(tick(), (List{"p1:update", "made:start", "made:update", "p1:late", "late-only:late", "made:late"}));
    EXPECT_EQ(tick(), (List{"p1:update", "p2:start", "p2:update", "made:update", "p1:late", "p2:late",
                            "late-only:late", "made:late"}));
}

TEST_F(EngineTickListTest, AComponentWithoutUpdatesStartsWhenItsPanelOpensLongAfter) {
    for (int i = 0; i < 5; ++i) tick();
    // The starter's own node is active and its parent alone hides it, so opening the panel must
    // reach a component below it that five ticks have passed over.
    eng->find("panel")->setActive(true);
    List seen = tick();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "start-only:start"), 1);
    eng->find("panel")->setActive(false);
    tick();
    eng->find("panel")->setActive(true);
    seen = tick();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "start-only:start"), 0);  // once only
    // The changes of the tree must neither drop nor double a component that has late updates
    // alone.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "late-only:late"), 1);
}

TEST_F(EngineTickListTest, DrawListFollowsTheTreeLayersAndOrders) {
    assets.scene("draw", R"({"roots": [
      {"name": "World", "children": [
        {"name": "a", "sprite": {"shape": "rect"}},
        {"name": "b", "order": 2, "sprite": {"shape": "rect"}},
        {"name": "c", "layer": "Background", "sprite": {"shape": "rect"}, "children": [{"name": "c1"}]}
      ]},
      {"name": "UI Root", "children": [{"name": "u"}]}
    ]})");
    ASSERT_TRUE(eng->loadSceneNow("draw"));
    // The flag picks one of two lists, split by root: what is under UI Root, and the rest. Nodes
    // without a sprite, such as World and c1, are listed as well.
    auto names = [&](bool ui) {
        List out;
        for (Node* n : eng->drawList(ui)) out.push_back(n->name);
        return out;
    };
    Node* world = eng->find("World");
    // Layer decides first, then order, then the place in the tree. As loaded, c leads by its
    // Background layer and b, with order 2, is last; c1 does not take its parent's layer. Lowered
    // to -1, b passes World but not c, because the layer weighs more.
    struct Case {
        const char* change;
        std::function<void()> apply;
        // A node put in the layer "UI" stays in the world list: a moves to its end and the UI list
        // does not change.
        List world, ui;
    } cases[] = {
        {"as loaded", [] {}, {"c", "World", "a", "c1", "b"}, {"UI Root", "u"}},
        {"an order lowered", [&] { eng->find("World/b")->order = -1; }, {"c", "b", "World", "a", "c1"}, {"UI Root", "u"}},
        {"a layer changed", [&] { eng->find("World/a")->layer = "UI"; }, {"c", "b", "World", "c1", "a"}, {"UI Root", "u"}},
        {"a parent hidden", [&] { eng->find("World/c")->setActive(false); }, {"b", "World", "a"}, {"UI Root", "u"}},
        {"shown again", [&] { eng->find("World/c")->setActive(true); }, {"c", "b", "World", "c1", "a"}, {"UI Root", "u"}},
        {"a child made", [&] { eng->createNode("d", world); }, {"c", "b", "World", "c1", "d", "a"}, {"UI Root", "u"}},
        {"a child moved", [&] { eng->find("UI Root/u")->addChild(world->detach(eng->find("World/d"))); },
         {"c", "b", "World", "c1", "a"}, {"UI Root", "u", "d"}},
        {"a node destroyed", [&] { eng->destroy(eng->find("World/c")); }, {"b", "World", "a"}, {"UI Root", "u", "d"}},
        {"a root made", [&] { eng->createNode("Late")->order = -5; }, {"Late", "b", "World", "a"}, {"UI Root", "u", "d"}},
        {"the UI hidden", [&] { eng->find("UI Root")->setActive(false); }, {"Late", "b", "World", "a"}, {}},
    };
    // Each change is made on the tree the earlier ones left, so rows cannot be moved or dropped
    // alone: d, once moved to UI Root, is expected there until that root is hidden.
    for (auto& c : cases) {
        c.apply();
        EXPECT_EQ(names(false), c.world) << c.change;
        EXPECT_EQ(names(true), c.ui) << c.change;
        // Nothing has changed since the first question, and reading the other list in between must
        // not disturb this one.
        EXPECT_EQ(names(false), c.world) << c.change << " (asked again)";
    }
}

} // namespace

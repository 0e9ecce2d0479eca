/*
 * These tests drive the farm's tap bubbles and the tools in them through simulated pointer input,
 * ticking the engine as play would. The fixture adds a field with one spot to the farm scene and
 * ties a tool from the real tap prompt to it. A recording component on that field notes what the
 * tool and the buttons ask of it, and the checks read those notes. Later tests open the time
 * prompt with chosen values and place three bubbles around the view to check their position. The
 * tool, the prompt and the selection keep their state between the cases of one test, so each loop
 * resets what it relies on.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FarmFixture.h"
#include "engine/Input.h"
#include "farm/FarmPromptPlacement.h"
#include "farm/FarmSelection.h"
#include "farm/FarmTimePrompt.h"
#include "farm/FarmToolTarget.h"
#include "farm/cameraMovement.h"
#include "farm/dragableObject.h"
#include "shell/SceneNodes.h"

using namespace qm;

namespace {

// A field or factory that records what the tools and buttons asked of it.
class RecordingTarget : public Component, public FarmToolTarget {
public:
    std::vector<std::string> over;  // the spots a tool acted on, in order
    std::vector<std::string> calls;
    // The answer given to the tool. False plays a target that refuses, which leaves even a
    // one-shot tool free to ask again.
    bool acts = true;
    bool toolOver(dragableObject&, Node* spot) override {
        over.push_back(spot->name);
        return acts;
    }
    void ops(Ops& o) override {
        // Each callback keeps the `op` pointer by value. That is sound because string literals
        // live for the whole run, beyond this loop.
        for (const char* op : {"openUpgradePanel", "instantGrow", "instantMake"})
            o.add(op, [this, op](Node*) { calls.push_back(op); });
    }
};

} // namespace

// The farm's tap bubbles and their tools, on the game's own farm scene, with a field of our own.
class FarmToolsTest : public FarmFixture {
protected:
    void SetUp() override {
        FarmFixture::SetUp();
        enter();
        field = eng->createNode("testField");
        // Four units under the camera's centre, so the field starts clear of the view's middle.
        field->transform.pos = {eng->camera.position.x, eng->camera.position.y - 4, 0};
        target = static_cast<RecordingTarget*>(field->addComponent(std::make_unique<RecordingTarget>()));
        spot = eng->createNode("spot", field);
        spot->collider = ColliderPart{};
        spot->collider->size = {1.7f, 1.35f};
        prompt = eng->find("UI Root/BaseTapPrompt");
        seed = eng->find("UI Root/BaseTapPrompt/item1");
        // A fatal failure here also keeps the test body from running, so the tests can use `seed`
        // and `tool` without checking them again.
        ASSERT_NE(seed, nullptr);
        tool = seed->get<dragableObject>();
        ASSERT_NE(tool, nullptr);
        tool->requestParent = field;
        // Placing needs the spot's world position, so the spot must exist by now. The tick that
        // follows lets the opened prompt settle before any input.
        FarmPromptPlacement::placeOver(*eng, prompt, spot->worldPosition());
        prompt->setActive(true);
        run(Engine::kTick);
    }
    Vec2 screenOf(Vec2 world) { return eng->camera.worldToScreen(world, eng->screen); }
    // Each call costs one tick, so a move that puts the tool on the spot can already count as one
    // request to the target.
    void pointer(PointerPhase phase, Vec2 px, int finger = 0) {
        eng->pushPointer({phase, finger, px});
        run(Engine::kTick);
    }
    // Where the tool is drawn, as a world point.
    Vec2 toolWorld() { return uiToWorld(*eng, seed->worldPosition().xy()); }

    // Plain pointers into the engine's scene. They are good only while that engine lives and must
    // not be deleted here.
    Node* field = nullptr;
    Node* spot = nullptr;
    Node* prompt = nullptr;
    Node* seed = nullptr;
    RecordingTarget* target = nullptr;
    dragableObject* tool = nullptr;
};

TEST_F(FarmToolsTest, AHeldToolRidesAboveTheFingerAndActsOverItsTargetOnly) {
    // Read before the press, because the drag changes this same position and the release must
    // bring it back.
    Vec3 home = seed->transform.pos;
    pointer(PointerPhase::Press, eng->screenPositionOf(seed));
    EXPECT_TRUE(tool->pressed());
    EXPECT_TRUE(cameraMovement::isStopCameraFun);
    EXPECT_TRUE(target->over.empty()) << "the tool starts in its prompt, away from the plot";

    // The finger right on the plot holds the tool 0.7 above it: a small tool is not over a small plot.
    Vec2 w = spot->worldPosition().xy();
    // The shrunken spot reaches 0.2 above its centre and the tool is held 0.7 above it, which
    // leaves a gap of 0.5. With the fixture's 1.35 height the spot would reach 0.675 and the
    // tool's own box could touch it.
    spot->collider->size = {0.4f, 0.4f};
    tool->dropSize = {16, 16};
    pointer(PointerPhase::Move, screenOf(w));
    EXPECT_NEAR(toolWorld().x, w.x, 1e-3f);
    EXPECT_NEAR(toolWorld().y, w.y + dragableObject::kLift, 1e-3f);
    EXPECT_TRUE(target->over.empty());

    // With the tool itself on the plot, the field is asked every frame it stays there.
    pointer(PointerPhase::Move, screenOf({w.x, w.y - dragableObject::kLift}));
    // The move's own tick and these two give three chances to ask; the check needs at least two,
    // enough to tell repeated asking from a single call.
    run(2 * Engine::kTick);
    ASSERT_GE(target->over.size(), 2u);
    EXPECT_EQ(target->over.front(), "spot");

    pointer(PointerPhase::Release, screenOf({w.x, w.y - dragableObject::kLift}));
    EXPECT_FALSE(tool->pressed());
    EXPECT_FALSE(cameraMovement::isStopCameraFun);
    EXPECT_EQ(seed->transform.pos, home);
    // Counted after the release tick, so only requests made later can fail the check.
    size_t acted = target->over.size();
    run(0.2);
    EXPECT_EQ(target->over.size(), acted) << "a released tool asks nothing";
}

TEST_F(FarmToolsTest, OneShotToolsActOnceAndOthersEveryFrame) {
    struct Case {
        const char* what;
        bool collector, repair, acts;
        bool once;
    };
    // A tool is used up only when it is a collector or repair kit and its target accepted. The
    // refused basket keeps asking, and so does the seed, although its target accepts.
    const std::vector<Case> cases = {
        {"basket that collected", true, false, true, true},
        {"repair kit that repaired", false, true, true, true},
        {"basket the factory refused", true, false, false, false},
        {"seed", false, false, true, false},
    };
    // Aimed one lift below the spot, since the tool rides that far above the finger and so lands
    // on the spot's centre.
    Vec2 on = {spot->worldPosition().x, spot->worldPosition().y - dragableObject::kLift};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tool->isCollector = c.collector;
        tool->isRepairFactory = c.repair;
        // A one-shot case leaves this false, so without the reset the next case would start with a
        // tool that cannot work.
        tool->isCanWork = true;
        target->acts = c.acts;
        target->over.clear();
        pointer(PointerPhase::Press, eng->screenPositionOf(seed));
        pointer(PointerPhase::Move, screenOf(on));
        run(5 * Engine::kTick);
        pointer(PointerPhase::Release, screenOf(on));
        if (c.once) {
            EXPECT_EQ(target->over.size(), 1u);
            EXPECT_FALSE(tool->isCanWork);
        } else {
            EXPECT_GT(target->over.size(), 1u);
            EXPECT_TRUE(tool->isCanWork);
        }
    }
}

TEST_F(FarmToolsTest, ASecondFingerStopsTheDragAndAHiddenPromptLetsGo) {
    pointer(PointerPhase::Press, eng->screenPositionOf(seed));
    // Taken after the press, so any shift from picking the tool up is already included and only
    // the later move is tested.
    Vec2 before = toolWorld();
    pointer(PointerPhase::Press, {100, 100}, 1);
    pointer(PointerPhase::Move, screenOf(spot->worldPosition().xy()));
    EXPECT_NEAR(toolWorld().x, before.x, 1e-3f);
    EXPECT_NEAR(toolWorld().y, before.y, 1e-3f);
    pointer(PointerPhase::Release, {100, 100}, 1);

    // The first finger is still down, and no tick runs before the checks: hiding the prompt must
    // itself let go of the tool and free the camera.
    prompt->setActive(false);
    EXPECT_FALSE(tool->pressed());
    EXPECT_FALSE(cameraMovement::isStopCameraFun) << "the camera is not left frozen by a tool nobody holds";
}

TEST_F(FarmToolsTest, TheUpgradeToolIsAButtonOnItsFactory) {
    tool->isDraggable = false;
    tool->isUpgradeFactory = true;
    Vec3 home = seed->transform.pos;
    pointer(PointerPhase::Press, eng->screenPositionOf(seed));
    pointer(PointerPhase::Move, screenOf(spot->worldPosition().xy()));
    // Checked after both the press and the move, so the list also proves that dragging across the
    // spot adds no second call.
    EXPECT_EQ(target->calls, std::vector<std::string>{"openUpgradePanel"});
    EXPECT_FALSE(tool->pressed());
    EXPECT_EQ(seed->transform.pos, home);
    EXPECT_TRUE(target->over.empty());
    pointer(PointerPhase::Release, screenOf(spot->worldPosition().xy()));
}

TEST_F(FarmToolsTest, TheInstantButtonFinishesWhatTheTimePromptShows) {
    Node* factory = eng->createNode("testFactory");
    auto* made = static_cast<RecordingTarget*>(factory->addComponent(std::make_unique<RecordingTarget>()));
    struct Case {
        const char* what;
        Node* base;  // the selected field, or null
        Node* factory;
        std::vector<std::string> field, factoryCalls;
    };
    const std::vector<Case> cases = {
        {"a plot", field, nullptr, {"instantGrow"}, {}},
        {"a factory", nullptr, factory, {}, {"instantMake"}},
        {"nothing", nullptr, nullptr, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        target->calls.clear();
        made->calls.clear();
        if (c.base) FarmSelection::selectBase(c.base, 2);
        else if (c.factory) FarmSelection::selectFactory(c.factory);
        else FarmSelection::clear();
        FarmTimePrompt::open(*eng, spot->worldPosition(), {120, 300, false, true});
        tap("UI Root/TimePrompt/instantBtn");
        EXPECT_EQ(target->calls, c.field);
        EXPECT_EQ(made->calls, c.factoryCalls);
        // The sound is expected even with nothing selected. Clearing `played` afterwards keeps the
        // next case from counting this one too.
        EXPECT_EQ(count("instantBuySound"), 1);
        played.clear();
    }
}

TEST_F(FarmToolsTest, TheTimePromptShowsTheTimeLeftAndItsPrice) {
    struct Case {
        FarmTimePrompt::View view;
        float fill;
        const char* left;
        const char* price;
        bool instant;
    };
    // The view holds seconds left, total seconds, whether it is free, and whether the instant
    // button may show. The bar fills with the share already passed: 210 of 300 left gives 1 - 0.7
    // = 0.3, while 400 of 300 would be negative and is held at 0. At 0 left the button hides
    // although the view allows it.
    const std::vector<Case> cases = {
        {{210, 300, false, true}, 0.3f, "3m30s", "6", true},
        {{59, 300, false, true}, 1 - 59.f / 300, "59sec", "1", true},
        {{59, 300, true, true}, 1 - 59.f / 300, "59sec", "Free", true},
        {{0, 300, false, true}, 1.f, "Ready", "1", false},
        {{400, 300, false, true}, 0.f, "6m40s", "12", true},  // the clock went back: the bar stays empty
        {{100, 300, false, false}, 1 - 100.f / 300, "1m40s", "2", false},
    };
    Node* time = eng->find("UI Root/TimePrompt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        // The prompt is not closed between cases, so opening it again must refresh the bar, texts
        // and button, including a button the previous case hid.
        FarmTimePrompt::open(*eng, spot->worldPosition(), c.view);
        EXPECT_TRUE(FarmTimePrompt::isOpen(*eng));
        EXPECT_NEAR(time->find("bar")->material["_Fill"], c.fill, 1e-4f);
        EXPECT_EQ(text("UI Root/TimePrompt/bar/no"), c.left);
        EXPECT_EQ(text("UI Root/TimePrompt/instantBtn/no"), c.price);
        EXPECT_EQ(shown("UI Root/TimePrompt/instantBtn"), c.instant);
    }
    FarmTimePrompt::close(*eng);
    EXPECT_FALSE(FarmTimePrompt::isOpen(*eng));
}

// A bubble's tail points at its object; near an edge of the view it stays whole on screen.
TEST_F(FarmToolsTest, ABubbleStandsOverItsObjectInsideTheScreen) {
    Vec2 cam = eng->camera.position;
    Vec2 half = eng->camera.halfExtents(eng->screen);
    struct Case {
        const char* what;
        Vec2 world;
        bool overIt;
    };
    const std::vector<Case> cases = {
        {"mid-screen", {cam.x + 2, cam.y - 3}, true},
        {"at the left edge", {cam.x - half.x, cam.y}, false},
        {"near the right edge", {cam.x + half.x - 1, cam.y}, false},
        {"at the top", {cam.x, cam.y + half.y}, false},
        {"at the bottom right", {cam.x + half.x, cam.y - half.y}, false},
    };
    for (Node* bubble : {eng->find("UI Root/BaseTapPrompt"), eng->find("UI Root/TimePrompt"),
                         eng->find("UI Root/FactoryTapPrompt")}) {
        Node* bg = bubble->findChild("bg");
        ASSERT_NE(bg, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(bubble->name + " " + c.what);
            FarmPromptPlacement::placeOver(*eng, bubble, {c.world.x, c.world.y, 0});
            Vec2 at = bubble->worldPosition().xy();
            Vec2 size = bg->sprite->size;
            // The background may sit off the bubble's origin, so its offset is added before the
            // edges are measured. This holds while the bubble itself is not scaled.
            Vec2 centre = at + bg->transform.pos.xy();
            // UI positions are measured from the middle of the reference screen, so each edge lies
            // half its width or height away.
            EXPECT_LE(centre.x + size.x / 2, kRefWidth / 2);
            EXPECT_GE(centre.x - size.x / 2, -kRefWidth / 2);
            EXPECT_LE(centre.y + size.y / 2, kRefHeight / 2);
            EXPECT_GE(centre.y - size.y / 2, -kRefHeight / 2);
            // The tail stays on the bubble and points at the object as far as the bubble allows.
            Vec2 anchor = worldToUi(*eng, {c.world.x, c.world.y + FarmPromptPlacement::kAbove, 0});
            float tailX = at.x + bubble->findChild("tail")->transform.pos.x;
            EXPECT_LT(std::fabs(tailX - centre.x), size.x / 2);
            // Compared only when the bubble was pushed aside by more than one unit. Unmoved, both
            // distances would be 0 and the strict comparison would fail. Pushed 100 units, the
            // tail must end less than 100 from the anchor.
            if (std::fabs(at.x - anchor.x) > 1) {
                EXPECT_LT(std::fabs(tailX - anchor.x), std::fabs(at.x - anchor.x));
            }
            if (c.overIt) {
                EXPECT_NEAR(at.x, anchor.x, 1e-3f);
                EXPECT_NEAR(tailX, anchor.x, 1e-3f);
                EXPECT_GT(centre.y - size.y / 2, anchor.y) << "the bubble is above its object";
            }
        }
    }
}

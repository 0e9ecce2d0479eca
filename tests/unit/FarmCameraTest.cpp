#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "GameFixture.h"
#include "TestAssets.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/CameraBounds.h"
#include "farm/FarmComponents.h"
#include "farm/FarmSelection.h"
#include "farm/FarmTapRoute.h"
#include "farm/Farm_UIHandling.h"
#include "farm/cameraMovement.h"
#include "render/PointerInput.h"
#include "state/StateKeys.h"

using namespace qm;

namespace {

constexpr float kEps = 1e-3f;

// A small farm: the camera at the map's size on a map of the game's size, a few tappable objects.
const char* kFarmScene = R"({
  "camera": {"pos": [0, 0], "orthoSize": 10},
  "roots": [
    {"name": "Map", "children": [
      {"name": "water", "pos": [-3, -5], "collider": {"box": [2, 2]}},
      {"name": "water_anim", "active": false},
      {"name": "barn", "pos": [0, 0], "collider": {"box": [2, 2]}},
      {"name": "far", "pos": [40, 0], "collider": {"box": [2, 2]}}
    ]},
    {"name": "Main Camera", "components": [{"type": "cameraMovement", "zoomSmoothSpeed": 60,
      "BaseTapPrompt": "UI Root/BaseTapPrompt", "water_anim": "Map/water_anim"}]},
    {"name": "UI Root", "children": [
      {"name": "BaseTapPrompt", "sprite": {"id": "panel", "size": [10, 10]}, "pos": [300, 600]}
    ]}
  ]
})";

class FarmCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        assets.scene("farm", kFarmScene);
        eng = std::make_unique<Engine>(assets.dir());
        std::string err;
        ASSERT_TRUE(eng->loadAssets(&err)) << err;
        registerFarmComponents(eng->registry());
        ASSERT_TRUE(eng->loadSceneNow("farm"));
        cam = cameraMovement::current;
        ASSERT_NE(cam, nullptr);
        ticks(1);
    }
    void TearDown() override { eng.reset(); }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) eng->tick();
    }
    Vec2 centre() const { return {float(eng->screen.width) / 2.f, float(eng->screen.height) / 2.f}; }
    // A finger dragged by `by` screen pixels in even steps, one a tick.
    void drag(Vec2 from, Vec2 by, int steps = 10) {
        eng->pushPointer({PointerPhase::Press, 0, from});
        ticks(1);
        for (int i = 1; i <= steps; ++i) {
            eng->pushPointer({PointerPhase::Move, 0, from + by * (float(i) / float(steps))});
            ticks(1);
        }
        eng->pushPointer({PointerPhase::Release, 0, from + by});
        ticks(30);
    }

    TestAssets assets;
    std::unique_ptr<Engine> eng;
    cameraMovement* cam = nullptr;
};

} // namespace

TEST(FarmCameraBounds, TheViewStaysOnTheMapInEveryWindowShape) {
    struct Case {
        float ortho;
        int w, h;
        float minX, maxX, minY, maxY;
    } cases[] = {
        // Size 20 at the reference size: wider than tall half-extents 11.25 x 20; the view is
        // taller than the map (40 > 34.21), so the y range is empty.
        {20, 720, 1280, -22.37f, 22.37f, 2.895f, -2.895f},
        {20, 1080, 1920, -22.37f, 22.37f, 2.895f, -2.895f},
        {20, 1280, 720, -22.37f, 22.37f, 2.895f, -2.895f},  // letterboxed: the game area's shape
        {20, 500, 1300, -22.37f, 22.37f, 2.895f, -2.895f},
        {10, 720, 1280, -27.995f, 27.995f, -7.105f, 7.105f},
        {1, 720, 1280, -33.0575f, 33.0575f, -16.105f, 16.105f},
    };
    for (const Case& c : cases) {
        Engine eng(QM_SOURCE_DIR "/assets");
        registerFarmComponents(eng.registry());
        eng.screen = {c.w, c.h};
        eng.camera.orthoSize = c.ortho;
        auto* m = eng.addComponent<cameraMovement>(eng.createNode("Main Camera"));
        m->resetCameraBoundries();
        SCOPED_TRACE(std::to_string(c.ortho) + " at " + std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_NEAR(m->bounds.minX, c.minX, kEps);
        EXPECT_NEAR(m->bounds.maxX, c.maxX, kEps);
        EXPECT_NEAR(m->bounds.minY, c.minY, kEps);
        EXPECT_NEAR(m->bounds.maxY, c.maxY, kEps);
        if (c.minY > c.maxY) continue;
        // At each corner of the bounds the game area's corners show the map's edge, never past it.
        for (Vec2 at : {Vec2{m->bounds.minX, m->bounds.minY}, Vec2{m->bounds.maxX, m->bounds.maxY}}) {
            eng.camera.position = at;
            float s = eng.screen.uiScale();
            Vec2 lo = eng.camera.screenToWorld(eng.screen.uiToScreen({-kRefWidth / 2, -kRefHeight / 2}), eng.screen);
            Vec2 hi = eng.camera.screenToWorld(eng.screen.uiToScreen({kRefWidth / 2, kRefHeight / 2}), eng.screen);
            EXPECT_GE(lo.x, -cameraMovement::kMapX / 2 - kEps * 10 / s);
            EXPECT_GE(lo.y, -cameraMovement::kMapY / 2 - kEps * 10 / s);
            EXPECT_LE(hi.x, cameraMovement::kMapX / 2 + kEps * 10 / s);
            EXPECT_LE(hi.y, cameraMovement::kMapY / 2 + kEps * 10 / s);
        }
    }
}

TEST(FarmCameraBounds, ClampingPutsTheCentreInsideAndALargerViewAtTheMinimum) {
    CameraBounds b = CameraBounds::of({67.24f, 34.21f}, {5.625f, 10});
    CameraBounds tooBig = CameraBounds::of({10, 10}, {8, 12});  // wider and taller than the map
    struct Case {
        CameraBounds bounds;
        Vec2 in, out;
    } cases[] = {
        {b, {0, 0}, {0, 0}},
        {b, {100, 0}, {b.maxX, 0}},
        {b, {-100, 3}, {b.minX, 3}},
        {b, {1, 50}, {1, b.maxY}},
        {b, {-50, -50}, {b.minX, b.minY}},
        {tooBig, {0, 0}, {tooBig.minX, tooBig.minY}},
        {tooBig, {-100, -100}, {tooBig.minX, tooBig.minY}},
        {tooBig, {100, 100}, {tooBig.minX, tooBig.minY}},
    };
    EXPECT_GT(tooBig.minX, tooBig.maxX);
    for (const Case& c : cases) {
        Vec2 got = c.bounds.clamp(c.in);
        EXPECT_NEAR(got.x, c.out.x, kEps) << c.in.x << "," << c.in.y;
        EXPECT_NEAR(got.y, c.out.y, kEps) << c.in.x << "," << c.in.y;
    }
}

TEST_F(FarmCameraTest, ADragPansAgainstTheFingerAndStopsAtTheMapEdge) {
    float ppu = eng->camera.pixelsPerUnit(eng->screen);
    drag(centre(), {-5 * ppu, 0});  // finger left: the view moves right by 5 units
    EXPECT_NEAR(eng->camera.position.x, 5, 0.01);
    EXPECT_NEAR(eng->camera.position.y, 0, 0.01);
    drag(centre(), {-200 * ppu, 200 * ppu});  // left and down: the view goes right and up
    EXPECT_NEAR(eng->camera.position.x, cam->bounds.maxX, kEps);
    EXPECT_NEAR(eng->camera.position.y, cam->bounds.maxY, kEps);
}

TEST_F(FarmCameraTest, OnlyADragOfMoreThanHalfAUnitClosesTheTapPrompts) {
    float ppu = eng->camera.pixelsPerUnit(eng->screen);
    Node* prompt = eng->find("UI Root/BaseTapPrompt");
    Node* field = eng->find("Map/barn");
    FarmSelection::selectBase(field, 2);
    drag(centre(), {0.4f * ppu, 0});
    EXPECT_TRUE(prompt->activeSelf());
    EXPECT_EQ(FarmSelection::selectedBaseParent, field);
    drag(centre(), {0.6f * ppu, 0});
    EXPECT_FALSE(prompt->activeSelf());
    EXPECT_EQ(FarmSelection::selectedBaseParent, nullptr) << "the time prompt's plot is no longer selected";
}

TEST_F(FarmCameraTest, AFrozenCameraNeitherPansNorZooms) {
    cameraMovement::isStopCameraFun = true;
    float ppu = eng->camera.pixelsPerUnit(eng->screen);
    drag(centre(), {-5 * ppu, 0});
    EXPECT_EQ(eng->camera.position, (Vec2{0, 0}));
    cameraMovement::isStopCameraFun = false;
}

TEST_F(FarmCameraTest, APinchZoomsWithinItsLimitsAndRecomputesTheBounds) {
    Vec2 c = centre();
    auto pinch = [&](float fromHalf, float toHalf) {
        eng->pushPointer({PointerPhase::Press, 0, c - Vec2{fromHalf, 0}});
        eng->pushPointer({PointerPhase::Press, 1, c + Vec2{fromHalf, 0}});
        ticks(1);
        for (int i = 1; i <= 20; ++i) {
            float h = fromHalf + (toHalf - fromHalf) * float(i) / 20.f;
            eng->pushPointer({PointerPhase::Move, 0, c - Vec2{h, 0}});
            eng->pushPointer({PointerPhase::Move, 1, c + Vec2{h, 0}});
            ticks(1);
        }
        eng->pushPointer({PointerPhase::Release, 1, c + Vec2{toHalf, 0}});
        eng->pushPointer({PointerPhase::Release, 0, c - Vec2{toHalf, 0}});
        ticks(1);
    };
    // Fingers closing zoom out, each frame at most zoomSmoothSpeed x frame time (here 1 unit).
    pinch(300, 280);
    EXPECT_NEAR(eng->camera.orthoSize, 20, kEps);  // 10 frames of 1 reach maxOrtho
    EXPECT_NEAR(cam->bounds.minY, 20 - cameraMovement::kMapY / 2, kEps);
    EXPECT_NEAR(eng->camera.position.y, cam->bounds.minY, kEps);  // taller than the map: at minY
    pinch(20, 600);
    EXPECT_NEAR(eng->camera.orthoSize, 1, kEps);
    EXPECT_FALSE(cam->zooming());
    EXPECT_NEAR(eng->camera.position.x, 0, kEps);  // a pinch is no pan
    // Held at the shrinking view's minimum until the view fitted the map, at size 17.
    EXPECT_NEAR(eng->camera.position.y, cameraMovement::kMapY / 2 - 17, kEps);
}

TEST_F(FarmCameraTest, TheTapPathPansWithinTheBoundsAndSaysWhatItCannotReach) {
    std::string why;
    cam->BaseTapPrompt->setActive(false);  // nothing of the UI in the way
    // Beyond the map's edge: the camera stops at maxX and the object stays out of view.
    EXPECT_FALSE(tapNode(*eng, eng->find("Map/far"), &why));
    EXPECT_NE(why.find("cannot be reached"), std::string::npos) << why;
    EXPECT_NEAR(eng->camera.position.x, cam->bounds.maxX, kEps);
    EXPECT_TRUE(tapNode(*eng, eng->find("Map/barn"), &why)) << why;
    EXPECT_EQ(eng->camera.position, (Vec2{0, 0}));
    eng->camera.position = {3, 1};  // in view already: the camera stays
    EXPECT_TRUE(tapNode(*eng, eng->find("Map/barn"), &why)) << why;
    EXPECT_EQ(eng->camera.position, (Vec2{3, 1}));
}

TEST_F(FarmCameraTest, TheTutorialGlideStopsAtTheClampedTarget) {
    cameraMovement::glideTo({100, 0}, 2);
    ticks(60);  // 10 units a second
    EXPECT_NEAR(eng->camera.position.x, 10, 0.05);
    EXPECT_TRUE(cameraMovement::isMoveCameraManually);
    ticks(600);
    EXPECT_NEAR(eng->camera.position.x, cam->bounds.maxX, kEps);
    EXPECT_FALSE(cameraMovement::isMoveCameraManually);
}

TEST_F(FarmCameraTest, ATapIsQuickAndStill) {
    Vec2 at = eng->screenPositionOf(eng->find("Map/water"));
    Node* splash = eng->find("Map/water_anim");
    // Held too long: no tap.
    eng->pushPointer({PointerPhase::Press, 0, at});
    ticks(24);  // 0.4 s
    eng->pushPointer({PointerPhase::Release, 0, at});
    ticks(1);
    EXPECT_FALSE(splash->activeSelf());
    // A quick one splashes the water where it was tapped.
    eng->pushPointer({PointerPhase::Press, 0, at});
    ticks(6);
    eng->pushPointer({PointerPhase::Release, 0, at});
    ticks(1);
    EXPECT_TRUE(splash->activeSelf());
    EXPECT_NEAR(splash->worldPosition().x, -3, 0.05);
}

TEST_F(FarmCameraTest, AQuickFlickPansTheMapWithoutTappingWhatItCarries) {
    Vec2 at = eng->screenPositionOf(eng->find("Map/water"));
    Node* splash = eng->find("Map/water_anim");
    struct Case { float by; bool taps; } cases[] = {{8, true}, {160, false}};
    for (const Case& k : cases) {
        splash->setActive(false);
        drag(at, {k.by, 0}, 4);  // well within a tap's 0.3 s
        EXPECT_EQ(splash->activeSelf(), k.taps) << "moved " << k.by << " px";
        at = eng->screenPositionOf(eng->find("Map/water"));
    }
}

TEST(FarmTapRouteTest, EachObjectReachesOneHandlerByItsName) {
    Node deco("DecorationParent"), field("carrot_plant"), world("GamePlay");
    Node base("base3"), addTile("AddTile"), statue("2_Statue_level1");
    auto child = [](Node& parent, const char* name) { return parent.addChild(std::make_unique<Node>(name)); };
    Node* decoFence = child(deco, "3_fence_level1");
    Node* decoPart = child(*decoFence, "post");
    Node* decoStatue = child(deco, "4_Statue_level1");
    Node* plot = child(field, "base2");
    Node* tile = child(field, "AddTile");
    Node* cow = child(world, "cowFactory");
    Node* playN = child(world, "play");
    Node* stray = child(world, "tree");
    struct Case {
        Node* obj;
        bool allowed;
        FarmTap want;
    } cases[] = {
        {playN, true, FarmTap::Play},
        {playN, false, FarmTap::None},  // the tutorial waits for another object: no sound either
        {child(world, "Truck"), true, FarmTap::Truck},
        {child(world, "farmStore"), true, FarmTap::FarmStore},
        {child(world, "mainBuilding"), true, FarmTap::MainBuilding},
        {child(world, "counter17"), true, FarmTap::MarketStore},
        {child(world, "ship"), true, FarmTap::Ship},
        {child(world, "customerFarm2"), true, FarmTap::Customer},
        {child(world, "customerFarm1"), false, FarmTap::None},  // the tutorial shows it at its own step
        {child(world, "instantBtn"), false, FarmTap::InstantBtn},  // works during the tutorial
        {plot, true, FarmTap::CropBase},
        {plot, false, FarmTap::None},
        {&base, true, FarmTap::None},  // a base without a field
        {cow, true, FarmTap::Factory},
        {cow, false, FarmTap::None},
        {tile, false, FarmTap::AddTile},
        {&addTile, true, FarmTap::None},  // no field to add to
        {decoFence, true, FarmTap::Decoration},
        {decoStatue, true, FarmTap::Statue},
        {decoPart, true, FarmTap::DecorationPart},
        {decoFence, false, FarmTap::None},
        {&statue, true, FarmTap::None},  // not under the decorations
        {stray, true, FarmTap::None},
        {nullptr, true, FarmTap::None},
    };
    for (const Case& c : cases) {
        FarmTap got = farmTapRoute(c.obj, c.allowed);
        EXPECT_EQ(got, c.want) << (c.obj ? c.obj->path() : "null") << (c.allowed ? " allowed" : " held back") << ": "
                               << farmTapName(got);
    }
}

TEST(FarmTapRouteTest, TheTutorialGateAdmitsOnlyTheListedObject) {
    Node a("farmStore"), b("mainBuilding"), c("play");
    std::vector<Node*> order{&a, &b};
    struct Case {
        bool tutorial;
        int target;
        Node* obj;
        bool allowed;
    } cases[] = {
        {false, 5, &c, true}, {true, 0, &a, true}, {true, 0, &b, false}, {true, 1, &b, true},
        {true, 1, &c, false}, {true, 2, &a, false}, {true, 2, &b, false},  // past the end: nothing
        {true, -1, &a, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(farmTapAllowed(k.tutorial, order, k.target, k.obj), k.allowed)
            << k.obj->name << " at target " << k.target << (k.tutorial ? " (tutorial)" : "");
}

// The real farm scene: the router opens the level screen from "play" and nothing else does.
class FarmTapTest : public GameFixture {
protected:
    void openHome() {
        bootInto("home");
        eng->find("UI Root/storyPanel")->setActive(false);
    }
    // Press and release on a world object, panned into view first, whatever the camera's switches.
    void press(const char* path) {
        Node* n = eng->find(path);
        eng->camera.position = cameraMovement::current->clamped(n->worldPosition().xy());
        Vec2 at = eng->screenPositionOf(n);
        ASSERT_TRUE(eng->screen.inGameArea(at)) << path;
        eng->pushPointer({PointerPhase::Press, 0, at});
        eng->pushPointer({PointerPhase::Release, 0, at});
        run(Engine::kTick);
    }
};

TEST_F(FarmTapTest, AFrozenCameraIgnoresWorldTapsAndTheDriverSaysWhy) {
    store.setInt(keys::isTutorialActive, 0);
    openHome();
    cameraMovement::isStopCameraFun = true;
    press("MarketHandling/play");
    EXPECT_FALSE(shown("UI Root/LevelScreen_panel"));
    std::string why;
    EXPECT_FALSE(tapNode(*eng, eng->find("MarketHandling/play"), &why));
    EXPECT_NE(why.find("frozen"), std::string::npos) << why;
    cameraMovement::isClickableOnly = true;  // the tutorial lets taps through a stopped camera
    press("MarketHandling/play");
    EXPECT_TRUE(shown("UI Root/LevelScreen_panel"));
    EXPECT_FALSE(cameraMovement::isClickableOnly);
}

TEST_F(FarmTapTest, PlayOpensTheLevelScreenOnceAndFreezesTheCameraUntilItCloses) {
    store.setInt(keys::isTutorialActive, 0);
    openHome();
    press("MarketHandling/play");
    EXPECT_TRUE(shown("UI Root/LevelScreen_panel"));
    EXPECT_TRUE(cameraMovement::isStopCameraFun);
    EXPECT_EQ(count("promptInSound"), 2);  // the router's and the prompt's own
    run(1);
    tap("UI Root/LevelScreen_panel/prompt/crossBtn");
    // The camera moves again once the prompt has closed.
    EXPECT_TRUE(cameraMovement::isStopCameraFun);
    run(0.7);
    EXPECT_FALSE(cameraMovement::isStopCameraFun);
}

// A building whose handler does not answer (here a farm whose truck has none where the router
// looks) leaves the camera as it was: free when it was free, stopped when the tutorial had
// stopped it.
TEST_F(FarmTapTest, ABuildingWithoutItsHandlerLeavesTheCameraAsItWas) {
    store.setInt(keys::isTutorialActive, 0);
    openHome();
    eng->find("GamePlay/TruckHandling")->name = "TruckWithoutHandler";
    press("GamePlay/TruckWithoutHandler/Truck");
    EXPECT_FALSE(cameraMovement::isStopCameraFun);
    EXPECT_EQ(count("promptInSound"), 1);
    cameraMovement::isStopCameraFun = cameraMovement::isClickableOnly = true;
    press("GamePlay/TruckWithoutHandler/Truck");
    EXPECT_TRUE(cameraMovement::isStopCameraFun);
    EXPECT_FALSE(cameraMovement::isClickableOnly);  // the truck's tap ends the tutorial's clicks
}

TEST_F(FarmTapTest, DuringTheTutorialOnlyTheListedObjectOpens) {
    store.setInt(keys::isTutorialActive, 1);
    openHome();
    ASSERT_NE(Farm_UIHandling::FUM, nullptr);
    Node* play = eng->find("MarketHandling/play");
    Farm_UIHandling::FUM->Tutorial_ObjectOrder = {eng->find("MarketHandling"), play};
    store.setInt(keys::clickedObjectNo, 0);
    press("MarketHandling/play");
    EXPECT_FALSE(shown("UI Root/LevelScreen_panel"));
    store.setInt(keys::clickedObjectNo, 2);  // past the list: nothing
    press("MarketHandling/play");
    EXPECT_FALSE(shown("UI Root/LevelScreen_panel"));
    store.setInt(keys::clickedObjectNo, 1);
    press("MarketHandling/play");
    EXPECT_TRUE(shown("UI Root/LevelScreen_panel"));
}

// The desktop's wheel is a pinch: notches down close the fingers and the farm zooms out, up
// spreads them and it zooms in, a notch's worth each time, within the limits.
TEST_F(FarmTapTest, TheWheelZoomsTheFarmThroughThePinch) {
    store.setInt(keys::isTutorialActive, 0);
    openHome();
    PointerInput input;
    auto notches = [&](int n) {
        for (int i = 0; i < std::abs(n); ++i) {
            SDL_Event e{};
            e.type = SDL_MOUSEWHEEL;
            e.wheel.y = n > 0 ? 1 : -1;
            e.wheel.mouseX = 360;
            e.wheel.mouseY = 700;
            input.handle(e, *eng);
            for (int t = 0; t < 2; ++t) {
                input.beforeTick(*eng);
                run(Engine::kTick);
            }
        }
        for (int t = 0; t < 20; ++t) {  // the fingers lift once the wheel rests
            input.beforeTick(*eng);
            run(Engine::kTick);
        }
    };
    float start = eng->camera.orthoSize;
    notches(6);
    float in = eng->camera.orthoSize;
    EXPECT_LT(in, start - 1);
    notches(-3);
    EXPECT_GT(eng->camera.orthoSize, in + 0.5f);
    notches(-60);
    EXPECT_NEAR(eng->camera.orthoSize, cameraMovement::current->maxOrtho, 1e-3);
    EXPECT_FALSE(cameraMovement::current->zooming());
}

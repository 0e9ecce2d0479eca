/*
 * Feeds hand-made SDL events to PointerInput and checks the touches, taps, back presses, focus
 * changes and text that a component in a small scene receives. Touches and text are collected by
 * feed() and delivered by the next tick(), while the back key and focus are checked without any
 * tick. The results gather in static fields of the listener, which SetUp clears before each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestAssets.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "render/PointerInput.h"

using namespace qm;

namespace {

// Hears every touch, the back key and focus; counts taps and button presses.
struct Listener : Component {
    // Static, because the scene creates the component by its registered name and the tests read
    // the results without looking up the instance. They outlive a test, so leftovers would spoil
    // the next one if not cleared.
    static inline std::vector<PointerEvent> touches;
    static inline int taps = 0, clicks = 0, backs = 0;
    static inline std::vector<bool> focus;
    static inline std::string typed;
    bool wantsPointer() const override { return true; }
    void onPointer(const PointerEvent& e, bool) override { touches.push_back(e); }
    void onTap() override { ++taps; }
    void onBackKey() override { ++backs; }
    void onApplicationFocus(bool f) override { focus.push_back(f); }
    void onTextInput(const TextInput& t) override {
        // Logs each delivery as the erase count in brackets, then the text: "ab" with nothing
        // erased becomes "[-0]ab", and a lone backspace becomes "[-1]".
        typed += "[-" + std::to_string(t.erase) + "]" + t.text;
    }
    // The scene's ok_btn names World/crate as its target, so pressing the button runs this op on
    // the crate's listener, apart from the crate's own taps.
    void ops(Ops& o) override {
        o.add("ok_btn", [](Node*) { ++clicks; });
    }
};

// SDL_Event is a union, so the position must go into the member that matches the type: motion for
// moves, button for presses and releases.
SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// Positive notches mean wheel up. The pointer position travels in the event itself.
SDL_Event wheel(int notches, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    return e;
}

class PointerInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Listener::touches.clear();
        Listener::taps = Listener::clicks = Listener::backs = 0;
        Listener::focus.clear();
        Listener::typed.clear();
        // A crate in the world at the centre, and a button above it in the UI overlay.
        assets.scene("input", R"({"roots": [
          {"name": "World", "children": [
            {"name": "crate", "collider": {"box": [400, 400]}, "components": [{"type": "Listener"}]}]},
          {"name": "UI Root", "children": [
            {"name": "ok_btn", "pos": [0, 100], "sprite": {"shape": "rect", "size": [200, 80]},
             "button": {"op": "ok_btn", "target": "World/crate"}}]}
        ]})");
        std::string err;
        ASSERT_TRUE(eng.loadAssets(&err)) << err;
        // Registered before the scene loads, since the scene asks for a component type called
        // "Listener".
        eng.registry().add<Listener>("Listener");
        ASSERT_TRUE(eng.loadSceneNow("input"));
    }
    void feed(const SDL_Event& e) { input.handle(e, eng); }
    // beforeTick() comes first so that the events fed so far are handed over in time for this
    // engine tick.
    void tick() {
        input.beforeTick(eng);
        eng.tick();
    }

    TestAssets assets;
    Engine eng{assets.dir(), 1};
    PointerInput input;
};

TEST_F(PointerInputTest, MouseIsOneFingerInDrawablePixels) {
    // With a scale of 2, window point (100, 150) arrives as (200, 300). Four events go in but
    // three touches come out, since the first move has no button held.
    input.setPixelScale(2);
    feed(mouse(SDL_MOUSEMOTION, 10, 10));  // hovering is no touch
    feed(mouse(SDL_MOUSEBUTTONDOWN, 100, 150));
    feed(mouse(SDL_MOUSEMOTION, 110, 160));
    feed(mouse(SDL_MOUSEBUTTONUP, 120, 170));
    tick();
    ASSERT_EQ(Listener::touches.size(), 3u);
    const PointerPhase phases[] = {PointerPhase::Press, PointerPhase::Move, PointerPhase::Release};
    const Vec2 at[] = {{200, 300}, {220, 320}, {240, 340}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Listener::touches[i].phase, phases[i]);
        EXPECT_EQ(Listener::touches[i].pointer, 0);
        EXPECT_EQ(Listener::touches[i].screen, at[i]);
    }
}

TEST_F(PointerInputTest, UiButtonTakesTheTapBeforeTheWorldBelowIt) {
    Vec2 button = eng.screenPositionOf(eng.find("UI Root/ok_btn"));
    // 150 pixels further down the screen, which is off the button but still on the crate. The
    // first point lies on both.
    Vec2 crateOnly = button + Vec2{0, 150};
    for (Vec2 p : {button, crateOnly}) {
        feed(mouse(SDL_MOUSEBUTTONDOWN, int(p.x), int(p.y)));
        // Press and release are fed in separate ticks, as a real tap would span several frames.
        tick();
        feed(mouse(SDL_MOUSEBUTTONUP, int(p.x), int(p.y)));
        tick();
    }
    EXPECT_EQ(Listener::clicks, 1);
    EXPECT_EQ(Listener::taps, 1) << "only the tap beside the button reaches the crate";
}

TEST_F(PointerInputTest, CtrlDragMovesASecondFingerMirroredAboutTheCentre) {
    // SDL keeps the modifier state globally, so it is set by hand for the press and cleared again
    // at once; only the state at the press decides whether a second finger appears.
    SDL_SetModState(KMOD_LCTRL);
    feed(mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
    SDL_SetModState(KMOD_NONE);  // letting go of ctrl mid-drag keeps the pinch
    feed(mouse(SDL_MOUSEMOTION, 50, 150));
    feed(mouse(SDL_MOUSEBUTTONUP, 50, 150));
    tick();
    struct Want {
        PointerPhase phase;
        int pointer;
        Vec2 at;
    };
    // On a 720 by 1280 screen the mirror of (100, 200) is (720 - 100, 1280 - 200) = (620, 1080),
    // and (50, 150) gives (670, 1130). Finger 0 leads on press and move, but finger 1 lifts first.
    const Want want[] = {{PointerPhase::Press, 0, {100, 200}}, {PointerPhase::Press, 1, {620, 1080}},
                         {PointerPhase::Move, 0, {50, 150}},   {PointerPhase::Move, 1, {670, 1130}},
                         {PointerPhase::Release, 1, {670, 1130}}, {PointerPhase::Release, 0, {50, 150}}};
    ASSERT_EQ(Listener::touches.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Listener::touches[i].phase, want[i].phase);
        EXPECT_EQ(Listener::touches[i].pointer, want[i].pointer);
        EXPECT_EQ(Listener::touches[i].screen, want[i].at);
    }
}

TEST_F(PointerInputTest, WheelPinchesAroundThePointerAcrossTicks) {
    struct Case {
        const char* name;
        int notches;
        bool wider;
    };
    for (const Case& c : {Case{"wheel up spreads the fingers", 2, true}, Case{"wheel down closes them", -1, false}}) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that the indices below count from this pinch: 0 and 1 land, 2
        // and 3 move, 4 and 5 lift.
        Listener::touches.clear();
        feed(wheel(c.notches, 360, 900));
        tick();
        ASSERT_EQ(Listener::touches.size(), 2u) << "both fingers land in one tick";
        // The gap between the fingers at landing is the measure; after the move it must have grown
        // for wheel up and must not have grown for wheel down.
        float start = (Listener::touches[1].screen - Listener::touches[0].screen).length();
        tick();
        ASSERT_EQ(Listener::touches.size(), 4u) << "and move in the next";
        EXPECT_EQ(Listener::touches[2].phase, PointerPhase::Move);
        float now = (Listener::touches[3].screen - Listener::touches[2].screen).length();
        EXPECT_EQ(now > start, c.wider);
        EXPECT_EQ(Listener::touches[2].screen.y, 900.f);
        // No new notch arrives during these ticks, so the pinch ends by itself. It must be over
        // before the next case, which expects two fresh presses.
        for (int i = 0; i < PointerInput::kWheelRestTicks; ++i) tick();
        ASSERT_EQ(Listener::touches.size(), 6u) << "they lift once the wheel rests";
        EXPECT_EQ(Listener::touches[4].phase, PointerPhase::Release);
        EXPECT_EQ(Listener::touches[5].phase, PointerPhase::Release);
        EXPECT_FALSE(input.pinching());
    }
    EXPECT_EQ(Listener::taps, 0) << "a pinch is no tap";
    // Over a panel the wheel does nothing: it would only press the panel's button.
    Listener::touches.clear();
    Vec2 b = eng.screenPositionOf(eng.find("UI Root/ok_btn"));
    feed(wheel(1, int(b.x), int(b.y)));
    for (int i = 0; i < 12; ++i) tick();
    EXPECT_TRUE(Listener::touches.empty());
    EXPECT_EQ(Listener::clicks, 0);
}

TEST_F(PointerInputTest, EscapeIsTheBackKeyAndWindowFocusIsTheAppFocus) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    // The back key and focus are checked below with no tick() in between, so feed() must pass them
    // on directly.
    feed(key);
    key.key.repeat = 1;  // held down: still one back press
    feed(key);
    SDL_Event win{};
    win.type = SDL_WINDOWEVENT;
    win.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    feed(win);
    win.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    feed(win);
    EXPECT_EQ(Listener::backs, 1);
    EXPECT_EQ(Listener::focus, (std::vector<bool>{false, true}));
}

// Typed text and backspace reach the component with the text focus, in order, on the next tick.
TEST_F(PointerInputTest, TextInputAndBackspaceGoToTheTextFocus) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "ab");
    SDL_Event bs{};
    bs.type = SDL_KEYDOWN;
    bs.key.keysym.sym = SDLK_BACKSPACE;
    feed(text);  // no focus yet: dropped
    // A tick runs before the focus is set, which shows that the early text was dropped and not
    // held back for a later focus.
    tick();
    EXPECT_EQ(Listener::typed, "");
    eng.setTextFocus(eng.find("World/crate")->get<Listener>());
    feed(text);
    feed(bs);
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "é");
    feed(text);
    EXPECT_EQ(Listener::typed, "");  // delivered with the tick's input
    tick();
    // Three separate deliveries in the order fed: "ab", one erase with no text, then "é" whole
    // although it takes two bytes in UTF-8. Merging or reordering them would change this string.
    EXPECT_EQ(Listener::typed, "[-0]ab[-1][-0]é");
    EXPECT_EQ(Listener::backs, 0);
}

} // namespace

/*
 * Turns SDL events into the engine's pointer, text, back-key and focus calls. Mouse buttons and
 * motion are pushed at once from handle, while a wheel notch only presses two fingers and changes
 * the wanted spread; beforeTick then sends the moves and the release. Both sides share wheel_. A
 * held button and a wheel pinch shut each other out, because both use pointer ids 0 and 1.
 */
#include "render/PointerInput.h"

#include <cmath>

#include "engine/Engine.h"

namespace qm {

namespace {
constexpr float kWheelStartHalf = 100.f;  // the wheel's fingers start 200 px apart
constexpr float kMinHalf = 10.f;
} // namespace

// Reflects through the centre on both axes: on a 1280x720 screen (340, 260) gives (940, 460).
Vec2 PointerInput::mirror(Vec2 p, const Engine& engine) {
    Vec2 c{float(engine.screen.width) / 2.f, float(engine.screen.height) / 2.f};
    return c * 2.f - p;
}

bool PointerInput::handle(const SDL_Event& e, Engine& engine) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: {
        if (e.button.button != SDL_BUTTON_LEFT || down_ || wheel_.active) return true;
        Vec2 p = point(e.button.x, e.button.y);
        down_ = true;
        // Ctrl is read at the press alone, so letting it go during the drag cannot leave finger 1
        // down without a release.
        ctrlPinch_ = (SDL_GetModState() & KMOD_CTRL) != 0;
        engine.pushPointer({PointerPhase::Press, 0, p});
        if (ctrlPinch_) engine.pushPointer({PointerPhase::Press, 1, mirror(p, engine)});
        return true;
    }
    case SDL_MOUSEMOTION: {
        if (!down_) return true;  // no finger on the glass: nothing to tell
        Vec2 p = point(e.motion.x, e.motion.y);
        engine.pushPointer({PointerPhase::Move, 0, p});
        if (ctrlPinch_) engine.pushPointer({PointerPhase::Move, 1, mirror(p, engine)});
        return true;
    }
    case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT || !down_) return true;
        Vec2 p = point(e.button.x, e.button.y);
        if (ctrlPinch_) engine.pushPointer({PointerPhase::Release, 1, mirror(p, engine)});
        engine.pushPointer({PointerPhase::Release, 0, p});
        down_ = ctrlPinch_ = false;
        return true;
    }
    case SDL_MOUSEWHEEL: {
        if (down_ || e.wheel.y == 0) return true;
        if (!wheel_.active) {
            Vec2 c = point(e.wheel.mouseX, e.wheel.mouseY);
            bool overUI = false;
            // Tested at the first notch only: the centre then stays put until the fingers lift,
            // wherever the pointer goes.
            engine.hitTest(c, &overUI);
            if (overUI) return true;  // panels do not zoom; a pinch there would only tap them
            wheel_ = Wheel{true, true, false, c, kWheelStartHalf, 0};
            engine.pushPointer({PointerPhase::Press, 0, c - Vec2{wheel_.half, 0}});
            engine.pushPointer({PointerPhase::Press, 1, c + Vec2{wheel_.half, 0}});
        }
        float notches = float(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        // Each notch multiplies, so up and down cancel out above the minimum: 100 goes to 110,
        // then 121, and back. Notches that arrive between two ticks add up into one move.
        wheel_.half = std::max(kMinHalf, wheel_.half * std::pow(1.f + kWheelStep, notches));
        wheel_.moved = true;
        wheel_.rest = 0;
        return true;
    }
    case SDL_KEYDOWN:
        // Auto-repeat is ignored for the back key but kept for backspace, so holding that goes on
        // deleting.
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) engine.backKey();
        else if (e.key.keysym.sym == SDLK_BACKSPACE) engine.pushText({"", 1});
        return true;
    case SDL_TEXTINPUT:
        engine.pushText({e.text.text, 0});
        return true;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.setFocus(true);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine.setFocus(false);
        else return false;
        return true;
    default: return false;
    }
}

void PointerInput::beforeTick(Engine& engine) {
    if (!wheel_.active) return;
    if (wheel_.fresh) {
        wheel_.fresh = false;  // the fingers land in a tick of their own, then they move
        return;
    }
    Vec2 a = wheel_.centre - Vec2{wheel_.half, 0}, b = wheel_.centre + Vec2{wheel_.half, 0};
    if (wheel_.moved) {
        engine.pushPointer({PointerPhase::Move, 0, a});
        engine.pushPointer({PointerPhase::Move, 1, b});
        wheel_.moved = false;
        return;
    }
    // Counts quiet ticks after the last move; the eighth lifts the fingers, and a new notch starts
    // the count again.
    if (++wheel_.rest < kWheelRestTicks) return;
    engine.pushPointer({PointerPhase::Release, 1, b});
    engine.pushPointer({PointerPhase::Release, 0, a});
    wheel_ = Wheel{};
}

} // namespace qm

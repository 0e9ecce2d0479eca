#pragma once
#include <SDL2/SDL.h>

#include "engine/Math.h"

namespace qm {

class Engine;

// The desktop's stand-in for a touch screen. The mouse is one finger (press, move, release).
// Two fingers for a pinch: ctrl-drag moves a second finger mirrored about the window's centre,
// and the wheel spreads (up) or closes (down) two fingers around the pointer over a few ticks,
// as a real pinch arrives. Escape (and the Android back key) is the back key; the window's
// focus changes are the application's focus events. Typed text (SDL text input) and the
// backspace key go to the engine's text focus.
class PointerInput {
public:
    // Window coordinates to drawable pixels (above 1 on high-density screens).
    void setPixelScale(float s) { pixelScale_ = s; }
    // Passes one event to the engine; true when it was an input event.
    bool handle(const SDL_Event& e, Engine& engine);
    // Call before each tick: moves the wheel's fingers and lifts them once the wheel rests.
    void beforeTick(Engine& engine);
    bool pinching() const { return ctrlPinch_ || wheel_.active; }

    static constexpr float kWheelStep = 0.1f;   // finger distance change per wheel notch
    static constexpr int kWheelRestTicks = 8;   // ticks without a notch before the fingers lift

private:
    Vec2 point(int x, int y) const { return {float(x) * pixelScale_, float(y) * pixelScale_}; }
    static Vec2 mirror(Vec2 p, const Engine& engine);

    float pixelScale_ = 1;
    bool down_ = false, ctrlPinch_ = false;
    struct Wheel {
        bool active = false, fresh = false, moved = false;
        Vec2 centre;
        float half = 0;  // half the distance between the two fingers
        int rest = 0;
    } wheel_;
};

} // namespace qm

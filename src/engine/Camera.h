#pragma once
#include "engine/Math.h"

namespace qm {

// The UI overlay is laid out in 720x1280 reference units, origin at the centre, y up.
constexpr float kRefWidth = 720.f;
constexpr float kRefHeight = 1280.f;

struct Screen {
    int width = 720, height = 1280;
    // Reference units to pixels, letterboxed to fit.
    float uiScale() const;
    Vec2 uiToScreen(Vec2 ui) const;
    Vec2 screenToUi(Vec2 px) const;
    // Inside the letterboxed game area rather than on a bar beside it.
    bool inGameArea(Vec2 px) const;
};

// Orthographic world camera: `orthoSize` is half the visible height in world units.
struct Camera {
    Vec2 position;
    float orthoSize = 640.f;
    // The scene's own zoom, which sprite images are sized for; zooming in past it may blur.
    float viewOrthoSize = 640.f;
    // The camera sees `orthoSize` either way of the centre across the game area's height (the
    // letterboxed reference area), not the window's, so a tall window does not zoom the world in.
    float pixelsPerUnit(const Screen& s) const { return kRefHeight * s.uiScale() / (2.f * orthoSize); }
    Vec2 worldToScreen(Vec2 world, const Screen& s) const;
    Vec2 screenToWorld(Vec2 px, const Screen& s) const;
    // Half extents of the visible world rectangle.
    Vec2 halfExtents(const Screen& s) const;
};

} // namespace qm

/*
 * Converts between window pixels, centred interface units and world units. Pixel y grows downwards
 * and the other two grow upwards, so the conversions flip y about the window's centre.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

namespace qm {

// The smaller ratio makes the whole area fit: 1440x1280 gives min(2, 1) = 1, with bars at the
// sides.
float Screen::uiScale() const { return std::min(float(width) / kRefWidth, float(height) / kRefHeight); }

Vec2 Screen::uiToScreen(Vec2 ui) const {
    float s = uiScale();
    return {float(width) / 2.f + ui.x * s, float(height) / 2.f - ui.y * s};
}

Vec2 Screen::screenToUi(Vec2 px) const {
    float s = uiScale();
    return {(px.x - float(width) / 2.f) / s, (float(height) / 2.f - px.y) / s};
}

bool Screen::inGameArea(Vec2 px) const {
    Vec2 ui = screenToUi(px);
    return std::fabs(ui.x) <= kRefWidth / 2.f && std::fabs(ui.y) <= kRefHeight / 2.f;
}

Vec2 Camera::worldToScreen(Vec2 world, const Screen& s) const {
    float k = pixelsPerUnit(s);
    return {float(s.width) / 2.f + (world.x - position.x) * k, float(s.height) / 2.f - (world.y - position.y) * k};
}

Vec2 Camera::screenToWorld(Vec2 px, const Screen& s) const {
    float k = pixelsPerUnit(s);
    return {position.x + (px.x - float(s.width) / 2.f) / k, position.y + (float(s.height) / 2.f - px.y) / k};
}

// The interface scale cancels out: an orthoSize of 640 gives 360 by 640 at any window size.
Vec2 Camera::halfExtents(const Screen& s) const {
    float k = pixelsPerUnit(s);
    return {kRefWidth * s.uiScale() / 2.f / k, kRefHeight * s.uiScale() / 2.f / k};
}

} // namespace qm

/*
 * Keeps a camera centre on its map: of() derives the limits from map and view size, and clamp()
 * applies them.
 */
#include "farm/CameraBounds.h"

namespace qm {

// A map 20 wide with a half view of 4 allows x from -6 to 6.
CameraBounds CameraBounds::of(Vec2 map, Vec2 half) {
    CameraBounds b;
    b.minX = half.x - map.x / 2.f;
    b.maxX = map.x / 2.f - half.x;
    b.minY = half.y - map.y / 2.f;
    b.maxY = map.y / 2.f - half.y;
    return b;
}

Vec2 CameraBounds::clamp(Vec2 p) const {
    if (p.x > maxX) p.x = maxX;
    if (p.x < minX) p.x = minX;
    if (p.y > maxY) p.y = maxY;
    if (p.y < minY) p.y = minY;
    return p;
}

} // namespace qm

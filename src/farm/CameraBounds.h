#pragma once
#include "engine/Math.h"

namespace qm {

// Where the farm camera's centre may go so the view stays on a map centred on the origin.
struct CameraBounds {
    float minX = 0, maxX = 0, minY = 0, maxY = 0;

    // `halfView` is the visible half width and half height in world units.
    static CameraBounds of(Vec2 mapSize, Vec2 halfView);
    // x against the maximum then the minimum, y likewise: a view larger than the map in either
    // direction sits at that direction's minimum.
    Vec2 clamp(Vec2 p) const;
};

} // namespace qm

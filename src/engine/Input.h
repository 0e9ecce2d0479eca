#pragma once
#include "engine/Math.h"

namespace qm {

enum class PointerPhase { Press, Move, Release };

// One finger (pointer 0) or the second finger of a pinch (pointer 1); screen pixels, y down.
struct PointerEvent {
    PointerPhase phase = PointerPhase::Press;
    int pointer = 0;
    Vec2 screen;
};

} // namespace qm

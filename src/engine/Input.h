#pragma once
#include <string>

#include "engine/Math.h"

namespace qm {

enum class PointerPhase { Press, Move, Release };

// One finger (pointer 0) or the second finger of a pinch (pointer 1); screen pixels, y down.
struct PointerEvent {
    PointerPhase phase = PointerPhase::Press;
    int pointer = 0;
    Vec2 screen;
};

// Text typed on a keyboard, as the window's text input delivers it (UTF-8), or erased: `erase`
// characters are removed before `text` is added (the backspace key erases one).
struct TextInput {
    std::string text;
    int erase = 0;
};

} // namespace qm

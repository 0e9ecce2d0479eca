#pragma once
#include "engine/Math.h"

namespace qm {

class Engine;
class Node;

// Where the farm's tap bubbles (the tool, time and factory prompts) stand. They live under
// "UI Root" in reference units at their own size, so they read the same at every zoom; the
// bubble's lowest point (its tail) is put `kAbove` world units above the tapped object's point,
// and the whole bubble is kept inside the game area, its "tail" moved along to still point at it.
class FarmPromptPlacement {
public:
    static constexpr float kAbove = 0.7f;
    static constexpr float kMargin = 8.f;     // from the game area's edges, in reference units
    static constexpr float kTailInset = 40.f;  // the tail keeps this far from the bubble's ends

    static void placeOver(Engine& engine, Node* prompt, Vec3 world);
};

} // namespace qm

#pragma once
#include "engine/Math.h"

namespace qm {

class Engine;
class Node;

// Where the farm's tap bubbles (the tool, time and factory prompts) stand. They live under
// "UI Root" in reference units at their own size, so they read the same at every zoom; the
// bubble's lowest point (its tail) is put `kAbove` world units above the tapped object's point,
// and the whole bubble is kept inside the game area.
class FarmPromptPlacement {
public:
    static constexpr float kAbove = 0.7f;
    static constexpr float kMargin = 8.f;  // from the game area's edges, in reference units

    static void placeOver(Engine& engine, Node* prompt, Vec3 world);
};

} // namespace qm

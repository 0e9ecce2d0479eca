#pragma once
#include <functional>

#include "engine/Sequence.h"

namespace qm {

class Engine;
class Node;

// The loading bar every loading panel shares (boot, story screen, level screen): every 0.1 s of
// game time the fill grows by 0.03 while it is below 1; once it is full, `done` runs. From an
// empty bar that is 34 additions and the step after them, 3.5 s.
constexpr float kLoadingBarStep = 0.03f;
constexpr double kLoadingBarPeriod = 0.1;

// Run it as a sequence of the component that owns the panel. A missing bar, or one without a
// sprite, is logged and `done` runs at once, so a broken panel never strands the player.
Task runLoadingBar(Node* barFill, std::function<void()> done);

// Puts a random loading tip into the panel's child "text"; logs when the panel or label is missing.
void showLoadingTip(Engine& engine, Node* panel);

} // namespace qm

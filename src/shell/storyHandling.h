#pragma once
#include "engine/Component.h"

namespace qm {

// The story screen of the farm, shown before the farm tutorial's first step. Its start button
// switches to the farm music and runs the level screen's loading panel; when the bar is full
// the loading panel and the story panel (this component's node) close.
class storyHandling : public Component {
public:
    Node* loadingScreen_panel = nullptr;  // the level screen's loading panel, with its "text" tip
    Node* barFill = nullptr;              // the farm's loading bar

    void describe(Fields& f) override;
    void ops(Ops& o) override;

    void startGame();
};

} // namespace qm

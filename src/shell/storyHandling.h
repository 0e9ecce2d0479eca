#pragma once
#include "engine/Component.h"

namespace qm {

class KeyValueStore;

// The story screen of the farm, shown only before the farm tutorial's first step: a player past
// it (or done with the tutorial) never sees it again. Its start button
// switches to the farm music and runs the level screen's loading panel; when the bar is full
// the loading panel and the story panel (this component's node) close.
class storyHandling : public Component {
public:
    Node* loadingScreen_panel = nullptr;  // the level screen's loading panel, with its "text" tip
    Node* barFill = nullptr;              // the farm's loading bar

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;

    static bool storyDue(KeyValueStore& store);

    void startGame();
};

} // namespace qm

#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace qm {

// A picture or message that pops up for a moment and hides itself: the item-message panel, the
// cart's fill effect, the baskets' returned-items counts.
class MarketFlash : public Component {
public:
    float seconds = 1.2f;
    std::string animation = "scale2";

    void describe(Fields& f) override;
    void onEnable() override;
    void update(float dt) override;

    // Shows the node at `pos` (world units, or reference units for a UI node) with `text` on its
    // child "text" (or its own label) when text is not empty.
    void flash(Vec3 pos, const std::string& text = {});

private:
    float left_ = 0;
};

// The flash on `node`; a node without one is shown as it is, with a log line.
void flashNode(Node* node, Vec3 pos, const std::string& text = {});

} // namespace qm

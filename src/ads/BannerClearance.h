#pragma once
#include "engine/Component.h"

namespace qm {

// On a button of a screen's bottom row: while a banner covers the screen's bottom, the button
// stands above it, as a phone's layout leaves the banner its strip; it goes back when the
// banner goes.
class BannerClearance : public Component {
public:
    void lateUpdate(float dt) override;

private:
    float lift_ = 0;  // how far the node stands above its place now
};

} // namespace qm

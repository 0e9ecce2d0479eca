#pragma once
#include "engine/Component.h"

namespace qm {

// A particle effect draws at order 1, above the ground it plays on.
class particlesortingorder : public Component {
public:
    static constexpr int kOrder = 1;
    void awake() override;
};

} // namespace qm

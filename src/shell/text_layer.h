#pragma once
#include <string>

#include "engine/Component.h"

namespace qm {

// Keeps a text drawn just above the sprite it sits on: its order becomes the parent sprite's
// order + 1, or SortingOrder when the parent draws nothing.
class text_layer : public Component {
public:
    std::string SortingLayerName = "Default";
    int SortingOrder = 5;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;

    void resetLayer();
};

} // namespace qm

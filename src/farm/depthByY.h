#pragma once
#include <string>

#include "engine/Component.h"

namespace qm {

// Draw order by height on the map: of two objects on the sorting layer, the lower one draws in
// front. An object is the first node of that layer below this one; it and every node of its
// subtree on the layer keep their order within one slot of `slotSize` as an offset inside the
// object's slot, so a building's overlay stays on the building. Re-sorted every frame, so
// objects that move (animals, the truck) and nodes made later sort too; nothing is cached.
class depthByY : public Component {
public:
    std::string sortLayer = "Objects";
    float step = 0.1f;  // world units of height per slot
    int slotSize = 10;  // orders 0..slotSize-1 are the offsets inside a slot

    void describe(Fields& f) override;
    void start() override;
    void lateUpdate(float dt) override;

    // The order a node at offset `offset` of an object at height y gets.
    int orderAt(float y, int offset) const;

private:
    void sortBelow(Node* n);
    void place(Node* n, int base);
};

} // namespace qm

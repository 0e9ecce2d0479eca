/*
 * Each pass walks down from this node, turns the world height of the first node on the sorting
 * layer into a base order, and rewrites the orders of that node's subtree from it.
 */
#include "farm/depthByY.h"

#include <algorithm>
#include <cmath>

#include "engine/Fields.h"
#include "engine/Node.h"

namespace qm {

void depthByY::describe(Fields& f) {
    f.text("sortLayer", sortLayer);
    f.number("step", step);
    f.number("slotSize", slotSize);
}

int depthByY::orderAt(float y, int offset) const {
    float s = step > 0 ? step : 0.1f;
    return -int(std::lround(y / s)) * std::max(slotSize, 1) + offset;
}

void depthByY::place(Node* n, int base) {
    if (n->layer == sortLayer) {
        int size = std::max(slotSize, 1);
        // The second modulo keeps the offset in 0..size-1 for a negative order (-13 with size 10
        // gives 7), and since the base is a multiple of size, repeated passes keep the offset.
        n->order = base + ((n->order % size) + size) % size;
    }
    for (auto& c : n->children()) place(c.get(), base);
}

void depthByY::sortBelow(Node* n) {
    for (auto& c : n->children()) {
        if (c->layer == sortLayer)
            place(c.get(), orderAt(c->worldPosition().y, 0));
        else
            sortBelow(c.get());
    }
}

void depthByY::start() { sortBelow(node()); }

void depthByY::lateUpdate(float) { sortBelow(node()); }

} // namespace qm

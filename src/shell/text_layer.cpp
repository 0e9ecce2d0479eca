/*
 * Sets a text node's layer and order on awake() and on each resetLayer operation, not
 * continuously.
 */
#include "shell/text_layer.h"

#include "engine/Fields.h"
#include "engine/Node.h"

namespace qm {

void text_layer::describe(Fields& f) {
    f.text("SortingLayerName", SortingLayerName);
    f.number("SortingOrder", SortingOrder);
}

void text_layer::ops(Ops& o) {
    o.add("resetLayer", [this](Node*) { resetLayer(); });
}

void text_layer::awake() { resetLayer(); }

void text_layer::resetLayer() {
    Node* n = node();
    n->layer = SortingLayerName;
    Node* p = n->parent();
    // A parent sprite at order 7 gives 8; without any parent, SortingOrder applies.
    n->order = p && p->sprite ? p->order + 1 : SortingOrder;
}

} // namespace qm

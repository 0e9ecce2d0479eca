#pragma once

namespace qm {

class Node;
class dragableObject;

// A field or factory whose tap prompt hands out tools. A tool dragged over `over` (a plot of the
// field, or the factory itself) asks its target to act; true when it did, so a one-shot tool
// (the basket, the repair kit) stops working until its prompt opens again.
class FarmToolTarget {
public:
    virtual ~FarmToolTarget() = default;
    virtual bool toolOver(dragableObject& tool, Node* over) = 0;
};

} // namespace qm

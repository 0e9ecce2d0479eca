#pragma once

namespace qm {

class Node;

// What the farm's one time prompt is showing: a growing plot of a field, or a factory. The
// instant button finishes whichever is selected; selecting one clears the other.
struct FarmSelection {
    static Node* selectedBaseParent;  // the field whose plot is selected
    static int selectedBaseno;        // that plot's number, 1..6
    static Node* selectedFactory;

    static void selectBase(Node* field, int plotNo);
    static void selectFactory(Node* factory);
    static void clear();
};

} // namespace qm

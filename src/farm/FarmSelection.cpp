/*
 * Holds the farm's one selection in shared static fields; each setter clears the other kind, so a
 * field and a factory are never both set through these methods.
 */
#include "farm/FarmSelection.h"

namespace qm {

Node* FarmSelection::selectedBaseParent = nullptr;
int FarmSelection::selectedBaseno = 0;
Node* FarmSelection::selectedFactory = nullptr;

void FarmSelection::selectBase(Node* field, int plotNo) {
    selectedFactory = nullptr;
    selectedBaseParent = field;
    selectedBaseno = plotNo;
}

void FarmSelection::selectFactory(Node* factory) {
    selectedBaseParent = nullptr;
    selectedBaseno = 0;
    selectedFactory = factory;
}

void FarmSelection::clear() {
    selectedBaseParent = nullptr;
    selectedBaseno = 0;
    selectedFactory = nullptr;
}

} // namespace qm

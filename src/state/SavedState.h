#pragma once
#include <string>

#include "state/ItemStock.h"

namespace qm {

class Engine;

// Changes to the saved state through the engine's store; without a store each is logged and lost.

// An int key raised (or lowered) by delta.
void addToKey(Engine& engine, const std::string& key, int delta);

// Units of item itemNo (1..15) added to (or taken from) an item array, never below 0, with its
// total and mirror; the market store's unless told.
void changeSavedStock(Engine& engine, int itemNo, int delta, const ItemStock& stock = ItemStock::marketStore);

} // namespace qm

#pragma once
#include <string>
#include <vector>

#include "engine/Math.h"

namespace qm {

class Engine;
class KeyValueStore;
class Market_DataHandler;
class Node;

// Units of each item (index N - 1) back into the saved stock and the level's running copy,
// shown as "+2🥕 +1🍌" on `anim` at `where`.
void returnUnitsToStore(Engine& engine, const std::vector<int>& counts, Node* anim, Vec3 where);

// The level data on "GamePlay"; null with a log line when the scene lacks it.
Market_DataHandler* findMarketData(Engine& engine);

} // namespace qm

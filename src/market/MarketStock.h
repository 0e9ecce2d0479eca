#pragma once
#include <string>
#include <vector>

#include "engine/Math.h"

namespace qm {

class Engine;
class KeyValueStore;
class Market_DataHandler;
class Node;

// The market store's saved stock ("MarketStoreItemsCount" by item, "MarketStoreCurrentCount" in
// all) as the market floor changes it: a customer taking a unit, a basket giving units back.
// The state-defaults mirror follows every write.
void changeSavedStock(Engine& engine, int itemNo, int delta);
// Units of each item (index N - 1) back into the saved stock and the level's running copy,
// shown as "+2🥕 +1🍌" on `anim` at `where`.
void returnUnitsToStore(Engine& engine, const std::vector<int>& counts, Node* anim, Vec3 where);
// An int key raised (or lowered) by delta.
void addToKey(Engine& engine, const std::string& key, int delta);
// The emoji of a sprite id ("carrot" -> "🥕"); empty when the table has none.
std::string emojiOf(const Engine& engine, const std::string& spriteId);

// The level data on "GamePlay"; null with a log line when the scene lacks it.
Market_DataHandler* findMarketData(Engine& engine);

} // namespace qm

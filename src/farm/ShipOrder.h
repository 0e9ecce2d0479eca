#pragma once
#include <array>
#include <vector>

namespace qm {

class KeyValueStore;
class Random;

inline constexpr int kShipBoxes = 3;
inline constexpr int kShipLevel = 25;         // the harbour opens with this level
inline constexpr int kShipCoinsPerUnit = 20;  // the reward, per unit asked
inline constexpr int kShipMaxCount = 9;       // a box asks 1..9 units

// The ship's order: box k (0..2) asks counts[k] units of item items[k]; done[k] once packed.
struct ShipOrder {
    std::array<int, kShipBoxes> items{1, 1, 1};
    std::array<int, kShipBoxes> counts{1, 1, 1};
    std::array<int, kShipBoxes> done{0, 0, 0};

    bool allPacked() const;
    int unitsAsked() const;
    int reward() const { return kShipCoinsPerUnit * unitsAsked(); }
};

// Orders the ship brings in all while maxOpenLevel is the highest open level: one more for every
// two levels past 24 (none at 25, one at 26 and 27, two at 28 and 29).
int shipOrderRation(int maxOpenLevel);
bool shipOrdersRemain(int turnCount, int maxOpenLevel);

// A fresh order: the unlocked items shuffled, the first three taken (with fewer than three the
// boxes keep the items of `previous`), each box asking 1..9 units, nothing packed.
ShipOrder newShipOrder(std::vector<int> unlockedItems, Random& random, const ShipOrder& previous);

// The stored order ("itemNo_ship", "itemNoCount_ship", "itemsDone_ship"). A value that cannot be
// an order's reads as the nearest one that can, with a log line: an item outside 1..15 as 1, a
// count outside 1..9 clamped, a missing entry as the first-start value, a done flag other than 1 as 0.
ShipOrder readShipOrder(KeyValueStore& store);
// Writes the three arrays on `store` (so a caller may hold it in a transaction) and refreshes the
// run-wide mirrors when they follow this store.
void writeShipOrder(KeyValueStore& store, const ShipOrder& order);

} // namespace qm

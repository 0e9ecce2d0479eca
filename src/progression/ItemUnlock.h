#pragma once
#include <array>

namespace qm {

class Engine;
class KeyValueStore;

// Which of the 15 goods the player has: an item of the table below unlocks when its level is
// open; carrot (1), banana (7), milk (10) and any other number are always unlocked.
struct ItemUnlockRow {
    int level;
    int item;
    const char* farmObject;  // what the farm shows when it announces the unlock
};
extern const std::array<ItemUnlockRow, 12> kItemUnlocks;

// The level that unlocks an item; 0 for an item that is always unlocked.
int itemUnlockLevel(int itemNo);

// Reads "levelDetail" afresh each call. Without a store only the always-unlocked items count,
// with a log line.
bool isItemUnlock(KeyValueStore& store, int itemNo);
bool isItemUnlock(Engine& engine, int itemNo);

} // namespace qm

/*
 * Decides whether an item may be used by looking up its unlock level in a fixed table and testing
 * that level against the stored level states. An item without a row gets level 0, which both
 * isItemUnlock forms take as unlocked.
 */
#include "progression/ItemUnlock.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/KeyValueStore.h"
#include "progression/LevelProgress.h"

namespace qm {

const std::array<ItemUnlockRow, 12> kItemUnlocks = {{
    {3, 4, "vegetables/tomato_veg/base1"},
    {5, 2, "plants/corn_plant/base1"},
    {7, 8, "fruits/apple_fruit/base1"},
    {10, 11, "pigFactory"},
    {13, 5, "vegetables/eggPlant_veg/base1"},
    {17, 3, "plants/pumpkin_plant/base1"},
    {21, 9, "fruits/orange_fruit/base1"},
    {26, 12, "henFactory"},
    {32, 6, "vegetables/lemon_veg/base1"},
    {38, 13, "crapFactory"},
    {43, 14, "startFishFactory"},
    {50, 15, "fishFactory"},
}};

// The first matching row wins, so an item should have one row only. Item 4 gives 3, item 1 gives
// 0.
int itemUnlockLevel(int itemNo) {
    for (const ItemUnlockRow& row : kItemUnlocks)
        if (row.item == itemNo) return row.level;
    return 0;
}

bool isItemUnlock(KeyValueStore& store, int itemNo) {
    int level = itemUnlockLevel(itemNo);
    // Level 0 is tested first, so an always-unlocked item never reads the store.
    return level == 0 || isLevelOpen(readLevelDetail(store), level);
}

bool isItemUnlock(Engine& engine, int itemNo) {
    if (KeyValueStore* store = engine.service<KeyValueStore>()) return isItemUnlock(*store, itemNo);
    int level = itemUnlockLevel(itemNo);
    if (level != 0) logError("isItemUnlock: no state store; item " + std::to_string(itemNo) + " reads as locked");
    return level == 0;
}

} // namespace qm

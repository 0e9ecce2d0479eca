/*
 * Changes single saved numbers through the engine's store, with a warning and no change when there
 * is none. addToKey does its own arithmetic, while changeSavedStock leaves the counting to the
 * ItemStock it is given.
 */
#include "state/SavedState.h"

#include <cstdint>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/KeyValueStore.h"

namespace qm {

// A missing key counts as 0. The sum is taken in 64 bits, so 2147483640 plus 100 is stored as
// 2147483647.
void addToKey(Engine& engine, const std::string& key, int delta) {
    KeyValueStore* store = engine.service<KeyValueStore>();
    if (!store) {
        logWarn("no state store; " + key + " is not changed by " + std::to_string(delta));
        return;
    }
    // Coins and gems near the top of the range stay there instead of wrapping negative.
    int64_t sum = int64_t(store->getInt(key, 0)) + delta;
    if (sum > INT32_MAX || sum < INT32_MIN) {
        logWarn(key + " would leave the 32-bit range; kept at its limit");
        sum = sum > INT32_MAX ? INT32_MAX : INT32_MIN;
    }
    store->setInt(key, int(sum));
}

void changeSavedStock(Engine& engine, int itemNo, int delta, const ItemStock& stock) {
    if (delta == 0) return;
    KeyValueStore* store = engine.service<KeyValueStore>();
    if (!store) {
        logWarn("no state store; the change of item " + std::to_string(itemNo) + " in " + stock.itemsKey + " is lost");
        return;
    }
    stock.change(*store, itemNo, delta);
}

} // namespace qm

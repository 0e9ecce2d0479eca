/*
 * Keeps the cart's load as a count per item plus a running total, which the loading and unloading
 * methods change together so that it stays the sum of the counts. Item numbers start at 1, so item
 * n is at index n - 1.
 */
#include "market/cartHandling.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "platform/KeyValueStore.h"

namespace qm {

void cartHandling::describe(Fields& f) { f.number("cartCapacity", cartCapacity); }

// Levels 1, 2 and 3 give 8, 12 and 16; the 0 for other levels makes start() keep the present
// capacity.
int cartHandling::capacityFor(int level) { return level >= 1 && level <= 3 ? 4 * level + 4 : 0; }

void cartHandling::start() {
    KeyValueStore* store = engine().service<KeyValueStore>();
    const int level = store ? store->getInt(keys::cart_upgradeNo, 1) : 1;
    if (int cap = capacityFor(level)) cartCapacity = cap;
    else logWarn("cart_upgradeNo holds " + std::to_string(level) + ", not a cart level; the cart keeps " +
                 std::to_string(cartCapacity) + " places");
}

int cartHandling::countOf(int itemNo) const {
    return itemNo >= 1 && itemNo <= kItems ? cartItemsCount[size_t(itemNo - 1)] : 0;
}

bool cartHandling::addOne(int itemNo) {
    if (itemNo < 1 || itemNo > kItems || isFull()) return false;
    ++cartItemsCount[size_t(itemNo - 1)];
    ++currentCartItemValue;
    return true;
}

bool cartHandling::removeOne(int itemNo) {
    if (countOf(itemNo) <= 0) return false;
    --cartItemsCount[size_t(itemNo - 1)];
    --currentCartItemValue;
    return true;
}

int cartHandling::unload(int itemNo, int room) {
    // With 5 units aboard and room for 3, 3 move. Negative room counts as none, and an invalid
    // item number counts 0, so it never reaches the indexing below.
    const int moved = std::min(countOf(itemNo), std::max(0, room));
    if (moved <= 0) return 0;
    cartItemsCount[size_t(itemNo - 1)] -= moved;
    currentCartItemValue -= moved;
    return moved;
}

} // namespace qm

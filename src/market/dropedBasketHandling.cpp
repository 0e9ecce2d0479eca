/*
 * Keeps the items left in baskets at a counter, as a list in drop order and as units per item, and
 * passes a tap on the basket to the parent node's counter.
 */
#include "market/dropedBasketHandling.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Node.h"
#include "market/countersDetail.h"

namespace qm {

countersDetail* dropedBasketHandling::counter() const {
    return node() && node()->parent() ? node()->parent()->get<countersDetail>() : nullptr;
}

void dropedBasketHandling::onTap() {
    if (countersDetail* c = counter()) c->tap();
    else logWarn("a dropped basket outside a counter was tapped: " + (node() ? node()->path() : std::string("?")));
}

// Numbers outside 1 to kItems are ignored; item 3 counts at index 2.
void dropedBasketHandling::addItem(int itemNo) {
    if (itemNo < 1 || itemNo > kItems) return;
    itemDroped.push_back(itemNo);
    ++itemsCount[size_t(itemNo - 1)];
}

bool dropedBasketHandling::holdsItems() const {
    return std::any_of(itemsCount.begin(), itemsCount.end(), [](int n) { return n > 0; });
}

void dropedBasketHandling::clear() {
    itemDroped.clear();
    std::fill(itemsCount.begin(), itemsCount.end(), 0);
}

} // namespace qm

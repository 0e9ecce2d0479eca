/*
 * Makes, checks and stores the ship's three-box order. readShipOrder repairs each stored value as
 * it reads, so its callers can index by item and box without checking again, and writeShipOrder
 * saves the three arrays together with their in-memory copies. The ration functions decide from
 * the highest open level how many orders may be made in all.
 */
#include "farm/ShipOrder.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Random.h"
#include "market/Market_DataHandler.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "state/AlStateKey.h"
#include "state/StateKeys.h"

namespace qm {

bool ShipOrder::allPacked() const {
    return std::all_of(done.begin(), done.end(), [](int d) { return d == 1; });
}

int ShipOrder::unitsAsked() const {
    int sum = 0;
    for (int c : counts) sum += c;
    return sum;
}

// Integer division drops the odd level: 27 gives 3 / 2 = 1 and 28 gives 4 / 2 = 2. Levels below 24
// would go negative and are held at 0.
int shipOrderRation(int maxOpenLevel) { return std::max(0, (maxOpenLevel - (kShipLevel - 1)) / 2); }

bool shipOrdersRemain(int turnCount, int maxOpenLevel) { return turnCount < shipOrderRation(maxOpenLevel); }

ShipOrder newShipOrder(std::vector<int> unlockedItems, Random& random, const ShipOrder& previous) {
    ShipOrder order = previous;
    // The list was taken by value, so shuffling it leaves the caller's list alone.
    shufflePlan(unlockedItems, random);
    // Taking the front of a shuffled list gives three different boxes as long as the list has no
    // duplicates.
    if (unlockedItems.size() >= size_t(kShipBoxes))
        std::copy_n(unlockedItems.begin(), kShipBoxes, order.items.begin());
    for (int& c : order.counts) c = random.range(1, kShipMaxCount + 1);
    order.done = {0, 0, 0};
    return order;
}

namespace {

// One stored array read entry by entry into `out`, each through `fix` (which answers the value
// to keep); entries the store lacks keep their first-start value.
template <class Fix>
void readBoxes(KeyValueStore& store, const char* key, std::array<int, kShipBoxes>& out, Fix fix) {
    std::vector<int> stored = getIntArray(store, key);
    // A key that is absent is normal before the first order and is not logged; only an array of
    // the wrong length is.
    if (store.hasKey(key) && stored.size() != size_t(kShipBoxes))
        logWarn(std::string("state key \"") + key + "\" holds " + std::to_string(stored.size()) +
                " entries, not one per ship box; the missing ones read as their first values");
    // Bounded by both lengths, so surplus stored entries are ignored and missing ones leave `out`
    // as the caller set it.
    for (size_t k = 0; k < out.size() && k < stored.size(); ++k) {
        int v = fix(stored[k]);
        if (v != stored[k])
            logWarn(std::string("state key \"") + key + "\" box " + std::to_string(k + 1) + " holds " +
                    std::to_string(stored[k]) + "; read as " + std::to_string(v));
        out[k] = v;
    }
}

std::vector<int> asVector(const std::array<int, kShipBoxes>& a) { return {a.begin(), a.end()}; }

} // namespace

ShipOrder readShipOrder(KeyValueStore& store) {
    ShipOrder order;
    readBoxes(store, keys::itemNo_ship, order.items, [](int v) { return v >= 1 && v <= kItemCount ? v : 1; });
    // A stored 12 reads as 9 and a 0 as 1.
    readBoxes(store, keys::itemNoCount_ship, order.counts, [](int v) { return std::clamp(v, 1, kShipMaxCount); });
    readBoxes(store, keys::itemsDone_ship, order.done, [](int v) { return v == 1 ? 1 : 0; });
    return order;
}

void writeShipOrder(KeyValueStore& store, const ShipOrder& order) {
    setIntArray(store, keys::itemNo_ship, asVector(order.items));
    setIntArray(store, keys::itemNoCount_ship, asVector(order.counts));
    setIntArray(store, keys::itemsDone_ship, asVector(order.done));
    // The copies belong to one store; writing an order to a different store must not change them.
    if (AlStateKey* mirrors = AlStateKey::instance; mirrors && mirrors->mirroredStore() == &store) {
        mirrors->itemNo_ship = asVector(order.items);
        mirrors->itemNoCount_ship = asVector(order.counts);
        mirrors->itemsDone_ship = asVector(order.done);
    }
}

} // namespace qm

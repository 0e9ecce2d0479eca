/*
 * Keeps a trial load beside a snapshot of the store: adding and removing change only units_ and
 * total_, while store_ stays as it was given, so what is left of an item is the difference.
 */
#include "farm/TruckLoad.h"

#include <algorithm>

#include "state/StateKeys.h"

namespace qm {

TruckLoad::TruckLoad(std::vector<int> inStore, int capacity)
    : store_(std::move(inStore)), units_(size_t(kItemCount), 0), capacity_(std::max(0, capacity)) {
    store_.resize(size_t(kItemCount), 0);
    for (int& v : store_) v = std::max(0, v);
}

// A default-built load has an empty store_, so this refuses every item before the vectors are
// indexed.
bool TruckLoad::valid(int itemNo) const { return itemNo >= 1 && itemNo <= kItemCount && !store_.empty(); }

bool TruckLoad::add(int itemNo) {
    if (!valid(itemNo) || leftInStore(itemNo) <= 0 || total_ >= capacity_) return false;
    ++units_[size_t(itemNo - 1)];
    ++total_;
    return true;
}

bool TruckLoad::remove(int itemNo) {
    if (!valid(itemNo) || units_[size_t(itemNo - 1)] <= 0) return false;
    --units_[size_t(itemNo - 1)];
    --total_;
    return true;
}

int TruckLoad::onTruck(int itemNo) const { return valid(itemNo) ? units_[size_t(itemNo - 1)] : 0; }

int TruckLoad::leftInStore(int itemNo) const {
    return valid(itemNo) ? store_[size_t(itemNo - 1)] - units_[size_t(itemNo - 1)] : 0;
}

int TruckLoad::storeLeft() const {
    int sum = 0;
    for (int n = 1; n <= kItemCount; ++n) sum += leftInStore(n);
    return sum;
}

} // namespace qm

/*
 * Keeps a stored item array, its optional total and its in-memory mirror in step. read() repairs
 * only the copy it returns; change() reads, adjusts one entry and hands the whole array to
 * write(), which updates the store and then the mirror. The total is summed afresh on each write,
 * so one that had drifted is put right by the next write.
 */
#include "state/ItemStock.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "engine/Log.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "state/AlStateKey.h"
#include "state/StateKeys.h"

namespace qm {

const ItemStock ItemStock::farmStore{keys::FarmStoreItemsCount, keys::FarmStoreCurrentCount,
                                     &AlStateKey::FarmStoreItemsCount};
const ItemStock ItemStock::marketStore{keys::MarketStoreItemsCount, keys::MarketStoreCurrentCount,
                                       &AlStateKey::MarketStoreItemsCount};
const ItemStock ItemStock::truck{keys::TruckItemsCount, nullptr, &AlStateKey::TruckItemsCount};

namespace {

// Cut or padded to the item count, negatives as 0; answers whether anything had to change.
bool fit(std::vector<int>& units) {
    bool changed = units.size() != size_t(kItemCount);
    // A short array gains zeros at its end and a long one loses its tail, so the entries that
    // remain keep their item numbers.
    units.resize(size_t(kItemCount), 0);
    for (int& n : units)
        if (n < 0) n = 0, changed = true;
    return changed;
}

} // namespace

std::vector<int> ItemStock::read(KeyValueStore& store) const {
    if (!store.hasKey(itemsKey)) return std::vector<int>(size_t(kItemCount), 0);
    std::vector<int> units = getIntArray(store, itemsKey);
    // The size and the negative check are taken before fit(), which wipes out both and reports
    // them as a single bool.
    const size_t held = units.size();
    const bool negative = std::any_of(units.begin(), units.end(), [](int n) { return n < 0; });
    fit(units);
    if (held != size_t(kItemCount))
        logWarn(std::string(itemsKey) + " holds " + std::to_string(held) + " entries; missing ones read as 0");
    if (negative) logWarn(std::string(itemsKey) + " holds a count below 0; read as 0");
    return units;
}

int ItemStock::change(KeyValueStore& store, int itemNo, int delta) const {
    if (itemNo < 1 || itemNo > kItemCount) {
        logWarn(std::string(itemsKey) + ": no item " + std::to_string(itemNo) + "; nothing changed");
        return 0;
    }
    std::vector<int> units = read(store);
    // Compared before the change, because write() replaces the stored total and the mismatch could
    // no longer be seen.
    if (totalKey && store.hasKey(totalKey)) {
        const int total = store.getInt(totalKey, 0), sum = std::accumulate(units.begin(), units.end(), 0);
        if (total != sum)
            logWarn(std::string(totalKey) + " holds " + std::to_string(total) + " but " + itemsKey + " sums to " +
                    std::to_string(sum) + "; the total is written as the sum");
    }
    int& n = units[size_t(itemNo - 1)];
    const int before = n;
    n = std::max(0, n + delta);
    // Worked out before units is moved into write(), since n refers into that vector.
    const int made = n - before;
    write(store, std::move(units));
    return made;
}

void ItemStock::write(KeyValueStore& store, std::vector<int> units) const {
    const size_t given = units.size();
    if (fit(units))
        logWarn(std::string(itemsKey) + ": given " + std::to_string(given) + " entries or a count below 0; written as " +
                std::to_string(kItemCount) + " entries, none below 0");
    setIntArray(store, itemsKey, units);
    if (totalKey) {
        const int sum = std::accumulate(units.begin(), units.end(), 0);
        store.setInt(totalKey, sum);
    }
    // The mirror follows only the store it was loaded from, so writing to another store leaves the
    // live counts alone.
    if (AlStateKey* k = AlStateKey::instance; k && mirror && k->mirroredStore() == &store) k->*mirror = units;
}

} // namespace qm

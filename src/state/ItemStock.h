#pragma once
#include <vector>

namespace qm {

class AlStateKey;
class KeyValueStore;

// One stored item array (units of item N at index N - 1), with the key of its running total and
// its mirror on AlStateKey. Reads and writes of these arrays go through here only, so the array,
// its total and its mirror never disagree.
//
// Every call works on the store it is given and nothing else, so a caller may run it inside
// that store's transaction.
struct ItemStock {
    const char* itemsKey;
    const char* totalKey;                   // null: the array keeps no total
    std::vector<int> AlStateKey::*mirror;  // null: nothing in memory follows it

    static const ItemStock farmStore;    // "FarmStoreItemsCount", total "FarmStoreCurrentCount"
    static const ItemStock marketStore;  // "MarketStoreItemsCount", total "MarketStoreCurrentCount"
    static const ItemStock truck;        // "TruckItemsCount", no total

    // Always kItemCount entries, none below 0. A missing key reads as all 0; a stored array that
    // is short, long, unreadable or holds a negative count reads as far as it can be used
    // (missing entries and negatives as 0) with a log line naming the key. Nothing is written.
    std::vector<int> read(KeyValueStore& store) const;

    // Adds delta units of item itemNo (1..kItemCount), never taking it below 0; writes all the
    // entries, the total as their sum and the mirror. Answers the change made (a removal of 5
    // from 3 answers -3). An item outside 1..kItemCount changes nothing, with a log line.
    int change(KeyValueStore& store, int itemNo, int delta) const;

    // Writes the whole array: cut or padded with 0 to kItemCount, negatives as 0; then the total
    // and the mirror, as change() does.
    void write(KeyValueStore& store, std::vector<int> units) const;
};

} // namespace qm

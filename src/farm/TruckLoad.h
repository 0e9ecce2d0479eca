#pragma once
#include <vector>

namespace qm {

// The load being put together in the truck's loading prompt: units of item N (at N - 1) taken
// from the farm store's counts as the prompt opened, never more than the store holds of an item
// nor more in all than the truck takes. Nothing is stored until the trip starts.
class TruckLoad {
public:
    TruckLoad() = default;
    TruckLoad(std::vector<int> inStore, int capacity);

    // False when none of the item is left in the store, the truck is full or the item is not 1..15.
    bool add(int itemNo);
    // False when none of the item is on the truck.
    bool remove(int itemNo);

    int onTruck(int itemNo) const;
    int leftInStore(int itemNo) const;
    int total() const { return total_; }
    int capacity() const { return capacity_; }
    // Units left in the store in all.
    int storeLeft() const;
    const std::vector<int>& units() const { return units_; }

private:
    bool valid(int itemNo) const;
    std::vector<int> store_, units_;
    int capacity_ = 0;
    int total_ = 0;
};

} // namespace qm

#pragma once
#include <vector>

#include "engine/Component.h"
#include "state/StateKeys.h"

namespace qm {

// The player's cart: units of each item it carries and its capacity by "cart_upgradeNo"
// (4 x level + 4; a level outside 1-3 keeps the capacity the scene gives).
class cartHandling : public Component {
public:
    static constexpr int kItems = kItemCount;

    std::vector<int> cartItemsCount = std::vector<int>(kItems, 0);
    int cartCapacity = 8;
    int currentCartItemValue = 0;

    void describe(Fields& f) override;
    void start() override;

    static int capacityFor(int level);  // 0 for a level outside 1-3

    int countOf(int itemNo) const;
    bool isFull() const { return currentCartItemValue >= cartCapacity; }
    // One unit on or off; false (nothing changed) when full, empty or not an item.
    bool addOne(int itemNo);
    bool removeOne(int itemNo);
    // Moves up to `room` units of the item off the cart; answers how many moved.
    int unload(int itemNo, int room);
};

} // namespace qm

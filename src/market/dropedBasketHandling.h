#pragma once
#include <vector>

#include "engine/Component.h"
#include "state/StateKeys.h"

namespace qm {

class countersDetail;

// The basket a customer who gave up left at a counter (the counter's child "basketPlace"), with
// the items it had taken. Tapping it is tapping its counter.
class dropedBasketHandling : public Component {
public:
    static constexpr int kItems = kItemCount;

    std::vector<int> itemDroped;                          // item numbers, as dropped
    std::vector<int> itemsCount = std::vector<int>(kItems, 0);  // units of item N at index N - 1

    void onTap() override;

    void addItem(int itemNo);
    bool holdsItems() const;
    void clear();
    countersDetail* counter() const;
};

} // namespace qm

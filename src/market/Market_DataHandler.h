#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"

namespace qm {

class Random;

// The running market level's figures, filled from its row of the level table, and the two
// plans customers consume from the front: orders per customer and the items those orders take.
class Market_DataHandler : public Component {
public:
    static constexpr int kRequestSlots = 16;  // items 1-15 plus an always-empty slot
    static constexpr int kExtraSeconds = 10;

    int totalLevelCustomer = 0;
    int levelTarget = 0;
    int levelTime = 0;
    std::vector<int> countersItemRequestNo = std::vector<int>(kRequestSlots, 0);
    int customerWithOrder1 = 0;
    int customerWithOrder2 = 0;
    int customerWithOrder3 = 0;
    std::vector<int> allLevelItem_list;  // item plan
    std::vector<int> custOrderNO;        // order plan
    std::vector<std::string> allRequestingItemsImg;  // item N at index N-1
    std::vector<std::string> bwCounterItem;          // item N at index N-1
    Node* AfterPickingBasket = nullptr;
    Node* AfterDropingBasket = nullptr;
    bool canResetTime = true;
    int levelTargetType = 0;

    void describe(Fields& f) override;
    void awake() override;

    void dataEntry(int levelNo);
    void dataEntry(int levelNo, Random& random);
    void arrangeCustomerOrderNo(Random& random);
    void addAllItemsInList(Random& random);

    static int itemPrice(int itemNo);
    // Sprite ids by item number; empty (with a log line) for a number the scene gives none for.
    std::string requestingItemImg(int itemNo) const;
    std::string bwItemImg(int itemNo) const;

    // The level the market opens with.
    int selectedLevel() const;
};

// In place: for i from 0 to size-2, swap element i with one drawn uniformly from i..size-1.
void shufflePlan(std::vector<int>& plan, Random& random);

} // namespace qm

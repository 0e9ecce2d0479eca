/*
 * Turns a level's table row into the figures and two shuffled plans its customers use up. awake()
 * settles which level is played and calls dataEntry(), which copies the row, sets the clock and
 * then fills the order plan and the item plan from those figures. dataEntry() may be called again
 * during a level: the order plan starts afresh, the item plan grows, and the clock is left alone
 * because canResetTime is false by then.
 */
#include "market/Market_DataHandler.h"

#include "progression/LevelsHandling.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "progression/MarketLevelTable.h"
#include "platform/KeyValueStore.h"
#include "progression/LevelProgress.h"
#include "state/RunOptions.h"

namespace qm {

void shufflePlan(std::vector<int>& plan, Random& random) {
    const int n = int(plan.size());
    // The draw includes i itself, so an element may stay in place and each arrangement is equally
    // likely. Plans with fewer than two entries never enter the loop.
    for (int i = 0; i + 1 < n; ++i) std::swap(plan[size_t(i)], plan[size_t(random.range(i, n))]);
}

void Market_DataHandler::describe(Fields& f) {
    f.sprites("allRequestingItemsImg", allRequestingItemsImg);
    f.sprites("bwCounterItem", bwCounterItem);
    f.node("AfterPickingBasket", AfterPickingBasket);
    f.node("AfterDropingBasket", AfterDropingBasket);
}

void Market_DataHandler::awake() {
    if (LevelsHandling::selectedLevel == 0) {
        // Opened with no level chosen (straight into the scene): the highest open one.
        KeyValueStore* store = engine().service<KeyValueStore>();
        // The floor of 1 covers a missing store as well as a save with no open level.
        LevelsHandling::selectedLevel = std::max(1, store ? maxOpenLevelOf(readLevelDetail(*store)) : 0);
        logInfo("no market level chosen: level " + std::to_string(LevelsHandling::selectedLevel) + ", the highest open");
    }
    dataEntry(selectedLevel());
}

int Market_DataHandler::selectedLevel() const { return LevelsHandling::selectedLevel; }

void Market_DataHandler::dataEntry(int levelNo) { dataEntry(levelNo, engine().random()); }

void Market_DataHandler::dataEntry(int levelNo, Random& random) {
    // Cleared first because a row names only the items it asks for. A level that is not in the
    // table therefore adds no items, while the other figures keep their earlier values.
    countersItemRequestNo.assign(kRequestSlots, 0);
    if (const MarketLevelRow* row = marketLevelRow(levelNo)) {
        levelTargetType = row->targetType;
        totalLevelCustomer = row->customers;
        levelTarget = row->target;
        customerWithOrder1 = row->withOrder1;
        customerWithOrder2 = row->withOrder2;
        customerWithOrder3 = row->withOrder3;
        for (const LevelItemUnits& u : row->asked)
            if (u.item >= 1 && u.item <= 15) countersItemRequestNo[size_t(u.item - 1)] = u.units;
        if (canResetTime) levelTime = row->time;
    } else {
        logWarn("market level " + std::to_string(levelNo) + " is not in the level table; nothing taken from it");
    }
    // A type 2 level re-enters here each time its plan runs out; only the first entry sets the clock.
    if (levelTime != 0 && canResetTime) levelTime += kExtraSeconds;
    // A row time of 60 has become 70 by now, while a time of 0 gets no extra seconds and stays 0.
    canResetTime = false;
    arrangeCustomerOrderNo(random);
    addAllItemsInList(random);
}

void Market_DataHandler::arrangeCustomerOrderNo(Random& random) {
    custOrderNO.clear();
    // Each entry is one customer's number of orders: 2, 1 and 0 customers give {1, 1, 2} before
    // the shuffle.
    custOrderNO.insert(custOrderNO.end(), size_t(std::max(0, customerWithOrder1)), 1);
    custOrderNO.insert(custOrderNO.end(), size_t(std::max(0, customerWithOrder2)), 2);
    custOrderNO.insert(custOrderNO.end(), size_t(std::max(0, customerWithOrder3)), 3);
    shufflePlan(custOrderNO, random);
}

void Market_DataHandler::addAllItemsInList(Random& random) {
    // Items a customer could not take from the last plan stay in it.
    for (int n = 1; n <= kRequestSlots; ++n)
        allLevelItem_list.insert(allLevelItem_list.end(), size_t(std::max(0, countersItemRequestNo[size_t(n - 1)])), n);
    // Old and new entries are mixed: with a 7 left over and two units of item 1 asked for, {7, 1,
    // 1} is shuffled as a whole.
    shufflePlan(allLevelItem_list, random);
}

int Market_DataHandler::itemPrice(int itemNo) {
    if (itemNo < 1 || itemNo > 15) return 0;
    static constexpr int kPrices[3] = {10, 15, 20};
    // Prices repeat every three items: item 1 and item 7 both cost 10, and item 6 has (6 - 1) % 3
    // = 2, so it costs 20.
    return kPrices[(itemNo - 1) % 3];
}

static std::string byItem(const std::vector<std::string>& ids, int itemNo, const char* what) {
    if (itemNo >= 1 && size_t(itemNo) <= ids.size()) return ids[size_t(itemNo - 1)];
    logWarn(std::string("Market_DataHandler: no ") + what + " picture for item " + std::to_string(itemNo));
    return {};
}

std::string Market_DataHandler::requestingItemImg(int itemNo) const {
    return byItem(allRequestingItemsImg, itemNo, "request");
}

std::string Market_DataHandler::bwItemImg(int itemNo) const { return byItem(bwCounterItem, itemNo, "grey"); }

} // namespace qm

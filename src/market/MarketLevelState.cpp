/*
 * Holds the level state that the market's classes share, with its pause switch and running stock.
 */
#include "market/MarketLevelState.h"

#include <cstddef>

#include "engine/Engine.h"

namespace qm {

MarketLevelState& MarketLevelState::current() {
    static MarketLevelState state;
    return state;
}

// Overwrites the object in place, so references taken from current() stay valid.
void MarketLevelState::reset() { *this = MarketLevelState(); }

void MarketLevelState::pause(Engine& engine) {
    engine.timeScale = 0;
    isStopEverything = true;
    isCountersClickAble = false;
}

void MarketLevelState::resume(Engine& engine, bool counterTaps) {
    engine.timeScale = 1;
    isStopEverything = false;
    isCountersClickAble = counterTaps;
}

void MarketLevelState::addToRunningStock(int itemNo, int units) {
    if (itemNo < 1 || itemNo > kItems) return;
    // A stock of 3 changed by -5 ends at 0, not -2.
    int& v = MarketStoreItemsCount_temp[std::size_t(itemNo - 1)];
    v += units;
    if (v < 0) v = 0;
}

} // namespace qm

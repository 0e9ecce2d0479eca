#pragma once
#include <array>

#include "state/StateKeys.h"

namespace qm {

// One item asked for by a level: item number (1-15) and units; item 0 marks an unused slot.
struct LevelItemUnits {
    int item = 0;
    int units = 0;
};

// One row of the market's level table, as the level designers wrote it.
struct MarketLevelRow {
    int level;
    int targetType;   // a LevelTargetType: what ends the level and what wins it
    int customers;
    int target;       // coins (types 2, 3, 4)
    int time;         // seconds; 0 runs no clock
    int withOrder1, withOrder2, withOrder3;
    std::array<LevelItemUnits, kItemCount> asked;
};

// The row of a level 1-70; null for any other number.
const MarketLevelRow* marketLevelRow(int levelNo);

} // namespace qm

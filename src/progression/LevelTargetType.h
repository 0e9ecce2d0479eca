#pragma once

namespace qm {

// What ends a market level and what wins it, numbered as the level table numbers it and named
// after what the target panel shows.
struct LevelTargetType {
    enum Code : int {
        kCustomersAndTime = 1,    // serve every customer before the clock runs out
        kCoinsAndTime = 2,        // earn the target before the clock runs out; customers keep coming
        kCustomersAndCoins = 3,   // no clock: earn the target from the level's customers
        kAll = 4,                 // earn the target from the level's customers before the clock runs out
    };
    static constexpr bool hasClock(int type) { return type != kCustomersAndCoins; }
    static constexpr bool wonByCustomers(int type) { return type == kCustomersAndTime; }
};

} // namespace qm

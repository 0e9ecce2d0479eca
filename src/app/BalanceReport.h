#pragma once
#include <ostream>
#include <string>

namespace qm {

struct BalanceOptions {
    int first = 1, last = 70;
    int runs = 3;
    bool fullStock = true;  // every unlocked item stocked, or nothing in the market store
    int upgrades = 1;       // every counter and the cart at this upgrade level
    std::string assetDir;
    std::string chartFile = "balance.png";
};

// Writes the state a player reaching this level would have into dataDir/state.db: levels up to
// it open, its items' counters bought, every counter and the cart at `upgrades`, the market
// store full or empty, the tutorial behind them.
bool prepareLevelState(const std::string& dataDir, int level, const BalanceOptions& options, std::string* error);

// "FIRST-LAST" into a range of levels 1-70; false for anything else.
bool parseLevelRange(const std::string& text, int& first, int& last);

// Plays every level of the range `runs` times with the market autopilot on fresh data and
// prints one line per level (win rate, mean earnings against the target, mean customers
// served), then draws the win rates as a bar chart. 0 when every run could be played.
int runBalance(const BalanceOptions& options, std::ostream& out);

} // namespace qm

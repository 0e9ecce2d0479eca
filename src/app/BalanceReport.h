#pragma once
#include <ostream>
#include <string>

#include "app/Game.h"

namespace qm {

struct BalanceOptions {
    int first = 1, last = 70;
    int runs = 3;
    bool fullStock = true;  // every unlocked item stocked, or nothing in the market store
    int upgrades = 1;       // every counter and the cart at this upgrade level
    std::string assetDir;
    std::string chartFile = "balance.png";
    double stallSlack = 10 * 60;  // game seconds past a level's longest time before a run is cut
};

// Writes the state a player reaching this level would have into dataDir/state.db: levels up to
// it open, its items' counters bought, every counter and the cart at `upgrades`, the market
// store full or empty, the tutorial behind them.
bool prepareLevelState(const std::string& dataDir, int level, const BalanceOptions& options, std::string* error);

// The options of a run on a throwaway data folder (a balance run, a bench): the player's own
// settings.toml is never read, so the run cannot write into their cloud folder, call their ad
// server or send their mail. Its settings file lies inside that folder, where nobody puts one.
GameOptions throwawayRunOptions(const std::string& dataDir);

struct MarketLevelRow;

// The longest a level can last in game seconds: its clock, or with no clock its customers coming
// at the longest gap and each waiting out its patience in full.
double longestLevelSeconds(const MarketLevelRow& row);
// The most a perfect player earns from a level's customers: every order filled from the
// dearest units of the plan, each with the full patience bonus; a type-2 level's customers
// coming round again as often as its clock allows.
int maxLevelEarnings(const MarketLevelRow& row);

// "FIRST-LAST" into a range of levels 1-70; false for anything else.
bool parseLevelRange(const std::string& text, int& first, int& last);

// Plays every level of the range `runs` times with the market autopilot on fresh data and
// prints one line per level (win rate, mean earnings against the target and the most a level
// can pay, "unreachable" when the target is above that, mean customers served, each stalled
// run's seed), a summary line, then draws the win rates as a bar chart. A run that has not ended
// by the level's longest time plus ten minutes is cut as stalled. 0 when every run started.
int runBalance(const BalanceOptions& options, std::ostream& out);

} // namespace qm

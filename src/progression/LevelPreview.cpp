/*
 * Turns a level's table row into what the target prompt shows, finds which requested items are
 * short in stock, and places the prompt's labels. The functions keep no state.
 */
#include "progression/LevelPreview.h"

#include "progression/LevelTargetType.h"
#include "progression/MarketLevelTable.h"

namespace qm {

namespace {
constexpr int kMilk = 10;
}

std::optional<LevelPreview> levelPreview(int levelNo) {
    const MarketLevelRow* row = marketLevelRow(levelNo);
    if (!row) return std::nullopt;
    LevelPreview p;
    p.targetType = row->targetType;
    p.time = row->time;
    p.customers = row->customers;
    p.target = row->target;
    // An item number outside 1 to 15 is skipped, as it would index past the array; items not asked
    // for stay at 0.
    for (const LevelItemUnits& u : row->asked)
        if (u.item >= 1 && u.item <= 15) p.requests[size_t(u.item - 1)] = u.units;
    if (levelNo == 1) p.requests[kMilk - 1] += 1;
    if (levelNo == 20) p.target = 300;
    return p;
}

// Requests of {3, 1} for items 1 and 2 against a stock of {2} list both: 2 is below 3, and the
// missing entry counts as 0.
std::vector<int> shortageItems(const std::array<int, 15>& requests, const std::vector<int>& stock) {
    std::vector<int> out;
    for (int item = 1; item <= 15; ++item) {
        int have = size_t(item) <= stock.size() ? stock[size_t(item - 1)] : 0;
        if (have < requests[size_t(item - 1)]) out.push_back(item);
    }
    return out;
}

// Entries run customers, coins, time. Two shown labels sit at -70 and 70, three at -100, 0 and
// 100; the x of a hidden one has no meaning.
TargetLayout targetLayout(int targetType) {
    switch (targetType) {
    case LevelTargetType::kCustomersAndTime: return {{true, -70}, {false, 0}, {true, 70}};
    case LevelTargetType::kCoinsAndTime: return {{false, 0}, {true, -70}, {true, 70}};
    case LevelTargetType::kCustomersAndCoins: return {{true, -70}, {true, 70}, {false, 0}};
    default: return {{true, -100}, {true, 0}, {true, 100}};
    }
}

} // namespace qm

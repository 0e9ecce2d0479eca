#pragma once
#include <string>

#include "app/AutopilotPace.h"

namespace qm {

class Engine;
class MarketStore_Counters;
class Node;

// Passes through the counter upgrade store on the way to a level as a careful player would:
// upgrades the counters the level sells from (the cheapest first) while the coins left cover a
// reserve for the farm, then starts the level. Call step() after every tick; outside the store
// it does nothing.
class CounterStoreAutopilot {
public:
    static constexpr double kTapGap = 1.0;    // seconds between taps
    static constexpr int kCoinReserve = 200;  // coins kept for crops and factories

    explicit CounterStoreAutopilot(Engine& engine) : engine_(engine) {}
    void step();
    int taps() const { return taps_; }
    const std::string& lastAction() const { return last_; }

private:
    bool act(MarketStore_Counters& store);
    bool tap(Node* n, const char* why);
    // The counter worth upgrading now (0 for none).
    int upgradeWanted(const MarketStore_Counters& store) const;

    Engine& engine_;
    AutopilotPace pace_{kTapGap};
    int taps_ = 0;
    std::string last_;
};

} // namespace qm

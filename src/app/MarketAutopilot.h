#pragma once
#include <array>
#include <string>
#include <vector>

#include "app/AutopilotPace.h"

namespace qm {

class Engine;
class Node;
class cartHandling;
class countersDetail;

// Plays a market level as a good player would, only through the taps a player makes: serves
// the reception, brings dropped and returned baskets back, cuts grass before customers buy on
// it, queues every counter the cart holds units for, loads the cart for what the customers in the
// market and the next ones will ask, closes prompts and follows the tutorial's hints. Call
// step() after every tick; it taps at most every kTapGap seconds.
class MarketAutopilot {
public:
    static constexpr double kTapGap = 0.3;  // seconds between taps, about a quick player's pace

    explicit MarketAutopilot(Engine& engine) : engine_(engine) {}
    void step();
    void setGoesOn(bool goesOn) { goesOn_ = goesOn; }
    int taps() const { return taps_; }
    const std::string& lastAction() const { return last_; }

private:
    bool act();
    bool tap(Node* n, const char* why);
    bool leaveLevel();
    bool handlePrompts();
    bool loadCart(Node* storePanel);
    bool chooseCounter();

    // Units per item (index item - 1).
    struct Wants {
        std::vector<int> waiting;  // customers waiting at the item's empty counter
        std::vector<int> floor;    // still to be taken by the customers in the market
        std::vector<int> need;     // those and the next customers' beyond what the shelf holds
        std::vector<int> fill;     // need, or the shelf's gap for an item the level uses
    };
    static constexpr size_t kPlanAhead = 6;  // plan entries looked ahead: the next two or three customers
    Wants wants() const;
    int nextLoad(const Wants& w, const cartHandling& cart) const;
    void findCounters();
    countersDetail* counter(int n) const;
    bool usable(const countersDetail* c) const;

    Engine& engine_;
    AutopilotPace pace_{kTapGap};
    bool goesOn_ = false;
    int taps_ = 0;
    std::string last_;
    std::array<countersDetail*, 21> counters_{};  // by counter number, 1-20
};

} // namespace qm

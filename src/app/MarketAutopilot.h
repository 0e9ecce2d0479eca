#pragma once
#include <string>
#include <vector>

namespace qm {

class Engine;
class Node;
class countersDetail;

// Plays a market level as a competent player would, only through the taps a player makes:
// restocks the cart from the store, refills the counters customers wait at, serves the
// reception, brings dropped and returned baskets back, cuts grass, closes prompts and follows
// the tutorial's hints. Call step() after every tick; it taps at most every kTapGap seconds.
class MarketAutopilot {
public:
    static constexpr double kTapGap = 0.3;  // seconds between taps, about a quick player's pace

    explicit MarketAutopilot(Engine& engine) : engine_(engine) {}
    void step();
    int taps() const { return taps_; }
    const std::string& lastAction() const { return last_; }

private:
    bool act();
    bool tap(Node* n, const char* why);
    bool handlePrompts();
    bool loadCart(Node* storePanel);
    bool chooseCounter();
    std::vector<int> wantedUnits() const;  // units per item the floor needs now
    countersDetail* counter(int n) const;
    bool usable(const countersDetail* c) const;

    Engine& engine_;
    double nextAt_ = 0;
    int taps_ = 0;
    std::string last_;
};

} // namespace qm

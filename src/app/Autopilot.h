#pragma once
#include <memory>

namespace qm {

class CounterStoreAutopilot;
class Engine;
class FarmAutopilot;
class MarketAutopilot;

// The new player under `--autoplay`: the farm, counter store and market bots, each acting only
// in its own scene, so together they play from a fresh install on. A restart brings a new
// engine and with it fresh bots, which read the screen as they find it. Unless it goes on, it
// plays only the screen it is on: the farm tutorial, a level up to its end.
class Autopilot {
public:
    Autopilot();
    ~Autopilot();
    void setGoesOn(bool goesOn);
    // The game ends (a restart): the next step makes new bots.
    void forget();
    // Call after every tick of the engine's game.
    void step(Engine& engine);

private:
    Engine* engine_ = nullptr;
    bool goesOn_ = false;
    std::unique_ptr<FarmAutopilot> farm_;
    std::unique_ptr<CounterStoreAutopilot> store_;
    std::unique_ptr<MarketAutopilot> market_;
};

} // namespace qm

#pragma once
#include <vector>

#include "state/StateKeys.h"

namespace qm {

class Engine;
class countersDetail;

// The running market level's shared values: one set per level, reset by the level controller
// when the market scene opens and read by the counters, customers and the cart.
struct MarketLevelState {
    static constexpr int kItems = kItemCount;

    bool isStopEverything = false;   // the floor is frozen: walkers, counters and patience stop
    bool isCountersClickAble = true; // counters accept taps
    bool isTimeOver = false;         // the level clock reached 0
    bool isAllCustomerDone = false;  // every planned customer has left
    bool isLevelOver = false;        // the level has ended
    bool isCanGenerate = true;       // customers may still be sent
    // The tutorial's part of the level; MarketTutorialRules reads and writes it.
    bool isTutorial = false;         // the market tutorial runs in this level
    int levelCurrentEarnings = 0;
    int currentServeCustomer = 0;
    // Units still available to load onto the cart, item N at index N - 1. Copied from the saved
    // stock when the level starts and never written back.
    std::vector<int> MarketStoreItemsCount_temp = std::vector<int>(kItems, 0);
    // The one counter the tutorial lets the player tap while the others are untappable.
    countersDetail* tutorialCounter = nullptr;
    int tutorialStoreVisits = 0;     // the store room's openings in the tutorial

    // The level being played.
    static MarketLevelState& current();
    void reset();
    // The one way to stop and restart the floor: game speed, the frozen floor and counter taps
    // change together. A panel still closing over the floor resumes without taps and gives them
    // back when it is gone.
    void pause(Engine& engine);
    void resume(Engine& engine, bool counterTaps = true);
    // Adds to the running stock of item 1-15; other numbers are ignored.
    void addToRunningStock(int itemNo, int units);
};

} // namespace qm

#pragma once
#include "GameFixture.h"
#include "market/MarketComponents.h"
#include "market/MarketLevelState.h"
#include "market/PlayerHandler.h"
#include "market/countersDetail.h"
#include "market/market_GameplayHandling.h"
#include "shell/ShellComponents.h"
#include "state/StateComponents.h"

// The game's market scene, on in-memory stand-ins: the run-wide objects of the start scene
// first (state defaults, sounds), then the market level chosen by `open`.
class MarketFixture : public GameFixture {
protected:
    // A returning player past the market tutorial, with every counter and some stock.
    void returningPlayer(int stockEach = 10) {
        store.setInt("isTutorial_MarketActive", 0);
        for (int n = 1; n <= 19; ++n) store.setInt("counter" + std::to_string(n) + "_Bought", 1);
        qm::setIntArray(store, "MarketStoreItemsCount", std::vector<int>(15, stockEach));
        store.setInt("MarketStoreCurrentCount", 15 * stockEach);
    }

    void open(int level, uint64_t seed = 7) { bootInto("market_gameplayD", level, seed); }

    // Past the target prompt, into play.
    void play() { run(3.2); }

    qm::countersDetail* counter(int n) {
        qm::Node* c = eng->find("Counters/counter" + std::to_string(n));
        return c ? c->get<qm::countersDetail>() : nullptr;
    }
    qm::PlayerHandler* player() { return qm::PlayerHandler::instance; }
    qm::market_GameplayHandling* controller() { return qm::market_GameplayHandling::instance; }
    qm::MarketLevelState& level() { return qm::MarketLevelState::current(); }
};

/*
 * Plays the counter store one tap at a time, and only when the pace says a look is due. An open
 * upgrade prompt is dealt with first, then the cheapest affordable counter is opened, and when
 * none is left the level is started. The choice is worked out afresh from the store and the saved
 * coins at each look, so no plan is carried between taps.
 */
#include "app/CounterStoreAutopilot.h"

#include "app/TapInput.h"
#include "engine/Engine.h"
#include "platform/KeyValueStore.h"
#include "progression/LevelsHandling.h"
#include "progression/MarketLevelTable.h"
#include "state/StateKeys.h"
#include "store/MarketStore_Counters.h"

namespace qm {

void CounterStoreAutopilot::step() {
    Node* root = engine_.find("UI Root");
    auto* store = root ? root->get<MarketStore_Counters>() : nullptr;
    if (!store || !pace_.due(engine_.realTime())) return;
    pace_.looked(engine_.realTime(), act(*store));
}

bool CounterStoreAutopilot::tap(Node* n, const char* why) { return botTap(engine_, n, why, taps_, last_); }

int CounterStoreAutopilot::upgradeWanted(const MarketStore_Counters& store) const {
    KeyValueStore* kv = engine_.service<KeyValueStore>();
    const MarketLevelRow* row = marketLevelRow(LevelsHandling::selectedLevel);
    if (!kv || !row) return 0;
    const int coins = int(kv->getInt(keys::Total_cash));
    int best = 0, bestPrice = 0;
    for (const LevelItemUnits& asked : row->asked) {
        const int n = asked.item;
        Node* card = n >= 1 ? store.counterNode(n) : nullptr;
        if (!card || !card->activeInHierarchy()) continue;
        // The arrow shows on a counter that can take an upgrade now (none running, below the top).
        Node* arrow = card->find("CounterData/upgradeArrow");
        if (!arrow || !arrow->activeInHierarchy()) continue;
        const int price = store.priceOf(n, store.levelOf(n));
        // The reserve must survive the purchase: with 500 coins a price of 300 leaves exactly 200
        // and passes, while 301 does not. On equal prices the counter asked for earlier stays
        // chosen.
        if (price <= 0 || coins - price < kCoinReserve) continue;
        if (!best || price < bestPrice) {
            best = n;
            bestPrice = price;
        }
    }
    return best;
}

bool CounterStoreAutopilot::act(MarketStore_Counters& store) {
    Node* prompt = store.UpgradePrompt;
    if (prompt && prompt->activeInHierarchy()) {
        // Opened for an upgrade the coins still cover; otherwise it is closed again.
        if (upgradeWanted(store) == MarketStore_Counters::currentCounterClicked &&
            tap(prompt->find("prompt/UpgradeBtn"), "upgrade"))
            return true;
        return tap(prompt->find("prompt/crossBtn"), "close upgrade");
    }
    if (int n = upgradeWanted(store)) return tap(store.counterNode(n), "counter");
    return tap(engine_.find("UI Root/playGame"), "play");
}

} // namespace qm

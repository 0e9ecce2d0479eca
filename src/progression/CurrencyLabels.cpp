/*
 * Picks the one part that redraws the totals: the farm interface if its FUM pointer is set,
 * otherwise a MarketStore_Counters on "UI Root"; with neither, it only writes a debug line.
 */
#include "progression/CurrencyLabels.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/Farm_UIHandling.h"
#include "store/MarketStore_Counters.h"

namespace qm {

void refreshCurrencyLabels(Engine& engine) {
    if (Farm_UIHandling::FUM) {
        Farm_UIHandling::FUM->resetCoinGemLbl();
        return;
    }
    Node* root = engine.find("UI Root");
    if (auto* counterStore = root ? root->get<MarketStore_Counters>() : nullptr) {
        counterStore->resetCoinGem();
        return;
    }
    logDebug("currency labels: this scene shows no coin and gem totals");
}

} // namespace qm

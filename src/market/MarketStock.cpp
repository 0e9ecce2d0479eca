/*
 * Puts units back into the saved stock and the level's running stock, and finds the level data
 * whose pictures label them. Both stocks change in the same pass, item by item, so they do not
 * drift apart.
 */
#include "market/MarketStock.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "market/MarketLevelState.h"
#include "market/MarketFlash.h"
#include "market/Market_DataHandler.h"
#include "shell/SceneNodes.h"
#include "state/SavedState.h"

namespace qm {

void returnUnitsToStore(Engine& engine, const std::vector<int>& counts, Node* anim, Vec3 where) {
    Market_DataHandler* mdh = findMarketData(engine);
    std::string shown;
    // A shorter list ends the loop early, and counts of 0 or less are passed over: {2, 0, 1}
    // returns two of item 1 and one of item 3.
    for (int item = 1; item <= kItemCount && size_t(item) <= counts.size(); ++item) {
        const int n = counts[size_t(item - 1)];
        if (n <= 0) continue;
        changeSavedStock(engine, item, n);
        MarketLevelState::current().addToRunningStock(item, n);
        if (!shown.empty()) shown += " ";
        shown += "+" + std::to_string(n) + (mdh ? emojiOf(engine, mdh->requestingItemImg(item)) : std::string());
    }
    if (anim && !shown.empty()) flashNode(anim, where, shown);
}

Market_DataHandler* findMarketData(Engine& engine) {
    Node* n = engine.find("GamePlay");
    Market_DataHandler* mdh = n ? n->get<Market_DataHandler>() : nullptr;
    if (!mdh) warnOnce("the market scene has no GamePlay with its level data");
    return mdh;
}

} // namespace qm

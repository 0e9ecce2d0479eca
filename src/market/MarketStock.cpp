#include "market/MarketStock.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "market/MarketLevelState.h"
#include "market/MarketFlash.h"
#include "market/MarketNodes.h"
#include "market/Market_DataHandler.h"
#include "platform/KeyValueStore.h"
#include "state/ItemStock.h"

namespace qm {

void changeSavedStock(Engine& engine, int itemNo, int delta) {
    if (itemNo < 1 || itemNo > kItemCount || delta == 0) return;
    KeyValueStore* store = engine.service<KeyValueStore>();
    if (!store) {
        logWarn("market: no state store; the stock change of item " + std::to_string(itemNo) + " is lost");
        return;
    }
    ItemStock::marketStore.change(*store, itemNo, delta);
}

void addToKey(Engine& engine, const std::string& key, int delta) {
    if (KeyValueStore* store = engine.service<KeyValueStore>()) store->setInt(key, store->getInt(key, 0) + delta);
    else logWarn("market: no state store for " + key);
}

std::string emojiOf(const Engine& engine, const std::string& spriteId) {
    const auto* def = engine.assets().sprite(spriteId);
    if (!def || !def->is_object() || !def->contains("emoji") || !(*def)["emoji"].is_string()) return {};
    return (*def)["emoji"].get<std::string>();
}

void returnUnitsToStore(Engine& engine, const std::vector<int>& counts, Node* anim, Vec3 where) {
    Market_DataHandler* mdh = findMarketData(engine);
    std::string shown;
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

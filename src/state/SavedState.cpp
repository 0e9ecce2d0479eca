#include "state/SavedState.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/KeyValueStore.h"

namespace qm {

void addToKey(Engine& engine, const std::string& key, int delta) {
    if (KeyValueStore* store = engine.service<KeyValueStore>()) store->setInt(key, store->getInt(key, 0) + delta);
    else logWarn("no state store; " + key + " is not changed by " + std::to_string(delta));
}

void changeSavedStock(Engine& engine, int itemNo, int delta, const ItemStock& stock) {
    if (delta == 0) return;
    KeyValueStore* store = engine.service<KeyValueStore>();
    if (!store) {
        logWarn("no state store; the change of item " + std::to_string(itemNo) + " in " + stock.itemsKey + " is lost");
        return;
    }
    stock.change(*store, itemNo, delta);
}

} // namespace qm

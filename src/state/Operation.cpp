/*
 * Looks up the engine's key-value store and passes it the caller's writes as one transaction;
 * without a store the callback is never run.
 */
#include "state/Operation.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/KeyValueStore.h"

namespace qm {

bool withinOperation(Engine& engine, const std::function<void()>& writes) {
    KeyValueStore* store = engine.service<KeyValueStore>();
    if (!store) {
        logWarn("no state store: an operation's writes are lost");
        return false;
    }
    return store->transaction(writes);
}

} // namespace qm

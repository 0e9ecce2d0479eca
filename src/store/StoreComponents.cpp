/*
 * Binds the counter store's class to its string name in the registry.
 */
#include "store/StoreComponents.h"

#include "engine/ComponentRegistry.h"
#include "store/MarketStore_Counters.h"

namespace qm {

void registerStoreComponents(ComponentRegistry& registry) {
    registry.add<MarketStore_Counters>("MarketStore_Counters");
}

} // namespace qm

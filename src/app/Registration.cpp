/*
 * Hands one registry to each subsystem's registration function in turn, from state to ads. A new
 * subsystem that follows the pattern adds its include and its call here, beside the others.
 */
#include "ads/AdsComponents.h"
#include "app/Game.h"
#include "engine/ComponentRegistry.h"
#include "farm/FarmComponents.h"
#include "market/MarketComponents.h"
#include "progression/ProgressionComponents.h"
#include "shell/ShellComponents.h"
#include "state/StateComponents.h"
#include "store/StoreComponents.h"

namespace qm {

void registerGameComponents(ComponentRegistry& registry) {
    registerStateComponents(registry);
    registerShellComponents(registry);
    registerMarketComponents(registry);
    registerFarmComponents(registry);
    registerStoreComponents(registry);
    registerProgressionComponents(registry);
    registerAdsComponents(registry);
}

} // namespace qm

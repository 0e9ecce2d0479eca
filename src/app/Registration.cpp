#include "app/Game.h"
#include "engine/ComponentRegistry.h"
#include "market/MarketComponents.h"
#include "shell/ShellComponents.h"
#include "state/StateComponents.h"

namespace qm {

void registerGameComponents(ComponentRegistry& registry) {
    registerStateComponents(registry);
    registerShellComponents(registry);
    registerMarketComponents(registry);
}

} // namespace qm

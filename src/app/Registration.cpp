#include "app/Game.h"
#include "engine/ComponentRegistry.h"
#include "state/StateComponents.h"

namespace qm {

void registerGameComponents(ComponentRegistry& registry) {
    registerStateComponents(registry);
}

} // namespace qm

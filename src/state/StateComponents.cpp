/*
 * Registers AlStateKey with the component registry under that same name.
 */
#include "state/StateComponents.h"

#include "engine/ComponentRegistry.h"
#include "state/AlStateKey.h"

namespace qm {

void registerStateComponents(ComponentRegistry& registry) { registry.add<AlStateKey>("AlStateKey"); }

} // namespace qm

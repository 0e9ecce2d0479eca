#pragma once

namespace qm {
class ComponentRegistry;
// The farm's components (camera, animals, screen fitting), by the names scene files use.
void registerFarmComponents(ComponentRegistry& registry);
} // namespace qm

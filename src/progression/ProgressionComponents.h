#pragma once

namespace qm {
class ComponentRegistry;
// The level screen and the farm's play building, by the names scene files use.
void registerProgressionComponents(ComponentRegistry& registry);
} // namespace qm

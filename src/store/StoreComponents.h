#pragma once

namespace qm {
class ComponentRegistry;
// The market store's components, by the names scene files use.
void registerStoreComponents(ComponentRegistry& registry);
} // namespace qm

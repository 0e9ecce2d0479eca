#pragma once

namespace qm {
class ComponentRegistry;
// The boot, sound and settings components, by the names scene files use.
void registerShellComponents(ComponentRegistry& registry);
} // namespace qm

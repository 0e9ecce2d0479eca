/*
 * Declares the function that adds the state components to a registry.
 */
#pragma once

namespace qm {
class ComponentRegistry;
void registerStateComponents(ComponentRegistry& registry);
} // namespace qm

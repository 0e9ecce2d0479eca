#pragma once

namespace qm {
class ComponentRegistry;
// The market floor's component types, by the names the market scene uses.
void registerMarketComponents(ComponentRegistry& registry);
} // namespace qm

/*
 * Makes components from the factories registered by name; an unknown name gives null, and names
 * come back in the map's sorted order.
 */
#include "engine/ComponentRegistry.h"

#include "engine/Component.h"

namespace qm {

std::unique_ptr<Component> ComponentRegistry::create(const std::string& name) const {
    auto it = factories_.find(name);
    if (it == factories_.end()) return nullptr;
    return it->second();
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [n, f] : factories_) out.push_back(n);
    return out;
}

} // namespace qm

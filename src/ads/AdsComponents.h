/*
 * Declares the one call that registers the ad components by name.
 */
#pragma once

namespace qm {

class ComponentRegistry;

void registerAdsComponents(ComponentRegistry& registry);

} // namespace qm

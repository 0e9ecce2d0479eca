#pragma once
#include <vector>

#include "render/SceneLayout.h"

namespace qm {

// The host's own banner and interstitial, drawn over everything the game draws when the
// engine's host leaves them to the front end (HostAdsView): the banner in its strip at the top
// or bottom, the interstitial over the whole game area with its close button.
void addHostAds(const Engine& engine, std::vector<DrawItem>& out);

} // namespace qm

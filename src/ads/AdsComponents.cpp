/*
 * Binds the ad prompts, the waiting bar and the banner-avoiding button helper to their names in
 * the registry.
 */
#include "ads/AdsComponents.h"

#include "ads/AdLoading.h"
#include "ads/BannerClearance.h"
#include "ads/LoadingAd.h"
#include "engine/ComponentRegistry.h"

namespace qm {

void registerAdsComponents(ComponentRegistry& r) {
    r.add<AdLoading>("AdLoading");
    r.add<BannerClearance>("BannerClearance");
    r.add<LoadingAd>("LoadingAd");
}

} // namespace qm

#pragma once

namespace qm {

// The host's own banner and interstitial, for a front end that draws them itself (the desktop,
// where no host activity draws over the game). An engine service, so the renderer reaches it
// without knowing the platform. Sizes are in the 720x1280 reference units.
class HostAdsView {
public:
    static constexpr float kBannerHeight = 100;  // the strip a phone's banner takes
    static constexpr float kCloseX = 270, kCloseY = 520, kCloseRadius = 44;  // the interstitial's close

    virtual ~HostAdsView() = default;
    virtual bool hostBannerShown() const = 0;
    virtual bool hostBannerTop() const = 0;
    virtual bool hostInterstitialShown() const = 0;
    virtual void closeHostInterstitial() = 0;
};

} // namespace qm

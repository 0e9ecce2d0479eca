/*
 * Chooses which ad network serves banners, interstitials and rewarded videos, and moves on to the
 * next when one fails. start() sends the configuration requests, and tick() applies the replies,
 * which fill a priority list per kind and configure its networks. A full-screen request then walks
 * its list from the front: one network is asked at a time, and its adLoaded() or adFailed() report
 * shows the ad or moves the walk on. Reports count only while a walk is open and come from the
 * network being asked. Network 1 and the host's own ads are the fallbacks for empty lists.
 */
#include "ads/AdEngine.h"

#include <exception>

#include "engine/HostAdsView.h"
#include "engine/Log.h"
#include "platform/HostActivity.h"

namespace qm {

AdEngine* AdEngine::instance = nullptr;

namespace {
constexpr int kStartApp = 1;
std::string idText(int id) { return std::to_string(id); }
} // namespace

AdEngine::AdEngine(Deps deps) : deps_(std::move(deps)) {}

// The networks are held by plain pointer and are called here, so they must outlive the engine.
// instance is cleared only if it still points to this engine.
AdEngine::~AdEngine() {
    for (auto& [id, n] : networks_) n->setEvents(nullptr);
    if (instance == this) instance = nullptr;
}

void AdEngine::addNetwork(AdNetwork* n) {
    networks_[n->id()] = n;
    n->setEvents(this);
}

AdNetwork* AdEngine::network(int id) const {
    auto it = networks_.find(id);
    return it == networks_.end() ? nullptr : it->second;
}

void AdEngine::start(const AdIdentity& identity) {
    if (deps_.config) deps_.config->begin(identity);  // the test text first, then the three lists
    instance = this;
    Login();
    identity_ = identity;
    deps_.host->IntializeIntertital();
    deps_.host->hideAds(true);
}

void AdEngine::tick(float dt) {
    if (deps_.config)
        while (auto reply = deps_.config->take()) apply(*reply);
    // Login() leaves a sign-in pending when signIn() returned false; it is polled here until it
    // succeeds.
    if (loginPending_ && deps_.signedIn && deps_.signedIn()) {
        loginPending_ = false;
        isLogin_ = true;
    }
    isRewardBtn_ = true;
    // A negative checkLeft_ means that no check is running.
    if (checkLeft_ >= 0) {
        checkLeft_ -= dt;
        if (checkLeft_ <= 0) {
            // Cleared before the call, because videoCheck() may start the next network and set the
            // timer again.
            checkLeft_ = -1;
            videoCheck();
        }
    }
}

void AdEngine::apply(const AdConfigReply& reply) {
    using Ask = AdConfigReply::Ask;
    if (!reply.ok && reply.ask != Ask::TestText)
        logWarn("ads: the configuration request for the " +
                std::string(reply.ask == Ask::Banner ? "banner" : reply.ask == Ask::Interstitial ? "interstitial" : "rewarded video") +
                " networks failed; its list stays empty");
    switch (reply.ask) {
    case Ask::TestText:
        // An empty nativeBlankText never matches, so an empty answer cannot blank the host's
        // banner.
        nativeAdBlank_ = reply.ok && !deps_.nativeBlankText.empty() && reply.text == deps_.nativeBlankText;
        return;
    case Ask::Banner:
        bannerPriority_ = reply.ok ? parseNetworkList(reply.text, AdKind::Banner) : std::vector<int>{};
        setUp(AdKind::Banner);
        return;
    case Ask::Interstitial: {
        InterstitialAnswer a = reply.ok ? parseInterstitialAnswer(reply.text) : InterstitialAnswer{};
        // Without a type in the answer, the earlier type stays in force.
        if (a.type) fulladType_ = *a.type;
        fulladPriority_ = a.networks;
        setUp(AdKind::Interstitial);
        return;
    }
    case Ask::Rewarded:
        videoadPriority_ = reply.ok ? parseNetworkList(reply.text, AdKind::Rewarded) : std::vector<int>{};
        setUp(AdKind::Rewarded);
        return;
    }
}

// An unknown id is not marked, so a network added later under it can still be configured.
void AdEngine::configureOnce(int id) {
    AdNetwork* n = network(id);
    if (!n || configured_[id]) return;
    configured_[id] = true;
    n->configure();
}

// Filters the fresh list and picks the current network from it. With index 0, banner answer
// "1#4#5" becomes {4, 5} and selects 4. If the filter leaves nothing, the current id stays as it
// was.
void AdEngine::setUp(AdKind kind) {
    if (kind == AdKind::Banner) {
        if (bannerPriority_.empty()) {
            bannerId_ = kHostNetwork;
        } else {
            bannerPriority_ = allowedNetworks(bannerPriority_, kind);
            if (bannerPriorityIndex_ < bannerPriority_.size()) bannerId_ = bannerPriority_[bannerPriorityIndex_];
            configureOnce(bannerId_);
        }
        if (isBanner_) UnHideAds_2(bannerTop_);  // a banner asked for before the answer
        return;
    }
    bool inter = kind == AdKind::Interstitial;
    std::vector<int>& list = inter ? fulladPriority_ : videoadPriority_;
    size_t index = inter ? fullAdPriorityIndex_ : videoAdPriorityIndex_;
    int& current = inter ? fullAdId_ : rewardAdId_;
    if (list.empty()) {
        current = inter ? kHostNetwork : kStartApp;
        return;
    }
    list = allowedNetworks(list, kind);
    // A walk can reach any entry, so all are configured here; for banners only the chosen one is.
    for (int id : list) configureOnce(id);
    if (index < list.size()) current = list[index];
}

// Remembers the wish and its position, so setUp(), showBanner() and networkReady() can repeat the
// call when things change. Other networks' banners are hidden before the chosen one is shown.
void AdEngine::UnHideAds_2(bool top) {
    isBanner_ = true;
    bannerTop_ = top;
    // An empty list (no answer yet, or a failed one) falls back on the host's banner.
    int id = bannerPriority_.empty() ? kHostNetwork : bannerId_;
    for (auto& [nid, n] : networks_)
        if (nid != id) n->hideBanners();
    if (id != kHostNetwork) deps_.host->hideAds(true);
    if (id == kHostNetwork) {
        if (nativeAdBlank_) return;
        deps_.host->setAdLayout(top ? 1 : 0, 0);
        deps_.host->hideAds(false);
    } else if (AdNetwork* n = network(id)) {
        if (n->ready()) n->showBanner(top);
        // else networkReady() shows it, if it is still wanted
    }
}

// Height covered at the bottom of the screen, 0 for a top banner. The host's banner counts as soon
// as it is wanted and not blanked, a network's only once it reports itself shown.
float AdEngine::bottomBannerCover() const {
    if (!isBanner_ || bannerTop_) return 0;
    int id = bannerPriority_.empty() ? kHostNetwork : bannerId_;
    if (id == kHostNetwork) return nativeAdBlank_ ? 0 : HostAdsView::kBannerHeight;
    AdNetwork* n = network(id);
    return n && n->bannerShown() ? HostAdsView::kBannerHeight : 0;
}

void AdEngine::showBanner() {
    if (isBanner_) UnHideAds_2(bannerTop_);
}

void AdEngine::HideAds() {
    // With the wish cleared, a late configuration answer or networkReady() does not bring the
    // banner back.
    isBanner_ = false;
    for (auto& [id, n] : networks_) n->hideBanners();
    deps_.host->hideAds(true);
}

void AdEngine::networkReady(int id) {
    logInfo("ads: network " + idText(id) + " is ready");
    if (isBanner_ && id == bannerId_ && !bannerPriority_.empty()) UnHideAds_2(bannerTop_);
}

void AdEngine::Login() {
    isLogin_ = false;
    loginPending_ = false;
    if (!deps_.signIn) return;
    try {
        isLogin_ = deps_.signIn();
        // Set only after signIn() returns, so a sign-in that throws is not polled by tick().
        loginPending_ = !isLogin_;
    } catch (const std::exception& e) {
        logInfo(std::string("ads: sign-in failed: ") + e.what());
    }
}

// ---- interstitials

void AdEngine::fullAd() {
    events_.raise(AdEvent::InterLoadingAd);
    if (fulladType_ == 2) {
        if (fulladPriority_.empty()) {
            showStartAppVideoIfLoaded();
            return;
        }
        // A video standing in for an interstitial must not pay: rewardEarned() ignores reports
        // while this is false.
        rewardedAd_ = false;
        if (!isOnline()) return;
        // Only two or more video networks start a walk; otherwise network 1 is asked for an
        // interstitial and its video is shown if already loaded.
        if (videoadPriority_.size() > 1) {
            videoAdPriorityIndex_ = 0;
            rewardAdId_ = videoadPriority_[0];
            walk_ = Walk::VideoAsInterstitial;
            events_.raise(AdEvent::LoadingAd);
            requestVideoAt();
        } else {
            if (AdNetwork* s = network(kStartApp)) s->request(AdKind::Interstitial);
            showStartAppVideoIfLoaded();
        }
        return;
    }
    if (fulladType_ != 1) {
        logInfo("ads: interstitial type " + idText(fulladType_) + " shows nothing");
        return;
    }
    if (fulladPriority_.empty()) {
        showStartAppInterstitialIfLoaded();
        return;
    }
    rewardedAd_ = false;
    fullAdPriorityIndex_ = 0;
    fullAdId_ = fulladPriority_[0];
    // Set before the request, since adLoaded() and adFailed() ignore interstitial reports outside
    // a walk.
    interWalking_ = true;
    requestInterstitialAt();
}

void AdEngine::requestInterstitialAt() {
    // The host ends the walk: its result is not awaited and later entries are not tried. The flag
    // passed to it flips with each such load.
    if (fullAdId_ == kHostNetwork) {
        interWalking_ = false;
        deps_.host->loadInterstital(isAlternateAds_);
        isAlternateAds_ = !isAlternateAds_;
        return;
    }
    AdNetwork* n = network(fullAdId_);
    if (!n) {
        logWarn("ads: no network " + idText(fullAdId_) + " for interstitials; trying the next");
        interstitialFailed();
        return;
    }
    n->request(AdKind::Interstitial);
}

// With {1, 4, 6}, a failure of 1 asks 4, then 6. The index only grows, so the calls between this
// and requestInterstitialAt() end with the list.
void AdEngine::interstitialFailed() {
    if (fullAdPriorityIndex_ + 1 < fulladPriority_.size()) {
        fullAdId_ = fulladPriority_[++fullAdPriorityIndex_];
        requestInterstitialAt();
        return;
    }
    interWalking_ = false;
    // Also raised when an ad did load: it tells listeners that the search is over, not that there
    // is an ad.
    events_.raise(AdEvent::InterAdLoaded);
}

void AdEngine::showStartAppInterstitialIfLoaded() {
    AdNetwork* s = network(kStartApp);
    if (s && s->loaded(AdKind::Interstitial)) s->show(AdKind::Interstitial);
}

void AdEngine::showStartAppVideoIfLoaded() {
    AdNetwork* s = network(kStartApp);
    if (s && s->loaded(AdKind::Rewarded)) s->show(AdKind::Rewarded);
}

// ---- rewarded videos

void AdEngine::requestRewardedVideo(int rewardKind) {
    rewardKind_ = rewardKind;
    videoAd();
}

void AdEngine::videoAd() {
    if (!isOnline()) {
        events_.raise(AdEvent::SorryPrompt);
        return;
    }
    if (videoadPriority_.empty()) {
        if (AdNetwork* s = network(kStartApp)) s->request(AdKind::Interstitial);
        rewardedAd_ = true;
        showStartAppVideoIfLoaded();
        return;
    }
    rewardedAd_ = true;
    videoAdPriorityIndex_ = 0;
    rewardAdId_ = videoadPriority_[0];
    walk_ = Walk::Video;
    // A plain video walk has no timer and moves only on reports; this drops one left by a
    // video-as-interstitial walk.
    checkLeft_ = -1;
    events_.raise(AdEvent::LoadingAd);
    requestVideoAt();
}

void AdEngine::requestVideoAt() {
    videoShown_ = false;
    // Each network gets the full waiting time anew.
    if (walk_ == Walk::VideoAsInterstitial) checkLeft_ = kVideoCheckSeconds;
    AdNetwork* n = network(rewardAdId_);
    if (!n) {
        logWarn("ads: no network " + idText(rewardAdId_) + " for rewarded videos; trying the next");
        videoFailed();
        return;
    }
    n->request(AdKind::Rewarded);
}

// Both walk kinds end here when the last network reports failure, and the player then gets the
// sorry prompt; running out in videoCheck() raises only AdLoaded.
void AdEngine::videoFailed() {
    if (videoAdPriorityIndex_ + 1 < videoadPriority_.size()) {
        rewardAdId_ = videoadPriority_[++videoAdPriorityIndex_];
        requestVideoAt();
        return;
    }
    walk_ = Walk::None;
    checkLeft_ = -1;
    events_.raise(AdEvent::AdLoaded);
    events_.raise(AdEvent::SorryPrompt);
}

// Runs when a network's waiting time is up. A loaded video not yet shown is shown and ends the
// walk; otherwise the next network is asked. Three silent networks thus take about three times
// kVideoCheckSeconds.
void AdEngine::videoCheck() {
    if (walk_ != Walk::VideoAsInterstitial) return;
    AdNetwork* n = network(rewardAdId_);
    if (n && n->loaded(AdKind::Rewarded) && !videoShown_) {
        walk_ = Walk::None;
        events_.raise(AdEvent::AdLoaded);
        n->show(AdKind::Rewarded);
        return;
    }
    if (videoAdPriorityIndex_ + 1 < videoadPriority_.size()) {
        rewardAdId_ = videoadPriority_[++videoAdPriorityIndex_];
        requestVideoAt();
        return;
    }
    walk_ = Walk::None;
    events_.raise(AdEvent::AdLoaded);
}

// ---- the networks' reports

void AdEngine::adLoaded(int id, AdKind kind) {
    AdNetwork* n = network(id);
    if (!n) return;
    if (kind == AdKind::Interstitial) {
        if (!interWalking_ || id != fullAdId_) return;  // a late or unasked answer changes nothing
        // Closed before the event and the show, so a repeated report cannot show a second ad.
        interWalking_ = false;
        events_.raise(AdEvent::InterAdLoaded);
        n->show(kind);
        return;
    }
    if (kind != AdKind::Rewarded || walk_ == Walk::None || id != rewardAdId_) return;
    events_.raise(AdEvent::AdLoaded);
    // Video as interstitial: the timed check goes on walking after a show.
    if (walk_ == Walk::Video) walk_ = Walk::None;
    // If show() returns false, videoCheck() may still try this network again when its time is up.
    videoShown_ = n->show(kind);
}

void AdEngine::adFailed(int id, AdKind kind) {
    logInfo(std::string("ads: network ") + idText(id) + " has no " + adKindName(kind));
    if (kind == AdKind::Interstitial && interWalking_ && id == fullAdId_) interstitialFailed();
    else if (kind == AdKind::Rewarded && walk_ != Walk::None && id == rewardAdId_) videoFailed();
}

void AdEngine::rewardEarned(int id) {
    if (!rewardedAd_) return;
    // One video request earns at most one reward; a repeated report stops at the check above.
    rewardedAd_ = false;
    startappReward_ = true;
    logInfo("ads: network " + idText(id) + " earned a reward of kind " + std::to_string(rewardKind_));
}

// Reading clears the flag, so a reward is handed over once; several earned between two calls count
// as one.
bool AdEngine::takeReward() {
    bool had = startappReward_;
    startappReward_ = false;
    return had;
}

} // namespace qm

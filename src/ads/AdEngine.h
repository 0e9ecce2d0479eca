#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ads/AdConfigSource.h"
#include "ads/AdEvents.h"
#include "ads/AdNetwork.h"
#include "state/GameOutbound.h"

namespace qm {

class HostActivity;

// The one object through which the game shows banners, interstitials and rewarded videos. At
// start it asks the configuration which networks to try for each kind, keeps those the kind
// allows, and walks each list: a network that fails hands over to the next. Network 5 is the
// host's own banner and interstitial. Everything runs on the game loop; tick() brings in the
// configuration's answers and the timed checks.
class AdEngine : public AdsOutbound, public AdNetworkEvents {
public:
    static constexpr int kHostNetwork = 5;
    static constexpr float kVideoCheckSeconds = 5.0f;  // video as interstitial: the next network after this

    struct Deps {
        HostActivity* host = nullptr;                 // required
        AdConfigSource* config = nullptr;             // null: no answers, every list empty
        std::function<bool()> online;                 // null: always online
        // The platform's game service: asks the player to sign in, true when signed in.
        std::function<bool()> signIn;
        // Whether the player is signed in now, for a sign-in that answers later; null: the
        // answer of signIn is the last word.
        std::function<bool()> signedIn;
        std::string nativeBlankText;                  // the test text that keeps the host banner off
    };

    explicit AdEngine(Deps deps);
    ~AdEngine() override;
    AdEngine(const AdEngine&) = delete;
    AdEngine& operator=(const AdEngine&) = delete;

    static AdEngine* instance;  // the live engine, set when it is made

    // Borrowed: the network outlives the engine or is removed first.
    void addNetwork(AdNetwork* network);
    // The creation steps (test text, instance, sign-in, identity, the host's interstitial) and
    // the start (the three requests, the host banner hidden).
    void start(const AdIdentity& identity);
    void tick(float dt);

    void videoAd();
    void fullAd();
    void UnHideAds() { UnHideAds_2(false); }
    void UnHideAds_2(bool top);
    void showBanner();
    void HideAds();
    void Login();

    AdEvents& events() { return events_; }

    // AdsOutbound: the game's calls.
    void requestInterstitial() override { fullAd(); }
    // Only while something pays the rewards, so no button offers a video that gives nothing.
    bool rewardedVideoAvailable() const override { return isRewardBtn_ && rewardsPaid_; }
    // The reward handler says it is there (and, when it goes, that it is not).
    void setRewardsPaid(bool paid) { rewardsPaid_ = paid; }
    void requestRewardedVideo(int rewardKind) override;
    void hideBanners() override { HideAds(); }
    void showBanners() override { UnHideAds(); }
    float bottomBannerCover() const override;

    // AdNetworkEvents: the networks' reports.
    void adLoaded(int network, AdKind kind) override;
    void adFailed(int network, AdKind kind) override;
    void rewardEarned(int network) override;
    void networkReady(int network) override;

    // State, as the reward handler and tests read it.
    const std::vector<int>& bannerPriority() const { return bannerPriority_; }
    const std::vector<int>& fulladPriority() const { return fulladPriority_; }
    const std::vector<int>& videoadPriority() const { return videoadPriority_; }
    int bannerId() const { return bannerId_; }
    int fullAdId() const { return fullAdId_; }
    int rewardAdId() const { return rewardAdId_; }
    int fulladType() const { return fulladType_; }
    bool isBanner() const { return isBanner_; }
    bool rewardedAd() const { return rewardedAd_; }
    bool nativeAdBlank() const { return nativeAdBlank_; }
    bool isLogin() const { return isLogin_; }
    bool online() const { return isOnline(); }
    bool isRewardBtn() const { return isRewardBtn_; }
    int rewardKind() const { return rewardKind_; }
    const AdIdentity& identity() const { return identity_; }
    // A reward earned and not yet paid; the reward handler takes it.
    bool startappReward() const { return startappReward_; }
    bool takeReward();

private:
    enum class Walk { None, Interstitial, Video, VideoAsInterstitial };

    AdNetwork* network(int id) const;
    void apply(const AdConfigReply& reply);
    void setUp(AdKind kind);
    void configureOnce(int id);
    void requestInterstitialAt();
    void requestVideoAt();
    void interstitialFailed();
    void videoFailed();
    void videoCheck();
    bool isOnline() const { return !deps_.online || deps_.online(); }
    void showStartAppInterstitialIfLoaded();
    void showStartAppVideoIfLoaded();

    Deps deps_;
    AdEvents events_;
    std::map<int, AdNetwork*> networks_;
    std::map<int, bool> configured_;
    AdIdentity identity_;

    std::vector<int> bannerPriority_, fulladPriority_, videoadPriority_;
    size_t bannerPriorityIndex_ = 0, fullAdPriorityIndex_ = 0, videoAdPriorityIndex_ = 0;
    int bannerId_ = 3, fullAdId_ = 1, rewardAdId_ = 1, fulladType_ = 1;
    bool isBanner_ = false, bannerTop_ = false, rewardedAd_ = false, nativeAdBlank_ = false;
    bool loginPending_ = false;  // a sign-in asked for whose answer has not come
    bool isAlternateAds_ = false, isLogin_ = false, isRewardBtn_ = false, startappReward_ = false;
    int rewardKind_ = -1;
    bool rewardsPaid_ = false;  // a reward handler takes the rewards
    Walk walk_ = Walk::None;
    bool interWalking_ = false;
    bool videoShown_ = false;  // the current network's video of the timed walk has shown
    float checkLeft_ = -1;     // seconds to the video-as-interstitial check; < 0 none
};

} // namespace qm

#pragma once

namespace qm {

// What a market level asks of parts of the game that are not built yet: game services, the ad
// engine, the save component and the rating prompt. Until the owner of each installs the real
// one, every call is a logged no-op, and no rewarded video is ever on offer.
class MarketOutbound {
public:
    static constexpr int kRewardGameOver = 4;  // the won level's "double the coins" video

    virtual ~MarketOutbound() = default;

    virtual void reportLeaderboardScore(int score);  // the new "leaderBoardScore"
    virtual void requestInterstitial();              // a full-screen advert after a win
    virtual void requestCloudSave();                 // the save component commits on its next frame
    virtual void openRatingPrompt();                 // the market's rating prompt (enableRateUs)
    virtual bool rewardedVideoAvailable() const;     // the watch-video buttons may show
    virtual void requestRewardedVideo(int rewardKind);
    virtual void hideBanners();
    virtual void showBanners();

    // The installed implementation, or the stand-in.
    static MarketOutbound& get();
    // Null restores the stand-in. The caller keeps ownership.
    static void install(MarketOutbound* impl);
};

} // namespace qm

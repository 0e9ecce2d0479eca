#pragma once
#include <string>

namespace qm {

class Engine;

// The one door for calls out of the game: to the advert layer, the cloud save, the platform's
// game services (leaderboard, achievements), the rating prompt, and to parts of the game that
// are built later (the daily bonus, the farm tutorial). Each owner installs its part; until
// then the part is a logged stand-in that does nothing and offers no rewarded video.
// A part is borrowed: its owner keeps it alive while installed and installs null when it goes.

class AdsOutbound {
public:
    static constexpr int kRewardHomeCoins = 0;    // the farm's watch-video button
    static constexpr int kRewardInappGems = 1;    // the currency shop's gem page
    static constexpr int kRewardInappCoins = 2;   // the currency shop's coin page
    static constexpr int kRewardExitCoins = 3;    // the exit prompt's watch-video button
    static constexpr int kRewardGameOver = 4;     // the won market level's "double the coins" video
    static constexpr int kRewardDailyBonus = 5;   // the doubled daily bonus
    static constexpr int kRewardOther = 6;        // a reward no button asked for
    virtual ~AdsOutbound() = default;
    virtual void requestInterstitial();           // a full-screen advert (after a won level)
    virtual bool rewardedVideoAvailable() const;  // the watch-video buttons may show
    virtual void requestRewardedVideo(int rewardKind);
    virtual void hideBanners();
    virtual void showBanners();
    // How much of the screen's bottom (reference units) a banner covers now, so the bottom row
    // of buttons can stand above it.
    virtual float bottomBannerCover() const;
};

class CloudSaveOutbound {
public:
    virtual ~CloudSaveOutbound() = default;
    virtual void requestCloudSave();  // the save component commits on its next frame
};

class GameServicesOutbound {
public:
    virtual ~GameServicesOutbound() = default;
    virtual void reportLeaderboardScore(int score);  // the new "leaderBoardScore"
    virtual void showLeaderboard();
    // Reports the achievement counters not yet reported (after a crop starts, a factory
    // upgrade, a farm customer served, a daily reward, a ship order sent).
    virtual void reportPendingAchievements();
    virtual void openAchievements();
};

class RatingOutbound {
public:
    virtual ~RatingOutbound() = default;
    virtual void openRatingPrompt();  // the rating prompt (the farm's rate button, the market's enableRateUs)
    // A farm customer was served: it counts towards the automatic prompt, which opens when due.
    virtual void checkForRateUs();
};

class DailyBonusOutbound {
public:
    virtual ~DailyBonusOutbound() = default;
    virtual void checkDailyBonus();  // the farm starts: offer today's reward when due
};

class FarmTutorialOutbound {
public:
    virtual ~FarmTutorialOutbound() = default;
    // A farm feature did what the current step asks (advance) or asks for the step again.
    virtual void resetTutorial(bool colliderActive, bool advance);
    // The player did what step `step` asks: the tutorial moves on only from that step, so a
    // repeated or replayed action moves nothing. True when it moved on.
    virtual bool stepDone(int step, bool colliderActive);
    // The farm camera glides to the tutorial's target: the arrow hides on the way and is put
    // at the target on arrival.
    virtual void hideArrow();
    virtual void resetArrow();
    virtual void showCallout(const std::string& text);  // the tutorial's speech bubble
};

// The currency shop, which a coin shortage opens (the farm's and the counter store's).
class FarmPartsOutbound {
public:
    virtual ~FarmPartsOutbound() = default;
    virtual void openCurrencyShop(bool coinPage);           // the coin page, else the gem page
    // A button of a farm prompt whose behaviour is not built yet (the cloud save's), by its
    // operation's name.
    virtual void promptButton(const std::string& op);
};

class GameOutbound {
public:
    AdsOutbound& ads() const { return *ads_; }
    CloudSaveOutbound& cloudSave() const { return *cloudSave_; }
    GameServicesOutbound& gameServices() const { return *gameServices_; }
    RatingOutbound& rating() const { return *rating_; }
    DailyBonusOutbound& dailyBonus() const { return *dailyBonus_; }
    FarmTutorialOutbound& farmTutorial() const { return *farmTutorial_; }
    FarmPartsOutbound& farmParts() const { return *farmParts_; }

    // Null puts the stand-in back.
    void install(AdsOutbound* p) { ads_ = p ? p : &standInAds_; }
    void install(CloudSaveOutbound* p) { cloudSave_ = p ? p : &standInCloudSave_; }
    void install(GameServicesOutbound* p) { gameServices_ = p ? p : &standInGameServices_; }
    void install(RatingOutbound* p) { rating_ = p ? p : &standInRating_; }
    void install(DailyBonusOutbound* p) { dailyBonus_ = p ? p : &standInDailyBonus_; }
    void install(FarmTutorialOutbound* p) { farmTutorial_ = p ? p : &standInFarmTutorial_; }
    void install(FarmPartsOutbound* p) { farmParts_ = p ? p : &standInFarmParts_; }

    // True while nothing is installed for that part. A part a scene object provides (the rating
    // prompt, the daily reward) installs itself only then: one installed from outside comes first.
    bool standingIn(const AdsOutbound& p) const { return &p == &standInAds_; }
    bool standingIn(const RatingOutbound& p) const { return &p == &standInRating_; }
    bool standingIn(const DailyBonusOutbound& p) const { return &p == &standInDailyBonus_; }
    bool standingIn(const CloudSaveOutbound& p) const { return &p == &standInCloudSave_; }
    bool standingIn(const GameServicesOutbound& p) const { return &p == &standInGameServices_; }
    bool standingIn(const FarmPartsOutbound& p) const { return &p == &standInFarmParts_; }

    GameOutbound() = default;
    GameOutbound(const GameOutbound&) = delete;
    GameOutbound& operator=(const GameOutbound&) = delete;

private:
    AdsOutbound standInAds_;
    CloudSaveOutbound standInCloudSave_;
    GameServicesOutbound standInGameServices_;
    RatingOutbound standInRating_;
    DailyBonusOutbound standInDailyBonus_;
    FarmTutorialOutbound standInFarmTutorial_;
    FarmPartsOutbound standInFarmParts_;
    AdsOutbound* ads_ = &standInAds_;
    CloudSaveOutbound* cloudSave_ = &standInCloudSave_;
    GameServicesOutbound* gameServices_ = &standInGameServices_;
    RatingOutbound* rating_ = &standInRating_;
    DailyBonusOutbound* dailyBonus_ = &standInDailyBonus_;
    FarmTutorialOutbound* farmTutorial_ = &standInFarmTutorial_;
    FarmPartsOutbound* farmParts_ = &standInFarmParts_;
};

// The engine's door (its GameOutbound service). An engine without one (a bare test engine) gets
// a door of stand-ins, with a warning once.
GameOutbound& outbound(const Engine& engine);

} // namespace qm

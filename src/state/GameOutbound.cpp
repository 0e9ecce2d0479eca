/*
 * Supplies the default behaviour of the outbound parts: most requests leave a log line, queries
 * answer that nothing is available, and no game state changes. outbound() finds the engine's door,
 * whose accessors hand out either an installed part or one of these defaults. Callers can
 * therefore call straight through without a null check.
 */
#include "state/GameOutbound.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace qm {

namespace {
// Logs and returns, so the caller gets no sign that its request went unanswered.
void notYet(const std::string& what) { logInfo("outbound: " + what + " (nothing answers it yet)"); }
} // namespace

void AdsOutbound::requestInterstitial() { notYet("interstitial requested"); }
bool AdsOutbound::rewardedVideoAvailable() const { return false; }
void AdsOutbound::requestRewardedVideo(int rewardKind) {
    notYet("rewarded video of kind " + std::to_string(rewardKind) + " requested");
}
// Asked on every prompt and scene change: not worth a line each.
void AdsOutbound::hideBanners() {}
void AdsOutbound::showBanners() {}
// Zero units covered, so a button row raised by this amount stays where it is.
float AdsOutbound::bottomBannerCover() const { return 0; }

void CloudSaveOutbound::requestCloudSave() { notYet("cloud save requested"); }

void GameServicesOutbound::reportLeaderboardScore(int score) { notYet("leaderboard score " + std::to_string(score)); }
void GameServicesOutbound::showLeaderboard() { notYet("leaderboard shown"); }
void GameServicesOutbound::reportPendingAchievements() { notYet("achievement counts reported"); }
void GameServicesOutbound::openAchievements() { notYet("achievements opened"); }

void RatingOutbound::openRatingPrompt() { notYet("rating prompt requested"); }
void RatingOutbound::checkForRateUs() { notYet("served farm customer counted for the rating prompt"); }

void DailyBonusOutbound::checkDailyBonus() { notYet("daily bonus check"); }

// Both flags only choose the wording, and no step is stored: (true, false) logs "farm tutorial
// step shown again".
void FarmTutorialOutbound::resetTutorial(bool colliderActive, bool advance) {
    notYet(std::string("farm tutorial step ") + (advance ? "done" : "shown again") +
           (colliderActive ? "" : " (colliders off)"));
}

// A tutorial that keeps no steps of its own takes every report as the one it waits for.
bool FarmTutorialOutbound::stepDone(int, bool colliderActive) {
    // The call is virtual, so a part that overrides only resetTutorial() still receives each step
    // reported here, as an advance.
    resetTutorial(colliderActive, true);
    return true;
}

void FarmTutorialOutbound::hideArrow() {}  // asked at every glide: not worth a line
void FarmTutorialOutbound::resetArrow() { notYet("farm tutorial arrow placed at the camera's target"); }

void FarmPartsOutbound::promptButton(const std::string& op) { notYet("farm prompt button " + op); }
void FarmPartsOutbound::openCurrencyShop(bool coinPage) {
    notYet(std::string("currency shop opened on its ") + (coinPage ? "coin" : "gem") + " page");
}

void FarmTutorialOutbound::showCallout(const std::string& text) { notYet("farm tutorial says \"" + text + "\""); }

GameOutbound& outbound(const Engine& engine) {
    if (GameOutbound* door = engine.service<GameOutbound>()) return *door;
    warnOnce("outbound: this engine has no outbound door; every call goes to a stand-in");
    // Static, so the returned reference outlives the call; all engines without a door share this
    // one object, and a part installed on it serves each of them.
    static GameOutbound standIn;
    return standIn;
}

} // namespace qm

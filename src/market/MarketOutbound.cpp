/*
 * Answers a level's requests to outside services with harmless defaults until an implementation is
 * installed. Callers go through get(), which picks the target on each call, so an install takes
 * effect from the next get().
 */
#include "market/MarketOutbound.h"

#include <string>

#include "engine/Log.h"

namespace qm {

namespace {
MarketOutbound* installed = nullptr;
void notYet(const std::string& what) { logInfo("market: " + what + " (nothing answers it yet)"); }
} // namespace

void MarketOutbound::reportLeaderboardScore(int score) { notYet("leaderboard score " + std::to_string(score)); }
void MarketOutbound::requestInterstitial() { notYet("interstitial requested"); }
void MarketOutbound::requestCloudSave() { notYet("cloud save requested"); }
void MarketOutbound::openRatingPrompt() { notYet("rating prompt requested"); }
bool MarketOutbound::rewardedVideoAvailable() const { return false; }
void MarketOutbound::requestRewardedVideo(int rewardKind) {
    notYet("rewarded video of kind " + std::to_string(rewardKind) + " requested");
}
void MarketOutbound::hideBanners() {}
void MarketOutbound::showBanners() {}

MarketOutbound& MarketOutbound::get() {
    static MarketOutbound standIn;
    return installed ? *installed : standIn;
}

// The pointer is kept as given, so the object has to stay alive until another one, or null, is
// installed.
void MarketOutbound::install(MarketOutbound* impl) { installed = impl; }

} // namespace qm

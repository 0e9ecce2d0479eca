/*
 * Sends the saved achievement counts and the leaderboard score to the game services. For
 * achievements, the tiers and counters are read from the store, reportsDue() chooses, and send()
 * checks the connection before handing over the steps and lowering the counter. inFlight_ ties
 * these stages together: it is set when a check starts and cleared by its answer.
 */
#include "progression/AchievementReporter.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/GameServices.h"
#include "platform/KeyValueStore.h"
#include "progression/Achievements.h"
#include "progression/LeaderboardScreen.h"
#include "state/StateKeys.h"

namespace qm {

using namespace achievements;

GameServices* AchievementReporter::services() const {
    GameServices* s = engine_.service<GameServices>();
    if (!s) warnOnce("game services: this run has none; achievements and scores are not reported");
    return s;
}

bool AchievementReporter::reportOnItsWay(int family) const {
    return family >= 1 && family <= kFamilies && inFlight_[size_t(family - 1)];
}

void AchievementReporter::reportPendingAchievements() {
    KeyValueStore* store = engine_.service<KeyValueStore>();
    if (!store || !services()) return;
    std::array<int, kFamilies> roundnos{}, counts{};
    for (int k = 1; k <= kFamilies; ++k) {
        roundnos[size_t(k - 1)] = store->getInt(keys::achievementRoundno(k), 1);
        counts[size_t(k - 1)] = store->getInt(families()[size_t(k - 1)].counterKey);
    }
    // reportsDue() returns a finished list, so send() may change inFlight_ while this loop runs.
    for (const Report& r : reportsDue(roundnos, counts, inFlight_)) send(r);
}

void AchievementReporter::send(const Report& report) {
    // The pointer is used unchecked: the caller must have found the services first, as
    // reportPendingAchievements() does.
    GameServices* gs = services();
    if (!gs->isSignedIn()) return;  // the count waits for the sign-in
    // Set before the check starts, so even an answer given within the call clears it afterwards
    // and the family cannot stay marked.
    inFlight_[size_t(report.family - 1)] = true;
    std::weak_ptr<int> alive = alive_;
    gs->checkConnection([this, alive, report](bool reachable) {
        if (alive.expired()) return;
        // Cleared ahead of the early returns, so a failed check or a refused report leaves the
        // family free for another try.
        inFlight_[size_t(report.family - 1)] = false;
        reachable_ = reachable;
        GameServices* gs = services();
        KeyValueStore* store = engine_.service<KeyValueStore>();
        if (!reachable || !gs || !store) return;
        if (!gs->incrementAchievement(report.id, report.steps)) {
            logInfo("achievements: " + report.id + " did not take " + std::to_string(report.steps) +
                    " steps; they are reported again later");
            return;
        }
        const char* key = families()[size_t(report.family - 1)].counterKey;
        // Reads the counter afresh: if 5 were sent and 2 more counted during the check, 7 - 5
        // leaves 2.
        store->setInt(key, countAfterReport(store->getInt(key), report.steps));
        if (store->writesFailing())
            logError(std::string("achievements: ") + key + " could not be lowered after its report");
    });
}

void AchievementReporter::reportLeaderboardScore(int score) {
    GameServices* gs = services();
    if (!gs) return;
    // Signed out, this call only starts the sign-in; it does not keep the score for later.
    if (!gs->isSignedIn()) {
        gs->signIn();
        return;
    }
    gs->submitScore(gs->leaderboard(), score);
}

void AchievementReporter::showLeaderboard() {
    GameServices* gs = services();
    if (!gs) return;
    if (!gs->isSignedIn()) {
        gs->signIn();
        return;
    }
    // The in-game leaderboard is the fallback for when the services show no screen of their own.
    if (gs->showOwnScreen(GameServices::Screen::Leaderboard)) return;
    if (LeaderboardScreen::instance) LeaderboardScreen::instance->open();
    else logInfo("leaderboard: no in-game screen in this scene");
}

void AchievementReporter::openAchievements() {
    if (Achievements::achievement) Achievements::achievement->achievement_fn_new(nullptr);
    else logInfo("achievements: no achievement prompt in this scene");
}

} // namespace qm

#pragma once
#include <array>
#include <memory>

#include "progression/AchievementFamilies.h"
#include "state/GameOutbound.h"

namespace qm {

class Engine;
class GameServices;

// The game services' part of the outbound door, for the whole run: reports the counted
// achievement events and the leaderboard score, and opens the in-game screens.
// A family has at most one report on its way; when it is taken, exactly the steps sent leave the
// counter, so events counted meanwhile are reported next time. Not signed in, or no connection:
// the counts stay.
class AchievementReporter : public GameServicesOutbound {
public:
    explicit AchievementReporter(Engine& engine) : engine_(engine) {}

    void reportLeaderboardScore(int score) override;
    void showLeaderboard() override;
    void reportPendingAchievements() override;
    void openAchievements() override;

    bool reportOnItsWay(int family) const;
    // The last connectivity check's answer (false before the first).
    bool lastCheckReachable() const { return reachable_; }

private:
    GameServices* services() const;
    void send(const achievements::Report& report);

    Engine& engine_;
    std::array<bool, achievements::kFamilies> inFlight_{};
    bool reachable_ = false;
    // Answers that arrive after this reporter is gone find the token expired.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace qm

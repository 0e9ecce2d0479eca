#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/DeferredCalls.h"
#include "platform/GameServices.h"

namespace qm {

// Game services in memory for tests and scripts, steered from outside: signed in or out, on or
// off line, one kind of snapshot call failing until told otherwise, the next open finding a
// conflict. Answers
// come from pump() after `latencyPumps` further pumps (0: at the next pump), so a test can act
// while a report is on its way. It starts with a player who has no account (signed out, every
// sign-in declined), so the game keeps its counts as it does before anyone signs in; a test
// signs the player in, or lets the sign-in succeed.
class ScriptedGameServices : public GameServices {
public:
    enum class Fail { None, Open, Read, Commit };

    explicit ScriptedGameServices(std::vector<AchievementDefinition> definitions);

    bool isSignedIn() const override { return signedIn_; }
    void signIn() override;
    void checkConnection(std::function<void(bool)> done) override;
    void loadAchievements(std::function<void(bool, std::vector<AchievementState>)> done) override;
    bool incrementAchievement(const std::string& id, int32_t steps) override;
    std::string leaderboard() const override { return "leaderboard_test"; }
    bool submitScore(const std::string& board, int64_t score) override;
    std::vector<LeaderboardEntry> topScores(const std::string& board, int count) override;
    bool showOwnScreen(Screen screen) override;
    void openSnapshot(const std::string& name, std::function<void(SnapshotOpened)> done) override;
    void readSnapshot(const std::string& name, std::function<void(bool, std::string)> done) override;
    void commitSnapshot(const std::string& name, const std::string& text, std::function<void(bool)> done) override;
    void resolveConflict(const std::string& name, const std::string& keep, std::function<void(bool)> done) override;
    void pump() override;

    // Steering.
    void setSignedIn(bool on) { signedIn_ = on; }
    void setSignInAnswer(bool accepts) { signInAccepts_ = accepts; }  // what signIn() gives
    void setOnline(bool on) { online_ = on; }
    void setFailing(Fail f) { fail_ = f; }
    void conflictNextOpen(std::string otherText) {
        conflict_ = std::move(otherText);
        conflictArmed_ = true;
    }
    void setLatencyPumps(int pumps) { latency_ = pumps < 0 ? 0 : pumps; }
    void setSnapshot(const std::string& name, const std::string& text) { snapshots_[name] = text; }

    // What happened.
    int64_t steps(const std::string& id) const;  // -1 for an unknown id
    bool knows(const std::string& id) const;
    int signInRequests() const { return signInRequests_; }
    int increments() const { return increments_; }  // calls that added steps
    std::vector<Screen> screensAsked() const { return screens_; }
    std::string snapshot(const std::string& name) const;
    bool pending() const { return !later_.empty(); }

private:
    void answer(std::function<void()> call);

    std::vector<AchievementDefinition> defs_;
    std::map<std::string, int64_t> steps_;
    std::map<std::string, int64_t> best_;  // board -> the player's best
    std::map<std::string, std::string> snapshots_;
    std::map<std::string, std::string> conflicts_;  // opened with a conflict, not yet resolved
    std::vector<std::pair<int, std::function<void()>>> later_;  // pumps left, call
    std::vector<Screen> screens_;
    std::string conflict_;
    bool conflictArmed_ = false;
    bool signedIn_ = false, signInAccepts_ = false, online_ = true;
    Fail fail_ = Fail::None;
    int latency_ = 0;
    int signInRequests_ = 0, increments_ = 0;
};

} // namespace qm

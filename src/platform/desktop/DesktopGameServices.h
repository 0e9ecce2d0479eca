#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/DeferredCalls.h"
#include "platform/GameServices.h"
#include "platform/desktop/ServicesSettings.h"
#include "platform/desktop/SnapshotFolder.h"
#include "platform/desktop/WebPageCheck.h"

struct sqlite3;

namespace qm {

// The game services on the desktop: a local player, signed in unless the settings say otherwise;
// achievement steps and the leaderboard in services.db (SQLite, every value a bound parameter);
// snapshots as files in the cloud folder; the connectivity check fetches the configured page.
// It has no screens of its own: the game draws its in-game ones.
class DesktopGameServices : public GameServices {
public:
    static constexpr const char* kFileName = "services.db";

    // A services.db that cannot be opened is logged and the player stays signed out: the game
    // runs, nothing is reported, and the counts wait in the game's own state.
    DesktopGameServices(const std::string& dataDir, ServicesSettings settings,
                        std::vector<AchievementDefinition> definitions);
    ~DesktopGameServices() override;
    DesktopGameServices(const DesktopGameServices&) = delete;
    DesktopGameServices& operator=(const DesktopGameServices&) = delete;

    bool isSignedIn() const override { return signedIn_; }
    void signIn() override;
    void checkConnection(std::function<void(bool)> done) override;
    void loadAchievements(std::function<void(bool, std::vector<AchievementState>)> done) override;
    bool incrementAchievement(const std::string& id, int32_t steps) override;
    std::string leaderboard() const override { return settings_.leaderboard; }
    bool submitScore(const std::string& board, int64_t score) override;
    std::vector<LeaderboardEntry> topScores(const std::string& board, int count) override;
    bool showOwnScreen(Screen) override { return false; }
    void openSnapshot(const std::string& name, std::function<void(SnapshotOpened)> done) override;
    void readSnapshot(const std::string& name, std::function<void(bool, std::string)> done) override;
    void commitSnapshot(const std::string& name, const std::string& text, std::function<void(bool)> done) override;
    void resolveConflict(const std::string& name, const std::string& keep, std::function<void(bool)> done) override;
    void pump() override { answers_.runAll(); }

    const std::string& cloudFolder() const { return snapshots_.folder(); }
    const std::string& playerName() const { return player_; }
    int64_t steps(const std::string& id) const;

private:
    bool exec(const std::string& sql, std::string* why) const;
    const AchievementDefinition* definition(const std::string& id) const;

    ServicesSettings settings_;
    std::vector<AchievementDefinition> defs_;
    SnapshotFolder snapshots_;
    std::string path_;
    std::string player_;
    sqlite3* db_ = nullptr;
    bool signedIn_ = false;
    DeferredCalls answers_;
    // Last: its threads are joined before the queue they post to goes.
    std::unique_ptr<WebPageCheck> web_;
};

} // namespace qm

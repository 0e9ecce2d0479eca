#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qm {

// One achievement as the services know it: its tier's step total comes from their configuration,
// its progress from what the game has reported.
struct AchievementState {
    std::string id;           // "achievement_coin_master_i"
    std::string name;         // "Coin Master I"
    std::string description;
    bool incremental = true;
    int32_t currentSteps = 0;  // never above totalSteps
    int32_t totalSteps = 0;
    bool completed = false;    // currentSteps reached totalSteps
};

struct LeaderboardEntry {
    int rank = 0;  // from 1
    std::string player;
    int64_t score = 0;
};

// What opening a saved-game snapshot found. A conflict carries the other device's copy; the game
// picks the text to keep and resolves with it before it may commit.
struct SnapshotOpened {
    enum class Outcome { Opened, Conflict, Failed };
    Outcome outcome = Outcome::Failed;
    std::string name;
    std::string conflictingText;  // Conflict: the copy that differs from ours
    std::string error;            // Failed: why, for the log
};

// The platform's game services: the signed-in player, incremental achievements, one or more
// leaderboards and saved-game snapshots in the player's cloud.
//
// Work that a phone does on the network answers later: the callbacks of checkConnection,
// loadAchievements and the snapshot calls run on the game loop, from pump(), never inside the
// call that started them. The game's tick calls pump().
class GameServices {
public:
    enum class Screen { Achievements, Leaderboard };

    virtual ~GameServices() = default;

    virtual bool isSignedIn() const = 0;
    // Starts the sign-in; isSignedIn() tells the answer once it is known.
    virtual void signIn() = 0;

    // Whether the services can be reached now (a small web request on the desktop).
    virtual void checkConnection(std::function<void(bool reachable)> done) = 0;

    // Every achievement, in the services' order. Fails (ok false, empty list) while signed out.
    virtual void loadAchievements(std::function<void(bool ok, std::vector<AchievementState>)> done) = 0;
    // Adds steps to an incremental achievement (clamped at its total). False, with nothing
    // changed, while signed out, for an unknown id, or for steps <= 0.
    virtual bool incrementAchievement(const std::string& id, int32_t steps) = 0;

    // The leaderboard the game reports its score to (a configuration value).
    virtual std::string leaderboard() const = 0;
    // Keeps the player's best score on the board. False while signed out.
    virtual bool submitScore(const std::string& board, int64_t score) = 0;
    // The board's best scores, best first, at most `count`.
    virtual std::vector<LeaderboardEntry> topScores(const std::string& board, int count) = 0;

    // Shows the services' own screen over the game. False when the platform has none, and the
    // game draws its in-game screen instead (the desktop and the tests).
    virtual bool showOwnScreen(Screen screen) = 0;

    // Saved games: open a snapshot by name (made empty when missing), read the opened text,
    // commit a new text, or resolve a conflict reported by open with the text to keep.
    virtual void openSnapshot(const std::string& name, std::function<void(SnapshotOpened)> done) = 0;
    virtual void readSnapshot(const std::string& name, std::function<void(bool ok, std::string text)> done) = 0;
    virtual void commitSnapshot(const std::string& name, const std::string& text, std::function<void(bool ok)> done) = 0;
    virtual void resolveConflict(const std::string& name, const std::string& keep, std::function<void(bool ok)> done) = 0;

    // Runs the callbacks of work that has finished.
    virtual void pump() = 0;
};

// The game's achievements as the services are configured with them (assets/achievements.json):
// id, name, description and the step total of every tier, in order.
struct AchievementDefinition {
    std::string id;
    std::string name;
    std::string description;
    int32_t totalSteps = 0;
};

// Reads the configuration; empty with the reason when the file is missing or any entry is bad
// (a half-read list would hand out wrong totals).
std::vector<AchievementDefinition> loadAchievementDefinitions(const std::string& path, std::string* why);

// assets/achievements.json of this asset folder; a bad file is logged and nothing is known.
std::vector<AchievementDefinition> achievementDefinitionsIn(const std::string& assetDir);

// What a definition and the steps reported so far make.
AchievementState achievementStateOf(const AchievementDefinition& def, int64_t steps);

} // namespace qm

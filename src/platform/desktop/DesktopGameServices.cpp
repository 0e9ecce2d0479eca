/*
 * Provides the player's game services from local storage: achievement steps and scores in an
 * SQLite file, snapshots in a folder, and a connection check through a web page. The constructor
 * opens the database and creates its tables, and signing in is possible only with that database
 * open. Changes to steps, scores and snapshots are refused while signed out. Storage work is done
 * inside the call itself, but results meant for a callback are posted to answers_ instead of being
 * delivered on the spot.
 */
#include "platform/desktop/DesktopGameServices.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/Log.h"

namespace qm {

namespace {
// Owns a prepared statement and finalizes it on every way out of a method, since SQLite will not
// close a connection with statements still open. If preparing fails, s stays null, the object
// tests false and finalizing does nothing.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
};

// Takes the first variable that is set and not empty, so an empty USER falls through to LOGNAME
// and then to the fixed name.
std::string loginName() {
    for (const char* v : {"USER", "LOGNAME"})
        if (const char* n = std::getenv(v); n && *n) return n;
    return "Player";
}
} // namespace

// Both failure paths close the handle and set db_ to null, which the other methods test before
// they touch the database.
DesktopGameServices::DesktopGameServices(const std::string& dataDir, ServicesSettings settings,
                                         std::vector<AchievementDefinition> definitions)
    : settings_(std::move(settings)),
      defs_(std::move(definitions)),
      snapshots_(settings_.cloudFolder.empty() ? dataDir + "/cloud" : settings_.cloudFolder),
      path_(dataDir + "/" + kFileName),
      player_(settings_.player.empty() ? loginName() : settings_.player),
      web_(std::make_unique<WebPageCheck>(settings_.connectivityPage, settings_.timeoutSeconds)) {
    std::string why;
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        logError("game services: " + path_ + " cannot be opened (" + std::string(db_ ? sqlite3_errmsg(db_) : "no memory") +
                 "); the player stays signed out");
        // A failed open usually still yields a handle, which carries the error text and has to be
        // closed. It is null only when memory ran out, and closing null does nothing.
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // A statement that meets another connection's lock retries for up to two seconds before it
    // fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    if (!exec("CREATE TABLE IF NOT EXISTS achievement_steps (id TEXT PRIMARY KEY, steps INTEGER NOT NULL);"
              "CREATE TABLE IF NOT EXISTS leaderboard (board TEXT NOT NULL, player TEXT NOT NULL, "
              "score INTEGER NOT NULL, PRIMARY KEY (board, player));",
              &why)) {
        logError("game services: " + path_ + " is not usable (" + why + "); the player stays signed out");
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // Set only once the tables are there, so a player configured as signed in does not start that
    // way without a database.
    signedIn_ = settings_.signedIn;
    logInfo("game services: " + player_ + (signedIn_ ? " signed in" : " signed out") + ", snapshots in " +
            snapshots_.folder());
}

DesktopGameServices::~DesktopGameServices() {
    // The connection check goes first, because its callback captures this object and posts to
    // answers_.
    web_.reset();
    if (db_) sqlite3_close(db_);
}

bool DesktopGameServices::exec(const std::string& sql, std::string* why) const {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK) return true;
    *why = err ? err : "unknown error";
    // SQLite allocated this text, so it is freed here after being copied into why; freeing null
    // does nothing.
    sqlite3_free(err);
    return false;
}

// Needs both the setting and an open database. A refusal is only logged and leaves signedIn_ as it
// was.
void DesktopGameServices::signIn() {
    if (!settings_.signedIn) {
        logInfo("game services: sign-in declined (settings.toml has signed_in = false)");
        return;
    }
    if (!db_) {
        logWarn("game services: no " + std::string(kFileName) + "; signing in is not possible");
        return;
    }
    signedIn_ = true;
    logInfo("game services: " + player_ + " signed in");
}

void DesktopGameServices::checkConnection(std::function<void(bool)> done) {
    web_->start([this, done = std::move(done)](bool ok, const std::string& why) {
        if (!ok) logInfo("game services: no connection (" + why + ")");
        // The posted task holds its own copies of done and ok, so it can run after this callback
        // has returned.
        answers_.post([done, ok] { done(ok); });
    });
}

// The pointer leads into defs_, so it holds only while that vector is unchanged; null means the id
// is not configured.
const AchievementDefinition* DesktopGameServices::definition(const std::string& id) const {
    auto it = std::find_if(defs_.begin(), defs_.end(), [&](const auto& d) { return d.id == id; });
    return it == defs_.end() ? nullptr : &*it;
}

// A missing row, a closed database and a failed statement all read as 0, so an achievement needs
// no row before its first step.
int64_t DesktopGameServices::steps(const std::string& id) const {
    if (!db_) return 0;
    Statement q(db_, "SELECT steps FROM achievement_steps WHERE id = ?1");
    if (!q) return 0;
    sqlite3_bind_text(q.s, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    return sqlite3_step(q.s) == SQLITE_ROW ? sqlite3_column_int64(q.s, 0) : 0;
}

void DesktopGameServices::loadAchievements(std::function<void(bool, std::vector<AchievementState>)> done) {
    std::vector<AchievementState> list;
    const bool ok = signedIn_ && db_;
    if (ok)
        for (const auto& d : defs_) list.push_back(achievementStateOf(d, steps(d.id)));
    // When signed out or without a database, the callback still comes, with false and an empty
    // list.
    answers_.post([done = std::move(done), ok, list = std::move(list)]() mutable { done(ok, std::move(list)); });
}

// Adds steps in one statement that inserts the first row or raises the existing one, capped at the
// definition's total. With a total of 10, adding 4 stores 4, and adding 8 more stores min(12, 10)
// = 10. Steps of zero or less are refused, so progress cannot go down.
bool DesktopGameServices::incrementAchievement(const std::string& id, int32_t steps) {
    const AchievementDefinition* d = definition(id);
    if (!signedIn_ || !db_ || steps <= 0) return false;
    if (!d) {
        logWarn("game services: no achievement " + id + " in the configuration; " + std::to_string(steps) +
                " steps not kept");
        return false;
    }
    Statement q(db_,
                "INSERT INTO achievement_steps (id, steps) VALUES (?1, min(?2, ?3)) "
                "ON CONFLICT (id) DO UPDATE SET steps = min(steps + ?2, ?3)");
    if (!q) return false;
    sqlite3_bind_text(q.s, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(q.s, 2, steps);
    sqlite3_bind_int64(q.s, 3, d->totalSteps);
    if (sqlite3_step(q.s) != SQLITE_DONE) {
        logError("game services: adding steps to " + id + " in " + path_ + " failed: " + sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

// Keeps one row per board and player with the best score: after 300, submitting 200 leaves 300 and
// still returns true, because true means the statement ran, not that the score is a new best.
bool DesktopGameServices::submitScore(const std::string& board, int64_t score) {
    if (!signedIn_ || !db_) return false;
    Statement q(db_,
                "INSERT INTO leaderboard (board, player, score) VALUES (?1, ?2, ?3) "
                "ON CONFLICT (board, player) DO UPDATE SET score = max(score, ?3)");
    if (!q) return false;
    sqlite3_bind_text(q.s, 1, board.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(q.s, 2, player_.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(q.s, 3, score);
    if (sqlite3_step(q.s) != SQLITE_DONE) {
        logError("game services: keeping the score in " + path_ + " failed: " + sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

// Works while signed out too, as long as the database is open. A count below 1 is turned away
// first, since SQLite reads a negative LIMIT as no limit. The rank is the row's position, so two
// players with equal scores get ranks 1 and 2, in order of name.
std::vector<LeaderboardEntry> DesktopGameServices::topScores(const std::string& board, int count) {
    std::vector<LeaderboardEntry> out;
    if (!db_ || count < 1) return out;
    Statement q(db_, "SELECT player, score FROM leaderboard WHERE board = ?1 ORDER BY score DESC, player LIMIT ?2");
    if (!q) return out;
    sqlite3_bind_text(q.s, 1, board.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(q.s, 2, count);
    while (sqlite3_step(q.s) == SQLITE_ROW)
        out.push_back(LeaderboardEntry{int(out.size()) + 1, reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0)),
                                       sqlite3_column_int64(q.s, 1)});
    return out;
}

// The checks go from cheap to costly: sign-in, then the name, then conflict copies, and the
// snapshot itself only when there are none. Each way through ends in one posted result, with the
// reason in its error when the opening failed.
void DesktopGameServices::openSnapshot(const std::string& name, std::function<void(SnapshotOpened)> done) {
    SnapshotOpened r;
    r.name = name;
    std::string why;
    if (!signedIn_) {
        r.error = "not signed in";
    } else if (!SnapshotFolder::validName(name)) {
        r.error = "not a snapshot name: " + name;
    } else if (auto copies = snapshots_.conflictCopies(name); !copies.empty()) {
        // Only the last copy in the list is handed over as the conflicting text, even when there
        // are several.
        if (auto other = snapshots_.readCopy(copies.back(), &why)) {
            r.outcome = SnapshotOpened::Outcome::Conflict;
            r.conflictingText = *other;
        } else {
            r.error = why;
        }
    } else if (snapshots_.read(name, &why) || snapshots_.write(name, "", &why)) {
        r.outcome = SnapshotOpened::Outcome::Opened;
    } else {
        r.error = why;
    }
    if (r.outcome == SnapshotOpened::Outcome::Failed) logWarn("game services: snapshot " + name + " not opened: " + r.error);
    answers_.post([done = std::move(done), r = std::move(r)] { done(r); });
}

// The flag tells a failure from an empty snapshot: both hand over an empty text, but only the
// snapshot that was read comes with true.
void DesktopGameServices::readSnapshot(const std::string& name, std::function<void(bool, std::string)> done) {
    std::string why;
    std::optional<std::string> text;
    if (signedIn_) text = snapshots_.read(name, &why);
    else why = "not signed in";
    if (!text) logWarn("game services: snapshot " + name + " not read: " + why);
    answers_.post([done = std::move(done), ok = text.has_value(), t = text.value_or("")] { done(ok, t); });
}

// Refuses to write while a conflict copy exists, so resolveConflict() has to succeed before the
// next commit can.
void DesktopGameServices::commitSnapshot(const std::string& name, const std::string& text,
                                         std::function<void(bool)> done) {
    std::string why;
    bool ok = false;
    if (!signedIn_) why = "not signed in";
    else if (!snapshots_.conflictCopies(name).empty()) why = "a conflict is not resolved yet";
    else ok = snapshots_.write(name, text, &why);
    if (!ok) logWarn("game services: snapshot " + name + " not committed: " + why);
    answers_.post([done = std::move(done), ok] { done(ok); });
}

// Writes the kept text before removing the copies. If the write fails, the && skips the removal,
// so the copies survive and the conflict can be resolved again. If the removal fails, the kept
// text is already written although the callback gets false.
void DesktopGameServices::resolveConflict(const std::string& name, const std::string& keep,
                                          std::function<void(bool)> done) {
    std::string why;
    bool ok = false;
    if (!signedIn_) why = "not signed in";
    else if (snapshots_.conflictCopies(name).empty()) why = "there is no conflict to resolve";
    else ok = snapshots_.write(name, keep, &why) && snapshots_.removeConflictCopies(name, &why);
    if (!ok) logWarn("game services: conflict of snapshot " + name + " not resolved: " + why);
    answers_.post([done = std::move(done), ok] { done(ok); });
}

} // namespace qm

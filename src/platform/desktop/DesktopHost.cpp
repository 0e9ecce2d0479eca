#include "platform/desktop/DesktopHost.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

#include "engine/Log.h"
#include "platform/desktop/SqliteStore.h"

namespace qm {

namespace {

struct StatementReset {
    sqlite3_stmt* s;
    ~StatementReset() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

std::string newDeviceId() {
    std::random_device rd;
    uint64_t v = (uint64_t(rd()) << 32) ^ uint64_t(rd());
    static const char* hex = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[size_t(i)] = hex[v & 15];
    return out;
}

} // namespace

std::unique_ptr<DesktopHost> DesktopHost::open(const std::string& dataDir, const WallClock& clock,
                                               std::string* error) {
    std::string path = (dataDir.empty() ? std::string(".") : dataDir) + "/" + kFileName;
    sqlite3* db = openDatabaseFile(path,
                                   {{"notifications", {"id", "title", "message", "due", "shown"}},
                                    {"host", {"key", "value"}}},
                                   error);
    if (!db) return nullptr;
    std::unique_ptr<DesktopHost> host(new DesktopHost(db, path, clock));
    if (!host->prepare(error) || !host->loadIdentity(error)) return nullptr;
    return host;
}

DesktopHost::DesktopHost(sqlite3* db, std::string path, const WallClock& clock)
    : db_(db), path_(std::move(path)), clock_(clock) {}

DesktopHost::~DesktopHost() {
    for (sqlite3_stmt* s : {upsert_, remove_, dueOf_, pending_, markShown_, nextDue_, getMeta_, putMeta_}) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
}

bool DesktopHost::exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    logError("host schedule " + path_ + ": " + (msg ? msg : "unknown error"));
    sqlite3_free(msg);
    return false;
}

bool DesktopHost::prepare(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot use \"" + path_ + "\": " + why;
        return false;
    };
    char* msg = nullptr;
    if (sqlite3_exec(db_,
                     "CREATE TABLE IF NOT EXISTS notifications("
                     "id INTEGER PRIMARY KEY, title TEXT NOT NULL, message TEXT NOT NULL,"
                     " due INTEGER NOT NULL, shown INTEGER NOT NULL DEFAULT 0);"
                     "CREATE TABLE IF NOT EXISTS host(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"
                     " WITHOUT ROWID;",
                     nullptr, nullptr, &msg) != SQLITE_OK) {
        std::string why = msg ? msg : "cannot create the schedule tables";
        sqlite3_free(msg);
        return fail(why);
    }
    struct {
        sqlite3_stmt** out;
        const char* sql;
    } const statements[] = {
        {&upsert_, "INSERT INTO notifications(id, title, message, due, shown) VALUES(?1, ?2, ?3, ?4, 0) "
                   "ON CONFLICT(id) DO UPDATE SET title = excluded.title, message = excluded.message,"
                   " due = excluded.due, shown = 0"},
        {&remove_, "DELETE FROM notifications WHERE id = ?1"},
        {&dueOf_, "SELECT due FROM notifications WHERE id = ?1"},
        {&pending_, "SELECT id, title, message, due FROM notifications WHERE shown = 0 AND due <= ?1 "
                    "ORDER BY due, id"},
        {&markShown_, "UPDATE notifications SET shown = 1 WHERE shown = 0 AND due <= ?1"},
        {&nextDue_, "SELECT MIN(due) FROM notifications WHERE shown = 0"},
        {&getMeta_, "SELECT value FROM host WHERE key = ?1"},
        {&putMeta_, "INSERT INTO host(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
    };
    for (auto& s : statements)
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.out, nullptr) != SQLITE_OK)
            return fail(sqlite3_errmsg(db_));
    return true;
}

bool DesktopHost::loadIdentity(std::string* error) {
    static const std::string kKey = "android_id";
    {
        StatementReset r{getMeta_};
        sqlite3_bind_text(getMeta_, 1, kKey.data(), int(kKey.size()), SQLITE_STATIC);
        if (sqlite3_step(getMeta_) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(getMeta_, 0);
            androidId_ = t ? reinterpret_cast<const char*>(t) : "";
        }
    }
    if (!androidId_.empty()) return true;
    androidId_ = newDeviceId();
    StatementReset r{putMeta_};
    sqlite3_bind_text(putMeta_, 1, kKey.data(), int(kKey.size()), SQLITE_STATIC);
    sqlite3_bind_text(putMeta_, 2, androidId_.data(), int(androidId_.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(putMeta_) != SQLITE_DONE) {
        if (error) *error = "cannot use \"" + path_ + "\": " + sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

void DesktopHost::setupNotification(const std::string& title, const std::string& message, int64_t delaySeconds,
                                    int32_t id, bool, bool, bool, bool, bool, const std::string&) {
    int64_t due = dueTicksAfter(clock_.nowTicks(), delaySeconds, id);
    StatementReset r{upsert_};
    sqlite3_bind_int(upsert_, 1, id);
    sqlite3_bind_text(upsert_, 2, title.data(), int(title.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(upsert_, 3, message.data(), int(message.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(upsert_, 4, due);
    earliestKnown_ = false;
    if (sqlite3_step(upsert_) != SQLITE_DONE)
        logError("scheduling notification " + std::to_string(id) + " in " + path_ + " failed: " + sqlite3_errmsg(db_));
}

void DesktopHost::cancleNotification(const std::string&, const std::string&, int64_t, int32_t id, bool, bool, bool,
                                     bool, bool, const std::string&) {
    StatementReset r{remove_};
    sqlite3_bind_int(remove_, 1, id);
    earliestKnown_ = false;
    if (sqlite3_step(remove_) != SQLITE_DONE)
        logError("cancelling notification " + std::to_string(id) + " in " + path_ + " failed: " + sqlite3_errmsg(db_));
}

std::string DesktopHost::getCallBackOfNotification(int32_t id) {
    StatementReset r{dueOf_};
    sqlite3_bind_int(dueOf_, 1, id);
    int rc = sqlite3_step(dueOf_);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            logError("reading notification " + std::to_string(id) + " from " + path_ + " failed: " + sqlite3_errmsg(db_));
        return "0";
    }
    return std::to_string(secondsUntilDue(sqlite3_column_int64(dueOf_, 0), clock_.nowTicks()));
}

void DesktopHost::CallUnlockIncrementalAchievements(const std::string& name, int32_t steps) {
    achievementSteps_[name] += steps;
}

void DesktopHost::loadInterstital(bool alternate) {
    ++interstitialCount_;
    interstitialShowing_ = true;
    lastAlternate_ = alternate;
}

int64_t DesktopHost::achievementSteps(const std::string& name) const {
    auto it = achievementSteps_.find(name);
    return it == achievementSteps_.end() ? 0 : it->second;
}

std::vector<Notification> DesktopHost::takeDue() {
    std::vector<Notification> out;
    int64_t now = clock_.nowTicks();
    // Asked every tick: answer from the earliest pending due time this process knows of, and
    // touch the file only when something may be due.
    if (!earliestKnown_) {
        StatementReset r{nextDue_};
        if (sqlite3_step(nextDue_) == SQLITE_ROW) {
            earliest_ = sqlite3_column_type(nextDue_, 0) == SQLITE_NULL ? INT64_MAX : sqlite3_column_int64(nextDue_, 0);
            earliestKnown_ = true;
        }
    }
    if (earliestKnown_ && now < earliest_) return out;
    earliestKnown_ = false;
    if (!exec("BEGIN IMMEDIATE")) return out;
    bool ok = true;
    {
        StatementReset r{pending_};
        sqlite3_bind_int64(pending_, 1, now);
        int rc;
        while ((rc = sqlite3_step(pending_)) == SQLITE_ROW) {
            Notification n;
            n.id = sqlite3_column_int(pending_, 0);
            const unsigned char* t = sqlite3_column_text(pending_, 1);
            n.title.assign(t ? reinterpret_cast<const char*>(t) : "", size_t(sqlite3_column_bytes(pending_, 1)));
            const unsigned char* m = sqlite3_column_text(pending_, 2);
            n.message.assign(m ? reinterpret_cast<const char*>(m) : "", size_t(sqlite3_column_bytes(pending_, 2)));
            n.dueTicks = sqlite3_column_int64(pending_, 3);
            out.push_back(std::move(n));
        }
        ok = rc == SQLITE_DONE;
    }
    if (ok && !out.empty()) {
        StatementReset r{markShown_};
        sqlite3_bind_int64(markShown_, 1, now);
        ok = sqlite3_step(markShown_) == SQLITE_DONE;
    }
    if (!ok) {
        logError("reading due notifications from " + path_ + " failed: " + sqlite3_errmsg(db_));
        exec("ROLLBACK");
        return {};
    }
    if (!exec("COMMIT")) {
        exec("ROLLBACK");
        return {};
    }
    return out;
}

std::string DesktopHost::findOnPath(const std::string& program) {
    if (program.empty() || program.find('/') != std::string::npos) return "";
    const char* env = std::getenv("PATH");
    if (!env) return "";
    std::string path = env;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t colon = path.find(':', pos);
        std::string dir = path.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
        pos = colon == std::string::npos ? path.size() + 1 : colon + 1;
        // An empty entry would mean the current folder; never run programs from there.
        if (dir.empty() || dir[0] != '/') continue;
        std::string full = dir + "/" + program;
        struct stat st;
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0) return full;
    }
    return "";
}

bool DesktopHost::desktopNotify(const std::string& title, const std::string& message) {
    std::string exe = findOnPath("notify-send");
    if (exe.empty()) return false;
    // Everything the child needs is built before fork: after it only exec and _exit are safe.
    std::vector<std::string> args = {"notify-send", "--", title, message};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t child = fork();
    if (child < 0) {
        logWarn("desktop notification: fork failed");
        return false;
    }
    if (child == 0) {
        // Fork again so the game never waits on notify-send and leaves no zombie behind.
        pid_t grandchild = fork();
        if (grandchild == 0) {
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        logWarn("desktop notification: could not start " + exe);
        return false;
    }
    return true;
}

} // namespace qm

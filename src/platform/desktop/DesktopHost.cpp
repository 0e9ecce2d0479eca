/*
 * Keeps a notification schedule and a device id in SQLite tables reached through a SqliteStore's
 * connection, and can start notify-send to show a message. Opening runs in a fixed order: prepare
 * the statements, move over an old schedule, then load or create the id. Scheduling and cancelling
 * write rows and drop a cached earliest due time; takeDue polls that cache and, once a row may be
 * due, reads and marks rows in one transaction. The prepared statements are shared by the methods,
 * so each use has to leave its statement reset for the next.
 */
#include "platform/desktop/DesktopHost.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "engine/Log.h"
#include "platform/desktop/SqliteStore.h"

namespace qm {

namespace {

// Resets a shared statement when the scope ends, on early returns too. A SELECT left in mid-step
// would keep its read open, and clearing the bindings drops the pointers and copies held for the
// last call.
struct StatementReset {
    sqlite3_stmt* s;
    ~StatementReset() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

// Joins two 32-bit random draws into 64 bits and writes them as 16 hex digits from the right: a
// value ending in 0x2f puts 'f' at index 15 and '2' at index 14. Leading zeros stay, so the length
// is constant.
std::string newDeviceId() {
    std::random_device rd;
    uint64_t v = (uint64_t(rd()) << 32) ^ uint64_t(rd());
    static const char* hex = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[size_t(i)] = hex[v & 15];
    return out;
}

} // namespace

// The order matters: moving the old schedule writes through putMeta_, which prepare makes, and it
// must come before loadIdentity, so that an id carried over from the old file is found there
// instead of a new one being made.
std::unique_ptr<DesktopHost> DesktopHost::open(SqliteStore& store, const std::string& dataDir, const WallClock& clock,
                                               std::string* error) {
    std::unique_ptr<DesktopHost> host(new DesktopHost(store, clock));
    if (!host->prepare(error)) return nullptr;
    host->moveOldSchedule(dataDir.empty() ? std::string(".") : dataDir);
    if (!host->loadIdentity(error)) return nullptr;
    return host;
}

std::unique_ptr<DesktopHost> DesktopHost::open(const std::string& dataDir, const WallClock& clock,
                                               std::string* error) {
    auto store = SqliteStore::open((dataDir.empty() ? std::string(".") : dataDir) + "/state.db", error);
    if (!store) return nullptr;
    auto host = open(*store, dataDir, clock, error);
    // The host already refers to the store object; moving the unique_ptr changes its owner but not
    // its address, so store_ and db_ stay valid.
    if (host) host->ownStore_ = std::move(store);
    return host;
}

DesktopHost::DesktopHost(SqliteStore& store, const WallClock& clock)
    : store_(store), db_(store.handle()), path_(store.path()), clock_(clock) {}

// Runs before the members are destroyed, so the statements are gone before an owned store goes.
// Finalizing a null pointer does nothing, which covers a host whose prepare stopped halfway.
DesktopHost::~DesktopHost() {
    for (sqlite3_stmt* s : {upsert_, remove_, dueOf_, pending_, markShown_, nextDue_, getMeta_, putMeta_}) sqlite3_finalize(s);
}

// Fills the statement members from a table of address and SQL pairs, stopping at the first
// failure. The message is taken from the connection at once, before another call on it can replace
// the text.
bool DesktopHost::prepare(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot use \"" + path_ + "\": " + why;
        return false;
    };
    // The tables themselves are made by the store, which owns the file's schema.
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

// Copies the rows of an old file into the store in one transaction and deletes the file only when
// no step gave a reason to keep it. A notification id already in the store keeps its newer row
// (INSERT OR IGNORE), while identity values overwrite the stored ones.
void DesktopHost::moveOldSchedule(const std::string& dataDir) {
    std::string old = dataDir + "/" + kOldFileName;
    std::error_code ec;
    // With the error code passed in, a file that is missing or cannot be examined simply ends the
    // move here without an exception.
    if (!std::filesystem::is_regular_file(old, ec)) return;
    // Opened read-only: a host.db that is not ours is never touched.
    sqlite3* from = nullptr;
    sqlite3_stmt* rows = nullptr;
    sqlite3_stmt* meta = nullptr;
    std::string why;
    // Preparing both SELECTs doubles as the check that the file has the expected tables and
    // columns; nothing is copied unless all three calls succeed.
    if (sqlite3_open_v2(old.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(from, "SELECT id, title, message, due, shown FROM notifications", -1, &rows, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(from, "SELECT key, value FROM host", -1, &meta, nullptr) != SQLITE_OK) {
        why = from ? sqlite3_errmsg(from) : "cannot open it";
    } else {
        sqlite3_stmt* put = nullptr;
        sqlite3_prepare_v2(db_, "INSERT OR IGNORE INTO notifications(id, title, message, due, shown) VALUES(?1, ?2, ?3, ?4, ?5)",
                           -1, &put, nullptr);
        bool ok = put && store_.transaction([&] {
            while (sqlite3_step(rows) == SQLITE_ROW) {
                // Result columns count from 0 and parameters from 1, hence i + 1. Binding the
                // value itself carries its SQLite type across, NULL included.
                for (int i = 0; i < 5; ++i) sqlite3_bind_value(put, i + 1, sqlite3_column_value(rows, i));
                store_.stepWrite(put, "moving the old schedule");
            }
            while (sqlite3_step(meta) == SQLITE_ROW) {
                sqlite3_bind_value(putMeta_, 1, sqlite3_column_value(meta, 0));
                sqlite3_bind_value(putMeta_, 2, sqlite3_column_value(meta, 1));
                store_.stepWrite(putMeta_, "moving the old host identity");
            }
        });
        // putMeta_ lives as long as the host, unlike put, so the values last bound to it are
        // dropped here.
        sqlite3_clear_bindings(putMeta_);
        sqlite3_finalize(put);
        if (!ok) why = "its schedule could not be saved";
    }
    // Reached on success and failure alike. Even a failed open can leave a handle that must be
    // closed, and the null statements of a partial start are accepted.
    sqlite3_finalize(rows);
    sqlite3_finalize(meta);
    sqlite3_close_v2(from);
    if (!why.empty()) {
        logWarn("left the old schedule " + old + " as it was: " + why);
        return;
    }
    // The empty tail names the database itself; the other two are the side files SQLite keeps next
    // to it in write-ahead mode.
    for (const char* tail : {"", "-wal", "-shm"}) std::filesystem::remove(old + tail, ec);
    logInfo("moved the notification schedule from " + old + " into " + path_);
}

// Reads the stored id, or makes and saves one. An empty or NULL value counts as missing. Failing
// to save is an error rather than a warning, since an unsaved id would be different at the next
// start.
bool DesktopHost::loadIdentity(std::string* error) {
    static const std::string kKey = "android_id";
    {
        // The inner block ends the read before the write below begins.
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
    if (!store_.stepWrite(putMeta_, "saving the device id")) {
        if (error) *error = "cannot use \"" + path_ + "\": the device id cannot be saved";
        return false;
    }
    return true;
}

// Turns the delay into an absolute due time and stores it under the id. Scheduling an existing id
// replaces its text and time and sets shown back to 0, so one that was already handed out becomes
// pending again. The flags and the last text are not used.
void DesktopHost::setupNotification(const std::string& title, const std::string& message, int64_t delaySeconds,
                                    int32_t id, bool, bool, bool, bool, bool, const std::string&) {
    int64_t due = dueTicksAfter(clock_.nowTicks(), delaySeconds, id);
    StatementReset r{upsert_};
    sqlite3_bind_int(upsert_, 1, id);
    sqlite3_bind_text(upsert_, 2, title.data(), int(title.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(upsert_, 3, message.data(), int(message.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(upsert_, 4, due);
    // The new time may be earlier than the cached one, or may replace the very row it came from,
    // so takeDue has to ask the table again.
    earliestKnown_ = false;
    store_.stepWrite(upsert_, "scheduling notification " + std::to_string(id));
}

// Only the id selects the row; title, message and delay are ignored. An id without a row deletes
// nothing and is no error.
void DesktopHost::cancleNotification(const std::string&, const std::string&, int64_t, int32_t id, bool, bool, bool,
                                     bool, bool, const std::string&) {
    StatementReset r{remove_};
    sqlite3_bind_int(remove_, 1, id);
    earliestKnown_ = false;
    store_.stepWrite(remove_, "cancelling notification " + std::to_string(id));
}

std::string DesktopHost::getCallBackOfNotification(int32_t id) {
    StatementReset r{dueOf_};
    sqlite3_bind_int(dueOf_, 1, id);
    int rc = sqlite3_step(dueOf_);
    // SQLITE_DONE means there is no such id, an ordinary answer; other codes are logged. Both give
    // "0".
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

// Uses find, so that asking about an unknown name gives 0 without adding an entry.
int64_t DesktopHost::achievementSteps(const std::string& name) const {
    auto it = achievementSteps_.find(name);
    return it == achievementSteps_.end() ? 0 : it->second;
}

// Returns the notifications whose time has come and marks them shown. One reading of the clock
// serves both the SELECT and the UPDATE, so the rows marked are those that were read.
std::vector<Notification> DesktopHost::takeDue() {
    std::vector<Notification> out;
    int64_t now = clock_.nowTicks();
    // Asked every tick: answer from the earliest pending due time this process knows of, and
    // touch the file only when something may be due.
    if (!earliestKnown_) {
        StatementReset r{nextDue_};
        if (sqlite3_step(nextDue_) == SQLITE_ROW) {
            // MIN over no rows still yields one row, holding NULL. The largest value then stands
            // for "nothing pending", and later polls return early until a schedule change clears
            // the cache.
            earliest_ = sqlite3_column_type(nextDue_, 0) == SQLITE_NULL ? INT64_MAX : sqlite3_column_int64(nextDue_, 0);
            earliestKnown_ = true;
        }
    }
    // With earliest_ at 1000, a poll at 999 returns here and one at 1000 goes on, matching the due
    // <= ?1 of the queries. If the MIN query failed, the cache is unknown and the full query runs
    // anyway.
    if (earliestKnown_ && now < earliest_) return out;
    // The cached row is about to be handed out; if that fails, the next poll must look again too.
    earliestKnown_ = false;
    bool readOk = true;
    bool kept = store_.transaction([&] {
        {
            StatementReset r{pending_};
            sqlite3_bind_int64(pending_, 1, now);
            int rc;
            while ((rc = sqlite3_step(pending_)) == SQLITE_ROW) {
                Notification n;
                n.id = sqlite3_column_int(pending_, 0);
                const unsigned char* t = sqlite3_column_text(pending_, 1);
                // The byte count sets the length, so text with a zero byte inside is not cut. It
                // is asked for after the text, because fetching the text may convert the value.
                n.title.assign(t ? reinterpret_cast<const char*>(t) : "", size_t(sqlite3_column_bytes(pending_, 1)));
                const unsigned char* m = sqlite3_column_text(pending_, 2);
                n.message.assign(m ? reinterpret_cast<const char*>(m) : "", size_t(sqlite3_column_bytes(pending_, 2)));
                n.dueTicks = sqlite3_column_int64(pending_, 3);
                out.push_back(std::move(n));
            }
            if (rc != SQLITE_DONE) {
                logError("reading due notifications from " + path_ + " failed: " + sqlite3_errmsg(db_));
                // A partial read is neither marked nor returned, so the rows stay pending for a
                // later poll.
                readOk = false;
            }
        }
        if (readOk && !out.empty()) {
            StatementReset r{markShown_};
            sqlite3_bind_int64(markShown_, 1, now);
            store_.stepWrite(markShown_, "marking due notifications shown");
        }
    });
    // Handed out only once the mark is kept, so a notification is never shown twice.
    if (!kept || !readOk) return {};
    return out;
}

// Tries the PATH entries in order and returns the first match. A name containing a slash is
// refused, as it would be a path and not a name to look up.
std::string DesktopHost::findOnPath(const std::string& program) {
    if (program.empty() || program.find('/') != std::string::npos) return "";
    const char* env = std::getenv("PATH");
    if (!env) return "";
    std::string path = env;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t colon = path.find(':', pos);
        std::string dir = path.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
        // For "/usr/bin:/bin" pos goes 0, 9, 14; 14 is past the length of 13, which ends the loop
        // after the last entry.
        pos = colon == std::string::npos ? path.size() + 1 : colon + 1;
        // An empty entry would mean the current folder; never run programs from there.
        if (dir.empty() || dir[0] != '/') continue;
        std::string full = dir + "/" + program;
        struct stat st;
        // Folders usually carry the execute bit as well, so the regular file test is needed beside
        // access.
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
    // These pointers lead into the strings of args, which must not be changed or resized before
    // exec. The null added below marks the end for execv.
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
            // Reached only when execv fails. _exit skips the exit handlers and stream flushing
            // that belong to the game's process.
            _exit(127);
        }
        // The status tells the parent whether the second fork worked.
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    // The child exits right after forking, so this wait is short; a signal that interrupts it only
    // causes another try.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        logWarn("desktop notification: could not start " + exe);
        return false;
    }
    return true;
}

} // namespace qm

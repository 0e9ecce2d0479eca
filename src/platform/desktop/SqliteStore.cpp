/*
 * Keeps the game state in an SQLite file as rows of key, kind and value. Opening goes in stages:
 * the file is vetted by reading alone, then the journal mode is set, the tables are created and
 * the statements prepared. A getter finds its row with seek, checks it with rowKind and then reads
 * the column; a setter binds put_ and goes through finishWrite to stepWrite. All of them reuse the
 * same cached statements, so each use must end with a reset. A shared read transaction may span
 * several reads and is closed before a write or a batch starts.
 */
#include "platform/desktop/SqliteStore.h"

#include <sqlite3.h>

#include <signal.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/Log.h"

namespace qm {

namespace {

// Stored in the kind column; never renumber, files in the field hold them.
constexpr int kKindInt = 1;
// Kept beside the value so that rowKind can compare what was meant with the type SQLite really
// stored.
constexpr int kKindFloat = 2;
constexpr int kKindText = 3;

// Puts a cached statement back for its next use, whatever path the caller leaves by.
struct StatementReset {
    sqlite3_stmt* s;
    ~StatementReset() {
        // A SELECT that stopped on a row holds its read lock until the reset. The reset keeps the
        // bindings, so they are cleared separately and no old value reaches the next use.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

std::string quotedPath(const std::string& path) { return "\"" + path + "\""; }

} // namespace

// Empty when the table is absent.
static std::vector<std::string> columnsOf(sqlite3* db, const std::string& table) {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1)", -1, &st, nullptr) != SQLITE_OK) return out;
    sqlite3_bind_text(st, 1, table.data(), int(table.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    sqlite3_finalize(st);
    return out;
}

// Runs a query and collects the first column of every row as text; false with the error.
static bool queryColumn(sqlite3* db, const char* sql, std::vector<std::string>* rows, std::string* why) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            rows->emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        // Stepping ends with SQLITE_DONE on success, so it is folded into SQLITE_OK and one test
        // covers prepare and step errors alike.
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    // The message is taken before the finalize, as a later call on the connection may replace it.
    // Rows read before an error stay in the list.
    if (rc != SQLITE_OK) *why = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return rc == SQLITE_OK;
}

// Why the file is not ours to use, or empty. Reads only.
static std::string foreignContent(sqlite3* db, const std::vector<TableShape>& tables) {
    std::string why;
    std::vector<std::string> rows;
    if (!queryColumn(db, "PRAGMA quick_check", &rows, &why)) return why;
    // A sound database answers with the single row "ok"; otherwise the rows describe the damage,
    // and the first one goes into the message, cut to 120 characters.
    if (rows.size() != 1 || rows[0] != "ok")
        return "it is damaged (" + (rows.empty() ? std::string("no answer") : rows[0].substr(0, 120)) + ")";
    rows.clear();
    if (!queryColumn(db, "PRAGMA application_id", &rows, &why)) return why;
    long long appId = rows.empty() ? 0 : std::atoll(rows[0].c_str());
    // 0 is what SQLite reports for a file nobody has marked, such as a new one, so it passes and
    // the tables below decide.
    if (appId != 0 && appId != kApplicationId) return "it belongs to another program (application id " + rows[0] + ")";
    rows.clear();
    if (!queryColumn(db, "PRAGMA user_version", &rows, &why)) return why;
    long long version = rows.empty() ? 0 : std::atoll(rows[0].c_str());
    if (version > kSchemaVersion) return "it was written by a newer version of the game (schema " + rows[0] + ")";
    rows.clear();
    if (!queryColumn(db,
                     "SELECT type || ' ' || name FROM sqlite_master WHERE NOT (type = 'index' AND name LIKE "
                     "'sqlite_autoindex_%') ORDER BY name",
                     &rows, &why))
        return why;
    // Whatever the file holds must be one of the given tables; an empty database has no rows here
    // and passes. Indexes that SQLite makes itself for keys were left out by the query.
    for (auto& row : rows) {
        // Split at the first space, so a name with spaces stays whole: "table my saves" gives
        // "table" and "my saves".
        std::string type = row.substr(0, row.find(' '));
        std::string name = row.substr(row.find(' ') + 1);
        auto shape = std::find_if(tables.begin(), tables.end(), [&](const TableShape& t) { return t.name == name; });
        if (type != "table" || shape == tables.end()) return "it holds a " + type + " \"" + name + "\" that is not the game's";
        std::vector<std::string> have = columnsOf(db, name), want = shape->columns;
        // Sorted on both sides because column order does not matter. Names are compared, not
        // declared types.
        std::sort(have.begin(), have.end());
        std::sort(want.begin(), want.end());
        if (have != want) return "its table \"" + name + "\" belongs to something else (other columns)";
    }
    return "";
}

// Returns an open connection that the caller must close, or null with the reason in error. The
// checks run from the cheapest to the ones that read the whole file, and the first change to
// existing content comes after all of them.
sqlite3* openDatabaseFile(const std::string& path, const std::vector<TableShape>& tables, std::string* error) {
    auto fail = [&](sqlite3* db, const std::string& why) -> sqlite3* {
        // SQLite can hand out a connection even when opening fails, and it must still be closed.
        // The reason is already copied into a string by then, so closing can't invalidate it.
        if (db) sqlite3_close_v2(db);
        if (error) *error = "cannot use " + quotedPath(path) + ": " + why;
        return nullptr;
    };
    if (path.empty()) return fail(nullptr, "no file name given");
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return fail(nullptr, "it is a folder");
    // A path that does not exist passes, and SQLite creates the file.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
        return fail(nullptr, "it is not a regular file");

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(db, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db, 1);
    // Waits up to two seconds for a lock held by another connection before a call fails as busy.
    sqlite3_busy_timeout(db, 2000);

    // Opening is lazy: nothing has touched the file yet. Everything up to the journal mode only
    // reads, so a refused file is left exactly as it was.
    std::string why;
    std::vector<std::string> rows;
    // The first real read, so a file that is not a database is refused here.
    if (!queryColumn(db, "SELECT count(*) FROM sqlite_master", &rows, &why)) return fail(db, why);
    // A file the OS will not let us write is opened read-only without an error; refuse it here
    // rather than failing every write later.
    if (sqlite3_db_readonly(db, "main") == 1) return fail(db, "it cannot be written");
    why = foreignContent(db, tables);
    if (!why.empty()) return fail(db, why);

    sqlite3_stmt* mode = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &mode, nullptr);
    std::string got;
    if (rc == SQLITE_OK && sqlite3_step(mode) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(mode, 0);
        got = t ? reinterpret_cast<const char*>(t) : "";
    } else {
        why = sqlite3_errmsg(db);
    }
    sqlite3_finalize(mode);
    if (got.empty()) return fail(db, "cannot set the journal mode: " + why);
    if (got != "wal") logWarn(quotedPath(path) + " stays in journal mode " + got + " (WAL unavailable)");

    char* msg = nullptr;
    // This setting belongs to the connection and is not stored in the file, so it is made at each
    // open.
    if (sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, &msg) != SQLITE_OK) {
        why = msg ? msg : "unknown error";
        sqlite3_free(msg);
        return fail(db, why);
    }
    return db;
}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string* error) {
    // These columns must match the CREATE TABLE statements in prepare. A column added in one place
    // alone would make the next open refuse the game's own file.
    sqlite3* db = openDatabaseFile(path,
                                   {{"state", {"key", "kind", "value"}},
                                    {"notifications", {"id", "title", "message", "due", "shown"}},
                                    {"host", {"key", "value"}}},
                                   error);
    if (!db) return nullptr;
    // From here the store owns the connection, so when prepare fails the destructor closes it.
    std::unique_ptr<SqliteStore> store(new SqliteStore(db, path));
    if (!store->prepare(error)) return nullptr;
    return store;
}

SqliteStore::SqliteStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) { readHooks(); }

SqliteStore::~SqliteStore() {
    // The statements go before the connection: sqlite3_close_v2 keeps a connection alive while
    // statements on it remain.
    for (sqlite3_stmt* s : {get_, put_, del_, delAll_, keys_, beginRead_, endRead_}) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
}

bool SqliteStore::exec(const char* sql, std::string* why) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    // The text is copied before it is freed. Without a message from sqlite3_exec the connection's
    // last error is used.
    if (why) *why = msg ? msg : sqlite3_errmsg(db_);
    sqlite3_free(msg);
    return false;
}

bool SqliteStore::prepare(std::string* error) {
    // The schedule's tables are the host's, but they live here so one commit covers both.
    std::string why;
    // Written in the same transaction as the tables, so a file has both or neither. foreignContent
    // reads these marks at the next open.
    const std::string mark = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                             ";PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
    // The value column has no declared type on purpose: SQLite then stores integers, floats and
    // text as bound, which rowKind depends on. IF NOT EXISTS lets the script run at every open.
    if (!exec(("BEGIN IMMEDIATE;"
              "CREATE TABLE IF NOT EXISTS state("
              "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
              "CREATE TABLE IF NOT EXISTS notifications("
              "id INTEGER PRIMARY KEY, title TEXT NOT NULL, message TEXT NOT NULL,"
              " due INTEGER NOT NULL, shown INTEGER NOT NULL DEFAULT 0);"
              "CREATE TABLE IF NOT EXISTS host(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;"
              + mark + "COMMIT;").c_str(),
              &why)) {
        // A statement that fails part way leaves the transaction open. If BEGIN itself failed
        // there is nothing to roll back, and that error is ignored.
        exec("ROLLBACK", nullptr);
        if (error) *error = "cannot use " + quotedPath(path_) + ": " + why;
        return false;
    }
    struct {
        sqlite3_stmt** out;
        const char* sql;
    } const statements[] = {
        {&get_, "SELECT kind, value FROM state WHERE key = ?1"},
        {&put_, "INSERT INTO state(key, kind, value) VALUES(?1, ?2, ?3) "
                "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&del_, "DELETE FROM state WHERE key = ?1"},
        {&delAll_, "DELETE FROM state"},
        {&keys_, "SELECT key FROM state ORDER BY key"},
        {&beginRead_, "BEGIN DEFERRED"},
        {&endRead_, "COMMIT"},
    };
    // Has to follow the script above, since SQLite can compile these statements only when the
    // tables exist.
    for (auto& s : statements) {
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.out, nullptr) != SQLITE_OK) {
            // Typically a "state" table of another program with other columns.
            if (error) *error = "cannot use " + quotedPath(path_) + ": " + sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

// Leaves get_ standing on the row, so the caller can read its columns until its StatementReset
// runs. A failed read is logged and then looks like a missing key.
bool SqliteStore::seek(const std::string& key) {
    sqlite3_bind_text(get_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) logError("state read of \"" + key + "\" failed: " + sqlite3_errmsg(db_));
    return false;
}

// Call after seek has returned true. Both the kind column and the stored type must agree, or the
// value counts as unreadable.
ValueKind SqliteStore::rowKind(const std::string& key) {
    int kind = sqlite3_column_int(get_, 0);
    int type = sqlite3_column_type(get_, 1);
    if (kind == kKindInt && type == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(get_, 1);
        // SQLite integers have 64 bits. A stored 3000000000 does not fit an int, so it falls
        // through to the warning and the getter returns its default instead of a truncated number.
        if (v >= INT_MIN && v <= INT_MAX) return ValueKind::Int;
    } else if (kind == kKindFloat && type == SQLITE_FLOAT) {
        return ValueKind::Float;
    } else if (kind == kKindText && type == SQLITE_TEXT) {
        return ValueKind::Text;
    }
    logWarn("state key \"" + key + "\" has a bad stored value (kind " + std::to_string(kind) + ", type " +
            std::to_string(type) + "); read as the default");
    return ValueKind::None;
}

// Tells whether the row exists, even when its value is bad; kindOf answers None for such a row.
bool SqliteStore::hasKey(const std::string& key) {
    StatementReset r{get_};
    return seek(key);
}

ValueKind SqliteStore::kindOf(const std::string& key) {
    StatementReset r{get_};
    return seek(key) ? rowKind(key) : ValueKind::None;
}

// Kinds are not converted: a key saved with setFloat gives def here.
int SqliteStore::getInt(const std::string& key, int def) {
    StatementReset r{get_};
    if (!seek(key) || rowKind(key) != ValueKind::Int) return def;
    return int(sqlite3_column_int64(get_, 1));
}

float SqliteStore::getFloat(const std::string& key, float def) {
    StatementReset r{get_};
    if (!seek(key) || rowKind(key) != ValueKind::Float) return def;
    return float(sqlite3_column_double(get_, 1));
}

std::string SqliteStore::getText(const std::string& key, const std::string& def) {
    StatementReset r{get_};
    if (!seek(key) || rowKind(key) != ValueKind::Text) return def;
    const unsigned char* t = sqlite3_column_text(get_, 1);
    // The length comes from SQLite and not from a terminator, so text with zero bytes inside comes
    // back whole.
    int n = sqlite3_column_bytes(get_, 1);
    return t ? std::string(reinterpret_cast<const char*>(t), size_t(n)) : std::string();
}

void SqliteStore::readHooks() {
#ifdef QM_TEST_HOOKS
    if (const char* c = std::getenv("QM_STORE_CRASH_AT")) crashAt_ = std::atol(c);
    trace_ = std::getenv("QM_STORE_TRACE") != nullptr;
    if (const char* f = std::getenv("QM_STORE_FAIL_AT")) {
        char* end = nullptr;
        failFrom_ = std::strtol(f, &end, 10);
        long count = (end && *end == ':') ? std::atol(end + 1) : 1;
        // "5:3" makes writes 5, 6 and 7 fail; a plain "5" fails that one alone, as does a count
        // below 1.
        failTo_ = failFrom_ + std::max(count, 1L) - 1;
    }
#endif
}

// Counts from the writes so far: after 10 writes, a count of 2 fails numbers 11 and 12. A count of
// 0 gives an empty range, which ends an earlier one.
void SqliteStore::failNextWrites(long count) {
    failFrom_ = writes_ + 1;
    failTo_ = writes_ + count;
}

// Numbers each attempt, commits and trial writes included, so a test can aim at one of them. False
// tells the caller to act as if the disk were full.
bool SqliteStore::writePoint() {
    ++writes_;
    if (crashAt_ > 0 && writes_ == crashAt_) {
        // SIGKILL ends the process with no handlers or destructors, as a crash would, so buffered
        // output has to be flushed first.
        std::fflush(nullptr);
        raise(SIGKILL);
    }
    return !(failFrom_ > 0 && writes_ >= failFrom_ && writes_ <= failTo_);
}

// One read transaction for the reads of readTogether: without it each read takes and drops
// the file's read lock on its own.
void SqliteStore::beginReads() {
    // With a transaction already open the reads belong to it, and a second BEGIN would be an
    // error. If starting one fails, the reads still work, each with its own lock.
    if (!sqlite3_get_autocommit(db_)) return;
    sharedRead_ = sqlite3_step(beginRead_) == SQLITE_DONE;
    sqlite3_reset(beginRead_);
}

void SqliteStore::endReads() {
    if (!sharedRead_) return;
    sharedRead_ = false;
    bool ended = sqlite3_step(endRead_) == SQLITE_DONE;
    sqlite3_reset(endRead_);
    // Nothing was written in it, so letting it go either way leaves the file as it was.
    if (!ended) rollbackBatch();
}

bool SqliteStore::stepWrite(sqlite3_stmt* statement, const std::string& what) {
    // Otherwise the write would join the open read transaction and not be committed by its own
    // step.
    endReads();
    // A skipped write is not counted, and writeDone is not called for it. The caller's
    // StatementReset still clears the bindings.
    if (skipWrite()) return false;
    bool ok = writePoint();
    if (trace_) std::fprintf(stderr, "store write %ld: %s%s\n", writes_, what.c_str(), inTransaction() ? " (in an operation)" : "");
    if (!ok) {
        logError(what + " in " + quotedPath(path_) + " failed: database or disk is full (test hook)");
    } else if (sqlite3_step(statement) != SQLITE_DONE) {
        // The message is read before the reset below.
        logError(what + " in " + quotedPath(path_) + " failed: " + sqlite3_errmsg(db_));
        ok = false;
    }
    sqlite3_reset(statement);
    writeDone(ok);
    return ok;
}

bool SqliteStore::beginBatch() {
    endReads();
    std::string why;
    // IMMEDIATE takes the write lock now, so a file locked by someone else fails here and not in
    // the middle of the batch.
    if (exec("BEGIN IMMEDIATE", &why)) return true;
    logError("cannot start a transaction in " + quotedPath(path_) + ": " + why);
    return false;
}

// Does not roll back by itself: after false the transaction may still be open, and rollbackBatch
// ends it.
bool SqliteStore::commitBatch() {
    std::string why;
    bool room = writePoint();
    if (trace_) std::fprintf(stderr, "store write %ld: commit\n", writes_);
    if (!room) {
        why = "database or disk is full (test hook)";
    } else if (exec("COMMIT", &why)) {
        return true;
    }
    logError("saving to " + quotedPath(path_) + " failed: " + why);
    return false;
}

void SqliteStore::rollbackBatch() {
    // SQLite may already have rolled back on its own after a full disk or an I/O error.
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK", nullptr);
}

bool SqliteStore::trialWrite() {
    // About as much as an operation writes, so a disk with room for a few bytes only still fails.
    static const std::string kKey = "store_trial";
    static const std::string kValue(16384, '.');
    endReads();
    sqlite3_stmt* put = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT INTO host(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
                                "excluded.value", -1, &put, nullptr) != SQLITE_OK)
        return false;
    // SQLITE_STATIC makes SQLite use the bytes without a copy, which holds because both strings
    // are static and outlive the statement.
    sqlite3_bind_text(put, 1, kKey.data(), int(kKey.size()), SQLITE_STATIC);
    sqlite3_bind_text(put, 2, kValue.data(), int(kValue.size()), SQLITE_STATIC);
    // Outside a transaction the insert commits by itself, so success means the file really took
    // the data. The conflict clause lets it overwrite a row left by an earlier trial.
    bool ok = writePoint() && sqlite3_step(put) == SQLITE_DONE;
    sqlite3_finalize(put);
    // The trial row only measures room; it is not kept in the player's file.
    if (ok) exec("DELETE FROM host WHERE key = 'store_trial'", nullptr);
    return ok;
}

// The caller has already bound kind and value as parameters 2 and 3; this adds the key, runs the
// write and clears all three. Nothing is returned: stepWrite logs a failure and passes it to
// writeDone.
void SqliteStore::finishWrite(const std::string& key, const char* what) {
    StatementReset r{put_};
    sqlite3_bind_text(put_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    stepWrite(put_, std::string("state write (") + what + ") of \"" + key + "\"");
}

void SqliteStore::setInt(const std::string& key, int value) {
    // Binding works on a statement that has been reset, which the previous finishWrite saw to.
    sqlite3_bind_int(put_, 2, kKindInt);
    sqlite3_bind_int(put_, 3, value);
    finishWrite(key, "int");
}

void SqliteStore::setFloat(const std::string& key, float value) {
    sqlite3_bind_int(put_, 2, kKindFloat);
    // Each float fits a double exactly, so getFloat returns the same value. SQLite stores NaN as
    // NULL, which reads back as the default.
    sqlite3_bind_double(put_, 3, double(value));
    finishWrite(key, "float");
}

void SqliteStore::setText(const std::string& key, const std::string& value) {
    sqlite3_bind_int(put_, 2, kKindText);
    sqlite3_bind_text(put_, 3, value.data(), int(value.size()), SQLITE_TRANSIENT);
    finishWrite(key, "text");
}

// Deleting a key that is not there changes no row and still counts as a success.
void SqliteStore::deleteKey(const std::string& key) {
    StatementReset r{del_};
    sqlite3_bind_text(del_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    stepWrite(del_, "state delete of \"" + key + "\"");
}

// Clears the state table; notifications and host keep their rows.
void SqliteStore::deleteAll() {
    StatementReset r{delAll_};
    stepWrite(delAll_, "clearing the state");
}

std::vector<std::string> SqliteStore::keys() {
    StatementReset r{keys_};
    std::vector<std::string> out;
    int rc;
    while ((rc = sqlite3_step(keys_)) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(keys_, 0);
        int n = sqlite3_column_bytes(keys_, 0);
        out.emplace_back(t ? reinterpret_cast<const char*>(t) : "", size_t(n));
    }
    // After an error the list holds the keys read so far, and the log is the one sign that it is
    // incomplete.
    if (rc != SQLITE_DONE) logError("listing the state keys failed: " + std::string(sqlite3_errmsg(db_)));
    return out;
}

} // namespace qm

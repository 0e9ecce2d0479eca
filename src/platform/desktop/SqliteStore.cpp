#include "platform/desktop/SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "engine/Log.h"

namespace qm {

namespace {

// Stored in the kind column; never renumber, files in the field hold them.
constexpr int kKindInt = 1;
constexpr int kKindFloat = 2;
constexpr int kKindText = 3;

// Puts a cached statement back for its next use, whatever path the caller leaves by.
struct StatementReset {
    sqlite3_stmt* s;
    ~StatementReset() {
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

sqlite3* openDatabaseFile(const std::string& path, const std::vector<TableShape>& tables, std::string* error) {
    auto fail = [&](sqlite3* db, const std::string& why) -> sqlite3* {
        if (db) sqlite3_close_v2(db);
        if (error) *error = "cannot use " + quotedPath(path) + ": " + why;
        return nullptr;
    };
    if (path.empty()) return fail(nullptr, "no file name given");
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return fail(nullptr, "it is a folder");

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(db, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);

    // Opening is lazy: nothing has touched the file yet. Read the schema first so a file that is
    // not a database is refused before any write (journal mode, table creation) could change it.
    sqlite3_stmt* probe = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(probe);
        if (rc == SQLITE_ROW) rc = SQLITE_OK;
    }
    std::string why = rc == SQLITE_OK ? "" : sqlite3_errmsg(db);
    sqlite3_finalize(probe);
    if (rc != SQLITE_OK) return fail(db, why);
    // A file the OS will not let us write is opened read-only without an error; refuse it here
    // rather than dropping every write later.
    if (sqlite3_db_readonly(db, "main") == 1) return fail(db, "it cannot be written");
    for (auto& t : tables) {
        std::vector<std::string> have = columnsOf(db, t.name);
        if (have.empty()) continue;
        for (auto& c : t.columns)
            if (std::find(have.begin(), have.end(), c) == have.end())
                return fail(db, "its table \"" + t.name + "\" belongs to something else (no column " + c + ")");
    }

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
    if (sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, &msg) != SQLITE_OK) {
        why = msg ? msg : "unknown error";
        sqlite3_free(msg);
        return fail(db, why);
    }
    return db;
}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string* error) {
    sqlite3* db = openDatabaseFile(path, {{"state", {"key", "kind", "value"}}}, error);
    if (!db) return nullptr;
    std::unique_ptr<SqliteStore> store(new SqliteStore(db, path));
    if (!store->prepare(error)) return nullptr;
    return store;
}

SqliteStore::SqliteStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

SqliteStore::~SqliteStore() {
    for (sqlite3_stmt* s : {get_, put_, del_, delAll_, keys_}) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
}

bool SqliteStore::prepare(std::string* error) {
    char* msg = nullptr;
    if (sqlite3_exec(db_,
                     "CREATE TABLE IF NOT EXISTS state("
                     "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID",
                     nullptr, nullptr, &msg) != SQLITE_OK) {
        if (error) *error = "cannot use " + quotedPath(path_) + ": " + (msg ? msg : "cannot create the state table");
        sqlite3_free(msg);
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
    };
    for (auto& s : statements) {
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.out, nullptr) != SQLITE_OK) {
            // Typically a "state" table of another program with other columns.
            if (error) *error = "cannot use " + quotedPath(path_) + ": " + sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

bool SqliteStore::seek(const std::string& key) {
    sqlite3_bind_text(get_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) logError("state read of \"" + key + "\" failed: " + sqlite3_errmsg(db_));
    return false;
}

ValueKind SqliteStore::rowKind(const std::string& key) {
    int kind = sqlite3_column_int(get_, 0);
    int type = sqlite3_column_type(get_, 1);
    if (kind == kKindInt && type == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(get_, 1);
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

bool SqliteStore::hasKey(const std::string& key) {
    StatementReset r{get_};
    return seek(key);
}

ValueKind SqliteStore::kindOf(const std::string& key) {
    StatementReset r{get_};
    return seek(key) ? rowKind(key) : ValueKind::None;
}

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
    int n = sqlite3_column_bytes(get_, 1);
    return t ? std::string(reinterpret_cast<const char*>(t), size_t(n)) : std::string();
}

void SqliteStore::finishWrite(const std::string& key, const char* what) {
    StatementReset r{put_};
    sqlite3_bind_text(put_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(put_) != SQLITE_DONE)
        logError(std::string("state write (") + what + ") of \"" + key + "\" to " + quotedPath(path_) +
                 " failed: " + sqlite3_errmsg(db_));
}

void SqliteStore::setInt(const std::string& key, int value) {
    sqlite3_bind_int(put_, 2, kKindInt);
    sqlite3_bind_int(put_, 3, value);
    finishWrite(key, "int");
}

void SqliteStore::setFloat(const std::string& key, float value) {
    sqlite3_bind_int(put_, 2, kKindFloat);
    sqlite3_bind_double(put_, 3, double(value));
    finishWrite(key, "float");
}

void SqliteStore::setText(const std::string& key, const std::string& value) {
    sqlite3_bind_int(put_, 2, kKindText);
    sqlite3_bind_text(put_, 3, value.data(), int(value.size()), SQLITE_TRANSIENT);
    finishWrite(key, "text");
}

void SqliteStore::deleteKey(const std::string& key) {
    StatementReset r{del_};
    sqlite3_bind_text(del_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(del_) != SQLITE_DONE)
        logError("state delete of \"" + key + "\" failed: " + std::string(sqlite3_errmsg(db_)));
}

void SqliteStore::deleteAll() {
    StatementReset r{delAll_};
    if (sqlite3_step(delAll_) != SQLITE_DONE)
        logError("clearing the state in " + quotedPath(path_) + " failed: " + sqlite3_errmsg(db_));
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
    if (rc != SQLITE_DONE) logError("listing the state keys failed: " + std::string(sqlite3_errmsg(db_)));
    return out;
}

} // namespace qm

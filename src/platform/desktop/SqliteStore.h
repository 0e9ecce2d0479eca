#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qm {

// A table the caller will use: either absent (the caller creates it) or having these columns.
struct TableShape {
    std::string name;
    std::vector<std::string> columns;
};

// Opens an SQLite file for reading and writing, creating it when it does not exist. Before
// anything writes to it, it reads the schema: a file that is not a database, cannot be read or
// written, or holds one of `tables` with other columns is left byte for byte as it was, and the
// answer is null with a message naming the file. On success the connection runs in WAL mode with
// synchronous=NORMAL (see SqliteStore for what that guarantees).
sqlite3* openDatabaseFile(const std::string& path, const std::vector<TableShape>& tables, std::string* error);

// The desktop state store: one SQLite file (state.db in the data folder), one row per key
// (key TEXT PRIMARY KEY, kind, value), kinds kept as KeyValueStore describes.
//
// Durability: every write is one autocommitted upsert through a cached prepared statement; it is
// in the WAL file before the call returns. With synchronous=NORMAL a commit survives the process
// being killed at any point after the call (the data sits in the OS page cache and is replayed
// from the WAL on the next open); only a power cut or OS crash may lose the last few commits,
// and even then the file stays consistent. Syncing every commit (FULL) would cost an fsync per
// write, which the game's write-on-every-change style cannot afford.
//
// Failures never throw: a write that fails is logged as an error and dropped; a read that fails,
// or finds a row whose stored value does not match its kind, logs and answers the default.
class SqliteStore : public KeyValueStore {
public:
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string* error);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool hasKey(const std::string& key) override;
    ValueKind kindOf(const std::string& key) override;
    int getInt(const std::string& key, int def = 0) override;
    void setInt(const std::string& key, int value) override;
    float getFloat(const std::string& key, float def = 0) override;
    void setFloat(const std::string& key, float value) override;
    std::string getText(const std::string& key, const std::string& def = "") override;
    void setText(const std::string& key, const std::string& value) override;
    void deleteKey(const std::string& key) override;
    void deleteAll() override;
    std::vector<std::string> keys() override;

    const std::string& path() const { return path_; }

private:
    SqliteStore(sqlite3* db, std::string path);
    bool prepare(std::string* error);
    // Steps the lookup for `key`; true with the statement on its row when the key exists.
    bool seek(const std::string& key);
    // Kind of the current lookup row; None (with a warning) when the row is malformed.
    ValueKind rowKind(const std::string& key);
    void finishWrite(const std::string& key, const char* what);

    sqlite3* db_;
    std::string path_;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* del_ = nullptr;
    sqlite3_stmt* delAll_ = nullptr;
    sqlite3_stmt* keys_ = nullptr;
};

} // namespace qm

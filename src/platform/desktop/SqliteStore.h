#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qm {

// The game's database file is marked as ours: this application_id, and user_version as the
// schema version. A file without the mark but holding only our tables (made before the mark
// existed) is taken and marked.
inline constexpr int kApplicationId = 0x514d4442;  // "QMDB"
inline constexpr int kSchemaVersion = 1;

// One table of the file, with exactly these columns.
struct TableShape {
    std::string name;
    std::vector<std::string> columns;
};

// Opens an SQLite file for reading and writing, creating it when it does not exist. Before
// anything writes to it, it checks the file: one that is not a database, cannot be read or
// written, fails `PRAGMA quick_check`, carries another program's application_id or a newer
// schema version, or holds any table, view, trigger or index other than `tables` (with exactly
// their columns) is left byte for byte as it was, and the answer is null with a message naming
// the file. On success the connection runs in WAL mode with synchronous=NORMAL (see SqliteStore
// for what that guarantees).
sqlite3* openDatabaseFile(const std::string& path, const std::vector<TableShape>& tables, std::string* error);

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
    // For the host sharing the file: steps a statement that writes, with the store's failure
    // accounting and test hooks; true when it was kept (or is pending in a transaction).
    bool stepWrite(sqlite3_stmt* statement, const std::string& what);
    sqlite3* handle() const { return db_; }
    // Writes made through this store so far in this process (what QM_STORE_CRASH_AT counts).
    long writeCount() const { return writes_; }
    // The next `count` writes fail as on a full disk (for tests; QM_STORE_FAIL_AT does the same
    // from the environment).
    void failNextWrites(long count);

protected:
    bool beginBatch() override;
    bool commitBatch() override;
    void rollbackBatch() override;
    bool trialWrite() override;
    void beginReads() override;
    void endReads() override;

private:
    SqliteStore(sqlite3* db, std::string path);
    bool prepare(std::string* error);
    // Steps the lookup for `key`; true with the statement on its row when the key exists.
    bool seek(const std::string& key);
    // Kind of the current lookup row; None (with a warning) when the row is malformed.
    ValueKind rowKind(const std::string& key);
    void finishWrite(const std::string& key, const char* what);
    // Counts one write; false when the fail hook says this one fails.
    bool writePoint();
    void readHooks();
    bool exec(const char* sql, std::string* why);

    sqlite3* db_;
    std::string path_;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* del_ = nullptr;
    sqlite3_stmt* delAll_ = nullptr;
    sqlite3_stmt* keys_ = nullptr;
    sqlite3_stmt* beginRead_ = nullptr;
    sqlite3_stmt* endRead_ = nullptr;
    static inline long writes_ = 0;  // per process, across reopenings (a scripted restart)
    long crashAt_ = 0;
    long failFrom_ = 0, failTo_ = 0;
    bool trace_ = false;  // QM_STORE_TRACE: each write on stderr
    bool sharedRead_ = false;  // a read transaction of readTogether is open
};

} // namespace qm

/*
 * Holds a key-value store to one contract in two implementations, in memory and on SQLite, then
 * tests what only a database file can show. The typed tests get a new store per test from the
 * implementation's make() and imitate a full disk through its breakWrites(). The SQLite tests work
 * in temporary folders: they reopen files, damage them, plant foreign tables in them, or kill a
 * forked child at its work and read what is left. Where a file is rewritten from outside, no store
 * has it open at that moment.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>

#include "engine/Log.h"
#include "TempDir.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "platform/desktop/SqliteStore.h"
#include "platform/fake/MemoryStore.h"

namespace fs = std::filesystem;
using namespace qm;

namespace {


// Replaces the whole file. Binary mode keeps the bytes exact, and the stream is flushed and closed
// when it goes out of scope, so the caller can open the file at once.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Seeds Total_cash = 500 at path, then runs body on the store in a child that dies by SIGKILL
// without closing it; status is the child's wait status.
void killChildAfter(const std::string& path, const std::function<void(SqliteStore&)>& body, int& status) {
    {
        // The inner scope closes this connection before the fork, because an SQLite connection
        // must not be carried over into a child process.
        auto s = SqliteStore::open(path, nullptr);
        ASSERT_TRUE(s);
        s->setInt("Total_cash", 500);
    }
    // Output still buffered here would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    // A fatal assertion returns from this helper only, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop their own test as well.
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto s = SqliteStore::open(path, nullptr);
        // _exit ends the child without running exit handlers or the rest of the test program.
        // Statuses 3 and 4 tell a failed open and a survived signal apart from the expected death
        // by SIGKILL.
        if (!s) _exit(3);
        body(*s);
        raise(SIGKILL);
        _exit(4);
    }
    // Waiting until the child is gone also means its file locks are released before the caller
    // opens the database again.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
}

// Runs SQL on a plain connection, bypassing the store and its checks, to prepare files the store
// itself would not write. On success msg stays null, which sqlite3_free accepts.
void rawExec(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
}

// ---- The same contract over both implementations ----

struct MemoryImpl {
    std::unique_ptr<KeyValueStore> make() { return std::make_unique<MemoryStore>(); }
    // Every write fails from now on (true) or works again (false), as a full disk would.
    static void breakWrites(KeyValueStore& s, bool broken) { static_cast<MemoryStore&>(s).setWritable(!broken); }
};

// Owns the temporary folder as well as the way to open a store in it, so the folder lives as long
// as the fixture that holds this object.
struct SqliteImpl {
    TempDir dir;
    std::unique_ptr<KeyValueStore> make() {
        std::string error;
        auto s = SqliteStore::open(dir.file("state.db"), &error);
        EXPECT_TRUE(s) << error;
        return s;
    }
    static void breakWrites(KeyValueStore& s, bool broken) {
        // The count only has to exceed the writes a test makes while the store is broken; 0 makes
        // writes work again.
        static_cast<SqliteStore&>(s).failNextWrites(broken ? 1000000 : 0);
    }
};

template <class Impl> class KeyValueStoreContract : public ::testing::Test {
protected:
    // The order of these two members matters: store is built from impl, and is destroyed before
    // it, so the database is closed before its folder object goes away.
    Impl impl;
    std::unique_ptr<KeyValueStore> store = impl.make();
};

struct ImplNames {
    // Gives the typed tests readable suffixes in place of the numbers 0 and 1.
    template <class T> static std::string GetName(int) {
        return std::is_same_v<T, MemoryImpl> ? "Memory" : "Sqlite";
    }
};

using Impls = ::testing::Types<MemoryImpl, SqliteImpl>;
TYPED_TEST_SUITE(KeyValueStoreContract, Impls, ImplNames);

TYPED_TEST(KeyValueStoreContract, MissingKeyReadsTheCallersDefault) {
    // The fixture is a template base class here, so its members are found only through this->.
    KeyValueStore& s = *this->store;
    EXPECT_FALSE(s.hasKey("absent"));
    EXPECT_EQ(s.kindOf("absent"), ValueKind::None);
    EXPECT_EQ(s.getInt("absent"), 0);
    EXPECT_EQ(s.getInt("absent", 7), 7);
    EXPECT_EQ(s.getFloat("absent"), 0.f);
    EXPECT_EQ(s.getFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(s.getText("absent"), "");
    EXPECT_EQ(s.getText("absent", "dflt"), "dflt");
    EXPECT_TRUE(s.keys().empty());
}

TYPED_TEST(KeyValueStoreContract, ValuesReadBackExactlyWithTheirKind) {
    KeyValueStore& s = *this->store;
    const int ints[] = {0, 1, -1, 500, INT_MIN, INT_MAX};
    // The default 42 is not among the values, so a read that fell back to the default could not
    // pass for a stored one. The floats below use 9 in the same way.
    for (int v : ints) {
        s.setInt("i", v);
        EXPECT_EQ(s.getInt("i", 42), v);
        EXPECT_EQ(s.kindOf("i"), ValueKind::Int);
    }
    // The comparison is exact on purpose, with no tolerance. 1e-38f lies below the smallest normal
    // float, so it also shows that subnormal values are kept.
    const float floats[] = {0.f, 0.1f, -3.5e30f, 1e-38f};
    for (float v : floats) {
        s.setFloat("f", v);
        EXPECT_EQ(s.getFloat("f", 9.f), v);
        EXPECT_EQ(s.kindOf("f"), ValueKind::Float);
    }
    // The explicit length 3 keeps the zero byte inside "a\0b", which a plain C string would cut to
    // "a". The text with a quote and an SQL statement must come back as data and leave the table
    // alone.
    const std::string texts[] = {"", "true", "h\xc3\xa9llo", std::string("a\0b", 3), std::string(10000, 'x'),
                                 "'; DROP TABLE state; --"};
    for (auto& v : texts) {
        s.setText("t", v);
        EXPECT_EQ(s.getText("t", "dflt"), v);
        EXPECT_EQ(s.kindOf("t"), ValueKind::Text);
    }
    // Each loop rewrote a single key, so three keys remain, listed in sorted order and not in the
    // order of writing.
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"f", "i", "t"}));
}

TYPED_TEST(KeyValueStoreContract, ReadingAnotherKindAnswersTheDefaultWithoutConverting) {
    KeyValueStore& s = *this->store;
    s.setInt("n", 5);
    s.setText("digits", "5");
    s.setFloat("x", 5.f);
    // Every default here differs from 5, so a conversion such as 5 to "5" would be noticed.
    EXPECT_EQ(s.getText("n", "d"), "d");
    EXPECT_EQ(s.getFloat("n", -1.f), -1.f);
    EXPECT_EQ(s.getInt("digits", -1), -1);
    EXPECT_EQ(s.getInt("x", -1), -1);
    EXPECT_EQ(s.getText("x", "d"), "d");
}

TYPED_TEST(KeyValueStoreContract, WritingAnotherKindReplacesValueAndKind) {
    KeyValueStore& s = *this->store;
    s.setInt("k", 3);
    s.setText("k", "three");
    EXPECT_EQ(s.kindOf("k"), ValueKind::Text);
    EXPECT_EQ(s.getInt("k", -1), -1);
    s.setFloat("k", 3.f);
    EXPECT_EQ(s.kindOf("k"), ValueKind::Float);
    EXPECT_EQ(s.getText("k", "gone"), "gone");
    // The three writes of different kinds share one entry, so a kind is not part of the key.
    EXPECT_EQ(s.keys().size(), 1u);
}

TYPED_TEST(KeyValueStoreContract, DeleteKeyAndDeleteAll) {
    KeyValueStore& s = *this->store;
    s.setInt("a", 1);
    s.setText("b", "2");
    s.deleteKey("a");
    // Deleting a key that was never written is allowed and must not disturb the others.
    s.deleteKey("never-there");
    EXPECT_FALSE(s.hasKey("a"));
    EXPECT_EQ(s.getInt("a", 9), 9);
    EXPECT_TRUE(s.hasKey("b"));
    s.deleteAll();
    EXPECT_FALSE(s.hasKey("b"));
    EXPECT_TRUE(s.keys().empty());
    s.setInt("a", 4);  // still usable afterwards
    EXPECT_EQ(s.getInt("a"), 4);
}

TYPED_TEST(KeyValueStoreContract, KeysAreSortedBytewise) {
    KeyValueStore& s = *this->store;
    std::vector<std::string> names = {"counter10_Bought", "counter1_Bought", "Total_cash", "a", "B", "\xc3\xa4", "a2"};
    for (auto& n : names) s.setInt(n, 1);
    // std::string compares bytes as unsigned values, which sets the expected order: "B" comes
    // before "a", "counter10_Bought" before "counter1_Bought" because '0' is less than '_', and
    // the key starting with byte 0xc3 comes last.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(s.keys(), names);
}

TYPED_TEST(KeyValueStoreContract, FlagIsTrueOnlyForTheIntOne) {
    KeyValueStore& s = *this->store;
    struct Case {
        const char* what;
        std::function<void(KeyValueStore&)> put;
        bool expected;
    } const cases[] = {
        {"int 1", [](KeyValueStore& st) { st.setInt("flag", 1); }, true},
        {"int 0", [](KeyValueStore& st) { st.setInt("flag", 0); }, false},
        {"int 2", [](KeyValueStore& st) { st.setInt("flag", 2); }, false},
        {"int -1", [](KeyValueStore& st) { st.setInt("flag", -1); }, false},
        {"text 1", [](KeyValueStore& st) { st.setText("flag", "1"); }, false},
        {"float 1", [](KeyValueStore& st) { st.setFloat("flag", 1.f); }, false},
        {"missing", [](KeyValueStore& st) { st.deleteKey("flag"); }, false},
        {"setFlag true", [](KeyValueStore& st) { setFlag(st, "flag", true); }, true},
        {"setFlag false", [](KeyValueStore& st) { setFlag(st, "flag", false); }, false},
    };
    // The cases share one key and run in order, so each put must fully replace what the case
    // before it left, including its kind.
    for (auto& c : cases) {
        c.put(s);
        EXPECT_EQ(getFlag(s, "flag"), c.expected) << c.what;
    }
    setFlag(s, "flag", true);
    EXPECT_EQ(s.kindOf("flag"), ValueKind::Int);
    EXPECT_EQ(s.getInt("flag"), 1);
}

TYPED_TEST(KeyValueStoreContract, IntArraysReadBackWithLengthAndValues) {
    KeyValueStore& s = *this->store;
    std::vector<int> seventy(70, 0);
    seventy[0] = 1;
    const std::vector<int> cases[] = {{}, {0}, {1, 0, 0}, {INT_MIN, -1, INT_MAX}, seventy};
    for (auto& v : cases) {
        // The same key is reused, so a shorter array must not keep elements of a longer one: {1,
        // 0, 0} is read back after {0}, and the 70 elements come last.
        setIntArray(s, "arr", v);
        EXPECT_EQ(getIntArray(s, "arr"), v);
    }
    // An empty array and a missing one read the same through getIntArray; hasKey is what tells
    // them apart.
    setIntArray(s, "arr", {});
    EXPECT_TRUE(s.hasKey("arr"));  // an empty array is still written
    EXPECT_TRUE(getIntArray(s, "missing").empty());
}

TYPED_TEST(KeyValueStoreContract, MalformedIntArrayReadsEmptyWithAWarning) {
    KeyValueStore& s = *this->store;
    // Only plain decimal numbers joined by single commas are accepted. 2147483648 and -2147483649
    // are each one step outside the int range and make the whole array unreadable, not a clamped
    // value.
    const char* bad[] = {"1,,2", "1, 2", " 1", "1,", ",1", "abc", "1;2", "+1", "2147483648", "-2147483649", "1.5"};
    for (const char* text : bad) {
        s.setText("arr", text);
        // A new capture per case, so a warning logged for an earlier text cannot satisfy this one.
        // The write stays outside it, as only the read is being judged.
        LogCapture log;
        EXPECT_TRUE(getIntArray(s, "arr").empty()) << text;
        EXPECT_TRUE(log.contains("\"arr\"")) << text;
        EXPECT_EQ(s.getText("arr"), text) << "a read never repairs the stored value";
    }
    // A value of the wrong kind is treated like malformed text: empty result and a warning, unlike
    // a missing key, which is silent.
    s.setInt("arr", 3);
    LogCapture log;
    EXPECT_TRUE(getIntArray(s, "arr").empty());
    EXPECT_TRUE(log.contains("\"arr\""));
}

// ---- Transactions and failed writes ----

TYPED_TEST(KeyValueStoreContract, ATransactionKeepsAllItsWritesAndReadsSeeThemPending) {
    KeyValueStore& s = *this->store;
    s.setInt("Total_cash", 100);
    bool ok = s.transaction([&] {
        // Reads the balance inside the operation: 100 - 40 = 60 is pending here and becomes
        // permanent only when the outermost transaction ends.
        s.setInt("Total_cash", s.getInt("Total_cash") - 40);
        EXPECT_EQ(s.getInt("Total_cash"), 60) << "a read inside sees the pending write";
        s.setText("UpgradingCounterList", "##_4_");
        // A nested operation joins the outer one.
        EXPECT_TRUE(s.transaction([&] { s.setInt("counter4_upgradeNo", 2); }));
        EXPECT_TRUE(s.inTransaction());
    });
    EXPECT_TRUE(ok);
    EXPECT_FALSE(s.inTransaction());
    EXPECT_EQ(s.getInt("Total_cash"), 60);
    EXPECT_EQ(s.getText("UpgradingCounterList"), "##_4_");
    EXPECT_EQ(s.getInt("counter4_upgradeNo"), 2);
    EXPECT_FALSE(s.writesFailing());
}

TYPED_TEST(KeyValueStoreContract, AFailedWriteKeepsNothingOfItsOperationUntilWritesWorkAgain) {
    KeyValueStore& s = *this->store;
    // These values are written while the store still works, so the checks below can tell a
    // rollback to them from a loss of the data.
    s.setInt("Total_cash", 100);
    s.setText("UpgradingCounterList", "");
    LogCapture log;
    bool ok = s.transaction([&] {
        s.setInt("Total_cash", 60);
        TypeParam::breakWrites(s, true);
        s.setText("UpgradingCounterList", "##_4_");
        // Writes work again before the operation ends, so only the memory of the earlier failure
        // can make the transaction return false.
        TypeParam::breakWrites(s, false);
        s.setInt("counter4_upgradeNo", 2);  // after the failure: skipped, never kept alone
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(s.getInt("Total_cash"), 100) << "the money stays where it was";
    EXPECT_EQ(s.getText("UpgradingCounterList"), "");
    EXPECT_FALSE(s.hasKey("counter4_upgradeNo"));
    // The failing state outlives the operation, although the cause is already gone; a successful
    // canWrite() further down clears it.
    EXPECT_TRUE(s.writesFailing());
    EXPECT_TRUE(log.contains(kWritesFailingMessage));

    // Paying operations ask first: refused while a trial write still fails.
    TypeParam::breakWrites(s, true);
    EXPECT_FALSE(s.canWrite());
    EXPECT_FALSE(s.transaction([&] { s.setInt("Total_cash", 1); }));
    EXPECT_EQ(s.getInt("Total_cash"), 100);
    // A single write outside an operation fails the same way.
    s.setInt("volume", 3);
    EXPECT_FALSE(s.hasKey("volume"));
    TypeParam::breakWrites(s, false);
    // The order matters: this trial write succeeds and ends the failing state, which the next line
    // then observes.
    EXPECT_TRUE(s.canWrite());
    EXPECT_FALSE(s.writesFailing());
    EXPECT_TRUE(s.transaction([&] { s.setInt("Total_cash", 60); }));
    EXPECT_EQ(s.getInt("Total_cash"), 60);
}

TEST(SqliteStoreTest, AFullDiskFailsTheWholeOperationAndTheNextOneWorksOnceThereIsRoom) {
    // max_page_count makes SQLite answer SQLITE_FULL exactly as a full file system would.
    TempDir dir;
    auto s = SqliteStore::open(dir.file("state.db"), nullptr);
    ASSERT_TRUE(s);
    s->setInt("Total_cash", 500);
    // SQLite does not lower the limit below the file's present size, so asking for 1 page stops
    // the file from growing. The text of 200000 bytes needs about 49 pages of 4096 bytes, so the
    // second write of the operation cannot fit.
    sqlite3_exec(s->handle(), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);  // as small as it is now
    LogCapture log;
    bool ok = s->transaction([&] {
        s->setInt("Total_cash", 100);
        s->setText("big", std::string(200000, 'x'));
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(s->writesFailing());
    EXPECT_TRUE(log.contains("full")) << "the log names the cause";
    // The first write was small enough to succeed by itself; reading 500 shows it was undone
    // together with the large one.
    EXPECT_EQ(s->getInt("Total_cash"), 500);
    EXPECT_FALSE(s->hasKey("big"));
    EXPECT_FALSE(s->canWrite()) << "still full: the trial write fails";
    // The limit belongs to the connection, so it has to be raised through the same handle.
    sqlite3_exec(s->handle(), "PRAGMA max_page_count = 100000", nullptr, nullptr, nullptr);
    EXPECT_TRUE(s->canWrite());
    sqlite3_stmt* left = nullptr;
    // A trial write uses the host table, apart from the game's own keys, and has to be undone
    // after it has shown that the file accepts writes.
    ASSERT_EQ(sqlite3_prepare_v2(s->handle(), "SELECT count(*) FROM host WHERE key = 'store_trial'", -1, &left, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(left), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(left, 0), 0) << "the trial write leaves nothing in the file";
    // The statement must be finalized before the store is reset, since SQLite does not close a
    // connection that still has statements.
    sqlite3_finalize(left);
    s.reset();
    auto again = SqliteStore::open(dir.file("state.db"), nullptr);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getInt("Total_cash"), 500);
}

TEST(SqliteStoreTest, ACrashInsideAnOperationKeepsNoneOfIt) {
    TempDir dir;
    std::string path = dir.file("state.db");
    int status = 0;
    // The signal is raised inside the transaction, before its commit, so the raise in
    // killChildAfter is not reached. The seeded 500 is what has to survive.
    ASSERT_NO_FATAL_FAILURE(killChildAfter(path, [](SqliteStore& s) {
        s.transaction([&] {
            s.setInt("Total_cash", 100);
            s.setText("UpgradingCounterList", "##_4_");
            raise(SIGKILL);
        });
    }, status));
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    auto s = SqliteStore::open(path, nullptr);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getInt("Total_cash"), 500);
    EXPECT_FALSE(s->hasKey("UpgradingCounterList"));
}

TEST(IntArrayEncodingTest, IsCommaSeparatedDecimal) {
    EXPECT_EQ(encodeIntArray({1, 0, -3}), "1,0,-3");
    EXPECT_EQ(encodeIntArray({}), "");
    EXPECT_EQ(decodeIntArray("1,0,0"), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(decodeIntArray(""), std::vector<int>{});
    // Malformed text gives no value, while the empty string above gives an empty array, so a
    // caller can tell the two apart.
    EXPECT_FALSE(decodeIntArray("1,x"));
}

TEST(IntArrayEncodingTest, MissingArrayIsSilent) {
    MemoryStore s;
    LogCapture log;
    EXPECT_TRUE(getIntArray(s, "nothing").empty());
    EXPECT_TRUE(log.lines().empty());
}

// ---- SQLite file behaviour ----

TEST(SqliteStoreTest, ValuesOutliveTheConnection) {
    TempDir dir;
    std::string error;
    {
        // The inner scope destroys the first store, so the reads below come from the file through
        // a new connection.
        auto s = SqliteStore::open(dir.file("state.db"), &error);
        ASSERT_TRUE(s) << error;
        s->setInt("Total_cash", 500);
        s->setFloat("volume", 0.25f);
        s->setText("PlayerName", "Ann");
        setIntArray(*s, "levelDetail", {1, 0, 0});
    }
    auto s = SqliteStore::open(dir.file("state.db"), &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->getInt("Total_cash"), 500);
    EXPECT_EQ(s->getFloat("volume"), 0.25f);
    EXPECT_EQ(s->getText("PlayerName"), "Ann");
    EXPECT_EQ(getIntArray(*s, "levelDetail"), (std::vector<int>{1, 0, 0}));
}

TEST(SqliteStoreTest, RunsInWalMode) {
    TempDir dir;
    std::string error;
    auto s = SqliteStore::open(dir.file("state.db"), &error);
    ASSERT_TRUE(s) << error;
    sqlite3* db = nullptr;
    // WAL mode is recorded in the database file, so a separate plain connection can read it back
    // while the store is open.
    ASSERT_EQ(sqlite3_open(dir.file("state.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(SqliteStoreTest, RefusesAFileThatIsNotADatabaseAndLeavesItAsItWas) {
    std::string noise(4096, '\0');
    // A fixed seed makes the noise the same on every run, so a failure can be repeated.
    std::mt19937 gen(7);
    for (auto& c : noise) c = char(gen());
    // The length 16 takes in the closing zero byte, which is part of the SQLite file signature.
    // The file therefore starts like a database and is garbage only after that.
    std::string fakeHeader = std::string("SQLite format 3", 16) + std::string(200, '\x7f');
    struct Case {
        const char* what;
        std::string bytes;
    } const cases[] = {
        {"text", "Total_cash=500\nTotal_gem=50\n"},
        {"random bytes", noise},
        {"header then garbage", fakeHeader},
    };
    for (auto& c : cases) {
        TempDir dir;
        std::string path = dir.file("state.db");
        writeBytes(path, c.bytes);
        std::string error;
        LogCapture log;
        auto s = SqliteStore::open(path, &error);
        EXPECT_FALSE(s) << c.what;
        EXPECT_NE(error.find(path), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(readBytes(path) == c.bytes) << c.what << ": the file was changed";
        // A leftover -wal file would mean the file had been switched to WAL mode before it was
        // refused.
        EXPECT_FALSE(fs::exists(path + "-wal")) << c.what;
    }
}

TEST(SqliteStoreTest, RefusesAForeignDatabaseWithAnotherStateTable) {
    TempDir dir;
    std::string path = dir.file("state.db");
    // The table has the expected name but other columns, so a check by name alone would accept it.
    rawExec(path, "CREATE TABLE state(id INTEGER PRIMARY KEY, note TEXT); INSERT INTO state(note) VALUES('mine');");
    std::string before = readBytes(path);
    std::string error;
    EXPECT_FALSE(SqliteStore::open(path, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_TRUE(readBytes(path) == before) << "the foreign database was changed";
}

std::string pragmaOf(const std::string& path, const char* pragma) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, pragma, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// A database of the game from before it was marked: only the state table.
const char* kOldGameFile =
    "CREATE TABLE state(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
    "INSERT INTO state VALUES('Total_cash', 1, 500);";

// Runs one table of files through the same steps: build the file, perhaps corrupt it, keep a copy
// of its bytes, open it. A file that opens must end up marked with the game's id and schema
// version; a refused one must keep every byte. Most rows add a single oddity to a valid old file,
// so the refusal can be traced to that oddity.
TEST(SqliteStoreTest, OpensOnlyTheGamesOwnDatabaseAndLeavesAnyOtherAsItWas) {
    struct Case {
        const char* what;
        std::string sql;
        bool corruptAPage;
        bool opens;
    } const cases[] = {
        {"an older file of the game", kOldGameFile, false, true},
        {"an empty database", "", false, true},
        {"a file of the game with a table of something else",
         std::string(kOldGameFile) + "CREATE TABLE accounts(id INTEGER, owner TEXT);", false, false},
        {"an unrelated database", "CREATE TABLE photos(id INTEGER PRIMARY KEY, data BLOB);", false, false},
        {"a state table with an extra column",
         "CREATE TABLE state(key TEXT PRIMARY KEY, kind INTEGER, value, owner TEXT);", false, false},
        {"a state table of something else", "CREATE TABLE state(id INTEGER PRIMARY KEY, note TEXT);", false, false},
        {"another program's application id", std::string(kOldGameFile) + "PRAGMA application_id = 7;", false, false},
        {"a newer schema of the game",
         std::string(kOldGameFile) + "PRAGMA application_id = " + std::to_string(kApplicationId) +
             "; PRAGMA user_version = " + std::to_string(kSchemaVersion + 1) + ";",
         false, false},
        {"a trigger on our table",
         std::string(kOldGameFile) + "CREATE TRIGGER t AFTER INSERT ON state BEGIN SELECT 1; END;", false, false},
        {"a view", std::string(kOldGameFile) + "CREATE VIEW v AS SELECT * FROM state;", false, false},
        {"a corrupt page", kOldGameFile, true, false},
    };
    for (auto& c : cases) {
        TempDir dir;
        std::string path = dir.file("state.db");
        // A case without SQL gets a file of zero bytes, which SQLite takes as an empty database.
        if (!c.sql.empty()) rawExec(path, c.sql.c_str());
        else writeBytes(path, "");
        if (c.corruptAPage) {
            // Enough rows for a second page, then scribble over its b-tree header.
            std::string many = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                               "INSERT INTO state SELECT 'k' || i, 3, hex(randomblob(40)) FROM n;";
            // Each of the 400 rows holds 80 hex characters, at least 32000 bytes together, so the
            // table spreads over several pages.
            rawExec(path, many.c_str());
            std::string bytes = readBytes(path);
            // Guards the loop below: pages are taken as 4096 bytes, so offset 4096 is the start of
            // page 2 and must exist.
            ASSERT_GT(bytes.size(), 3 * 4096u);
            for (size_t i = 4096; i < 4096 + 64; ++i) bytes[i] = char(0x5a);
            writeBytes(path, bytes);
        }
        // Taken after the corruption, so the comparison below measures only what open() did.
        std::string before = readBytes(path);
        std::string error;
        LogCapture log;
        auto s = SqliteStore::open(path, &error);
        EXPECT_EQ(bool(s), c.opens) << c.what << ": " << error;
        if (c.opens) {
            // The old file carries 500 and must keep it while being marked; the empty database has
            // no such key and reads as 0.
            EXPECT_EQ(s->getInt("Total_cash"), c.sql.empty() ? 0 : 500) << c.what;
            // Closes the store first, so the marks are read from the file with no other connection
            // on it.
            s.reset();
            EXPECT_EQ(pragmaOf(path, "PRAGMA application_id"), std::to_string(kApplicationId)) << c.what;
            EXPECT_EQ(pragmaOf(path, "PRAGMA user_version"), std::to_string(kSchemaVersion)) << c.what;
            EXPECT_TRUE(SqliteStore::open(path, nullptr)) << c.what << ": opens again once marked";
        } else {
            EXPECT_NE(error.find(path), std::string::npos) << c.what << ": " << error;
            EXPECT_TRUE(readBytes(path) == before) << c.what << ": the file was changed";
            EXPECT_FALSE(fs::exists(path + "-wal")) << c.what;
        }
    }
}

TEST(SqliteStoreTest, RefusesPathsThatCannotBeOpened) {
    TempDir dir;
    // A folder in place of a file and a file in a folder that does not exist are both errors to
    // report; open() is not expected to create the missing folder.
    const std::string paths[] = {dir.path, dir.file("no-such-folder/state.db"), ""};
    for (auto& path : paths) {
        std::string error;
        EXPECT_FALSE(SqliteStore::open(path, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
        // The path is looked for with its quotes, so the message must delimit it clearly.
        EXPECT_NE(error.find("\"" + path + "\""), std::string::npos) << error;
    }
}

TEST(SqliteStoreTest, TamperedRowsReadAsTheDefaultWithAWarning) {
    TempDir dir;
    std::string path = dir.file("state.db");
    { ASSERT_TRUE(SqliteStore::open(path, nullptr)); }
    // The store was opened once above to create the table, then closed. Each row breaks one rule:
    // text under the int kind 1, a kind 9 that does not exist, 1099511627776 (2 to the power 40)
    // which does not fit an int, and NULL under the text kind 3.
    rawExec(path,
            "INSERT INTO state VALUES('textInIntKind', 1, 'abc');"
            "INSERT INTO state VALUES('unknownKind', 9, 5);"
            "INSERT INTO state VALUES('tooBig', 1, 1099511627776);"
            "INSERT INTO state VALUES('nullText', 3, NULL);");
    auto s = SqliteStore::open(path, nullptr);
    ASSERT_TRUE(s);
    struct Case {
        const char* key;
        std::function<bool(KeyValueStore&)> readsDefault;
    } const cases[] = {
        {"textInIntKind", [](KeyValueStore& st) { return st.getInt("textInIntKind", -7) == -7; }},
        {"unknownKind", [](KeyValueStore& st) { return st.getInt("unknownKind", -7) == -7; }},
        {"tooBig", [](KeyValueStore& st) { return st.getInt("tooBig", -7) == -7; }},
        {"nullText", [](KeyValueStore& st) { return st.getText("nullText", "d") == "d"; }},
    };
    for (auto& c : cases) {
        LogCapture log;
        EXPECT_TRUE(c.readsDefault(*s)) << c.key;
        EXPECT_TRUE(log.contains(std::string("\"") + c.key + "\"")) << c.key;
        // A damaged row still counts as present but has no usable kind, which sets it apart from a
        // missing key, where both answers are negative.
        EXPECT_TRUE(s->hasKey(c.key));
        EXPECT_EQ(s->kindOf(c.key), ValueKind::None);
    }
    s->setInt("tooBig", 3);  // a good write repairs it
    EXPECT_EQ(s->getInt("tooBig"), 3);
}

TEST(SqliteStoreTest, AWriteSurvivesTheProcessBeingKilledRightAfterIt) {
    TempDir dir;
    std::string path = dir.file("state.db");
    int status = 0;
    ASSERT_NO_FATAL_FAILURE(killChildAfter(path, [](SqliteStore& s) {
        s.setInt("Total_cash", 777);
        s.setText("PlayerName", "Ann");
    }, status));
    // Checking for SIGKILL itself rules out a child that left with status 3 or 4, where the writes
    // were perhaps never made.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child exited with " << status;
    // The connection never closed cleanly, so the writes are still only in the WAL.
    EXPECT_TRUE(fs::exists(path + "-wal"));

    std::string error;
    auto s = SqliteStore::open(path, &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->getInt("Total_cash"), 777);
    EXPECT_EQ(s->getText("PlayerName"), "Ann");
}

} // namespace

namespace {

// Reads shared in one read of the file: a write among them is still kept on its own, before it
// returns, and an operation among them still keeps all its writes. (The child's checks exit it
// with a status of their own instead of dying by the signal.)
TEST(StoreReadTogetherTest, WritesAmongTheReadsAreKeptAsAnywhere) {
    // inside runs in the child while a shared read is open; cash and name are what the parent must
    // find after the kill. A case that leaves the balance alone expects the seeded 500.
    struct Case {
        const char* what;
        std::function<void(SqliteStore&)> inside;
        int cash;
        const char* name;
    } cases[] = {
        {"a write", [](SqliteStore& s) { s.setInt("Total_cash", 700); }, 700, ""},
        {"an operation", [](SqliteStore& s) {
             s.transaction([&] {
                 s.setInt("Total_cash", 600);
                 s.setText("PlayerName", "Bo");
             });
         }, 600, "Bo"},
        {"a write, then reads", [](SqliteStore& s) {
             s.setText("PlayerName", "Cy");
             // An expectation that failed in the child would not reach the parent, so the child
             // exits with 6 instead, and the parent's WIFSIGNALED check fails and prints the
             // status.
             if (s.getInt("Total_cash") != 500) _exit(6);
         }, 500, "Cy"},
        {"nested shared reads", [](SqliteStore& s) {
             s.readTogether([&] {
                 if (s.getInt("Total_cash") != 500) _exit(6);
             });
             // The inner readTogether has returned but the outer one is still open, so this write
             // must be kept even between the two ends.
             s.setInt("Total_cash", 400);
         }, 400, ""},
    };
    for (auto& c : cases) {
        TempDir dir("qm-readtogether");
        std::string path = dir.file("state.db");
        int status = 0;
        ASSERT_NO_FATAL_FAILURE(killChildAfter(path, [&](SqliteStore& s) {
            s.readTogether([&] {
                // Reading first makes sure the shared read has really begun before the case
                // writes. Status 5 marks a failure here, 6 one inside a case.
                if (s.getInt("Total_cash") != 500) _exit(5);
                c.inside(s);
                raise(SIGKILL);  // still inside the shared read
            });
        }, status));
        ASSERT_TRUE(WIFSIGNALED(status)) << c.what << ": " << status;
        auto s = SqliteStore::open(path, nullptr);
        ASSERT_TRUE(s) << c.what;
        EXPECT_EQ(s->getInt("Total_cash"), c.cash) << c.what;
        EXPECT_EQ(s->getText("PlayerName"), c.name) << c.what;
    }
}

TEST(StoreReadTogetherTest, ReadsSeeTheStoreAndLeaveNoTransactionOpen) {
    TempDir dir("qm-readtogether");
    auto s = SqliteStore::open(dir.file("state.db"), nullptr);
    ASSERT_TRUE(s);
    s->setInt("a", 1);
    s->setText("b", "x");
    int a = 0;
    std::string b;
    s->readTogether([&] {
        a = s->getInt("a");
        b = s->getText("b");
    });
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, "x");
    // SQLite reports autocommit as on only when no transaction is open, so this shows the shared
    // read was ended on the connection.
    EXPECT_TRUE(sqlite3_get_autocommit(s->handle()));
    // A second connection sees a write made right after, as it would without the shared read.
    s->setInt("a", 2);
    // The first store stays open, so the value must come from a committed write and not from one
    // flushed on closing.
    auto other = SqliteStore::open(dir.file("state.db"), nullptr);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->getInt("a"), 2);
}

} // namespace

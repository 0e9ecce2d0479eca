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


void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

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
};

struct SqliteImpl {
    TempDir dir;
    std::unique_ptr<KeyValueStore> make() {
        std::string error;
        auto s = SqliteStore::open(dir.file("state.db"), &error);
        EXPECT_TRUE(s) << error;
        return s;
    }
};

template <class Impl> class KeyValueStoreContract : public ::testing::Test {
protected:
    Impl impl;
    std::unique_ptr<KeyValueStore> store = impl.make();
};

struct ImplNames {
    template <class T> static std::string GetName(int) {
        return std::is_same_v<T, MemoryImpl> ? "Memory" : "Sqlite";
    }
};

using Impls = ::testing::Types<MemoryImpl, SqliteImpl>;
TYPED_TEST_SUITE(KeyValueStoreContract, Impls, ImplNames);

TYPED_TEST(KeyValueStoreContract, MissingKeyReadsTheCallersDefault) {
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
    for (int v : ints) {
        s.setInt("i", v);
        EXPECT_EQ(s.getInt("i", 42), v);
        EXPECT_EQ(s.kindOf("i"), ValueKind::Int);
    }
    const float floats[] = {0.f, 0.1f, -3.5e30f, 1e-38f};
    for (float v : floats) {
        s.setFloat("f", v);
        EXPECT_EQ(s.getFloat("f", 9.f), v);
        EXPECT_EQ(s.kindOf("f"), ValueKind::Float);
    }
    const std::string texts[] = {"", "true", "h\xc3\xa9llo", std::string("a\0b", 3), std::string(10000, 'x'),
                                 "'; DROP TABLE state; --"};
    for (auto& v : texts) {
        s.setText("t", v);
        EXPECT_EQ(s.getText("t", "dflt"), v);
        EXPECT_EQ(s.kindOf("t"), ValueKind::Text);
    }
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"f", "i", "t"}));
}

TYPED_TEST(KeyValueStoreContract, ReadingAnotherKindAnswersTheDefaultWithoutConverting) {
    KeyValueStore& s = *this->store;
    s.setInt("n", 5);
    s.setText("digits", "5");
    s.setFloat("x", 5.f);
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
    EXPECT_EQ(s.keys().size(), 1u);
}

TYPED_TEST(KeyValueStoreContract, DeleteKeyAndDeleteAll) {
    KeyValueStore& s = *this->store;
    s.setInt("a", 1);
    s.setText("b", "2");
    s.deleteKey("a");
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
        setIntArray(s, "arr", v);
        EXPECT_EQ(getIntArray(s, "arr"), v);
    }
    setIntArray(s, "arr", {});
    EXPECT_TRUE(s.hasKey("arr"));  // an empty array is still written
    EXPECT_TRUE(getIntArray(s, "missing").empty());
}

TYPED_TEST(KeyValueStoreContract, MalformedIntArrayReadsEmptyWithAWarning) {
    KeyValueStore& s = *this->store;
    const char* bad[] = {"1,,2", "1, 2", " 1", "1,", ",1", "abc", "1;2", "+1", "2147483648", "-2147483649", "1.5"};
    for (const char* text : bad) {
        s.setText("arr", text);
        LogCapture log;
        EXPECT_TRUE(getIntArray(s, "arr").empty()) << text;
        EXPECT_TRUE(log.contains("\"arr\"")) << text;
        EXPECT_EQ(s.getText("arr"), text) << "a read never repairs the stored value";
    }
    s.setInt("arr", 3);
    LogCapture log;
    EXPECT_TRUE(getIntArray(s, "arr").empty());
    EXPECT_TRUE(log.contains("\"arr\""));
}

TEST(IntArrayEncodingTest, IsCommaSeparatedDecimal) {
    EXPECT_EQ(encodeIntArray({1, 0, -3}), "1,0,-3");
    EXPECT_EQ(encodeIntArray({}), "");
    EXPECT_EQ(decodeIntArray("1,0,0"), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(decodeIntArray(""), std::vector<int>{});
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
    std::mt19937 gen(7);
    for (auto& c : noise) c = char(gen());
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
        EXPECT_FALSE(fs::exists(path + "-wal")) << c.what;
    }
}

TEST(SqliteStoreTest, RefusesAForeignDatabaseWithAnotherStateTable) {
    TempDir dir;
    std::string path = dir.file("state.db");
    rawExec(path, "CREATE TABLE state(id INTEGER PRIMARY KEY, note TEXT); INSERT INTO state(note) VALUES('mine');");
    std::string before = readBytes(path);
    std::string error;
    EXPECT_FALSE(SqliteStore::open(path, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_TRUE(readBytes(path) == before) << "the foreign database was changed";
}

TEST(SqliteStoreTest, RefusesPathsThatCannotBeOpened) {
    TempDir dir;
    const std::string paths[] = {dir.path, dir.file("no-such-folder/state.db"), ""};
    for (auto& path : paths) {
        std::string error;
        EXPECT_FALSE(SqliteStore::open(path, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
        EXPECT_NE(error.find("\"" + path + "\""), std::string::npos) << error;
    }
}

TEST(SqliteStoreTest, TamperedRowsReadAsTheDefaultWithAWarning) {
    TempDir dir;
    std::string path = dir.file("state.db");
    { ASSERT_TRUE(SqliteStore::open(path, nullptr)); }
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
        EXPECT_TRUE(s->hasKey(c.key));
        EXPECT_EQ(s->kindOf(c.key), ValueKind::None);
    }
    s->setInt("tooBig", 3);  // a good write repairs it
    EXPECT_EQ(s->getInt("tooBig"), 3);
}

TEST(SqliteStoreTest, AWriteSurvivesTheProcessBeingKilledRightAfterIt) {
    TempDir dir;
    std::string path = dir.file("state.db");
    {
        auto s = SqliteStore::open(path, nullptr);
        ASSERT_TRUE(s);
        s->setInt("Total_cash", 500);
    }
    std::fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto s = SqliteStore::open(path, nullptr);
        if (!s) _exit(3);
        s->setInt("Total_cash", 777);
        s->setText("PlayerName", "Ann");
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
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

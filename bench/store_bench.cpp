// Durable single-key int writes: through the game's store, and a bare SQLite upsert loop with the
// same file settings, so the store's own overhead shows as the ratio of the two.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "TempDir.h"
#include "platform/desktop/SqliteStore.h"

namespace {

// dir is declared before store, so the store is destroyed first, while its folder still exists.
void BM_StoreSetInt(benchmark::State& state) {
    TempDir dir;
    std::string error;
    auto store = qm::SqliteStore::open(dir.path + "/state.db", &error);
    if (!store) {
        state.SkipWithError(error.c_str());
        return;
    }
    int v = 0;
    // The rising v makes each write differ from the one before and leaves the expected value for
    // the check below.
    for (auto _ : state) store->setInt("Total_cash", ++v);
    // Read back once, after the timed loop, so the check adds nothing to the measured time.
    if (store->getInt("Total_cash") != v) state.SkipWithError("last write not read back");
    state.SetItemsProcessed(state.iterations());
}

void BM_RawSqliteUpsert(benchmark::State& state) {
    TempDir dir;
    sqlite3* db = nullptr;
    if (sqlite3_open((dir.path + "/raw.db").c_str(), &db) != SQLITE_OK) {
        state.SkipWithError("cannot open");
        return;
    }
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE state(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* put = nullptr;
    // Prepared once outside the loop: the first step inserts the row, and later ones take the DO
    // UPDATE branch. No transaction is open, so each step commits by itself.
    sqlite3_prepare_v2(db,
                       "INSERT INTO state(key, kind, value) VALUES(?1, 1, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                       -1, &put, nullptr);
    // sqlite3_reset keeps bindings, so the key is bound once; SQLITE_STATIC fits because a literal
    // outlives the statement.
    sqlite3_bind_text(put, 1, "Total_cash", -1, SQLITE_STATIC);
    int v = 0;
    for (auto _ : state) {
        sqlite3_bind_int(put, 2, ++v);
        if (sqlite3_step(put) != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        // Without the reset, the next sqlite3_bind_int would be refused as misuse.
        sqlite3_reset(put);
    }
    // The statement must go first: sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(put);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}

// Wall-clock time counts the waits for the disk, which CPU time would leave out.
BENCHMARK(BM_StoreSetInt)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_RawSqliteUpsert)->MinTime(1.0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

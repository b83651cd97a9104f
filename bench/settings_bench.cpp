// A settings write as the game makes one (one key, committed before the call
// returns), beside SQLite's own upsert of one row into the same table in the
// same journal mode and sync, and a write of the value already stored. The
// database lives in the working folder (the build folder), so the disk's
// flushes are measured, not a memory file system's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/settings_store.h"

namespace {

namespace fs = std::filesystem;

// A scratch database file, removed with whatever SQLite kept beside it.
class Scratch {
 public:
  explicit Scratch(const std::string& name)
      : path_(
            (fs::current_path() / (name + "-" + std::to_string(getpid()) + ".sqlite3")).string()) {
    clear();
  }
  ~Scratch() { clear(); }
  const std::string& path() const { return path_; }

 private:
  void clear() {
    std::error_code ec;
    for (const char* side : {"", "-journal", "-wal", "-shm"}) fs::remove(path_ + side, ec);
  }
  std::string path_;
};

void BM_SettingsWrite(benchmark::State& state) {
  Scratch file("settings-bench");
  eng::SettingsStore store;
  std::string warning;
  if (!store.open(file.path(), &warning)) {
    state.SkipWithError(warning.c_str());
    return;
  }
  int coins = 0;
  for (auto _ : state) store.setIntegerForKey("userCoint", ++coins);
}
BENCHMARK(BM_SettingsWrite)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SettingsWriteSameValue(benchmark::State& state) {
  Scratch file("settings-bench-same");
  eng::SettingsStore store;
  std::string warning;
  if (!store.open(file.path(), &warning)) {
    state.SkipWithError(warning.c_str());
    return;
  }
  store.setBoolForKey("soundPermiss", true);
  for (auto _ : state) store.setBoolForKey("soundPermiss", true);
}
BENCHMARK(BM_SettingsWriteSameValue)->Unit(benchmark::kMicrosecond);

// SQLite alone: an autocommitted upsert of one row, prepared once. Argument 0:
// the default rollback journal; 1: write-ahead log. Both with synchronous=FULL.
void BM_SqliteUpsert(benchmark::State& state) {
  const bool wal = state.range(0) == 1;
  Scratch file(wal ? "sqlite-bench-wal" : "sqlite-bench-rollback");
  sqlite3* db = nullptr;
  if (sqlite3_open(file.path().c_str(), &db) != SQLITE_OK) {
    state.SkipWithError("cannot open the database");
    sqlite3_close(db);
    return;
  }
  sqlite3_exec(db, wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE", nullptr, nullptr,
               nullptr);
  sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  sqlite3_exec(db,
               "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
                     "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                     -1, &st, nullptr);
  long long coins = 0;
  for (auto _ : state) {
    sqlite3_bind_text(st, 1, "userCoint", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "int", -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, 3, ++coins);
    if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  state.SetLabel(wal ? "WAL, synchronous=FULL" : "rollback journal, synchronous=FULL");
}
BENCHMARK(BM_SqliteUpsert)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

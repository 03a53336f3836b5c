// The progress store against plain SQLite in the same run. Targets: a write at most 1.5x a raw
// prepared insert of one row (same file settings: WAL, synced commits), a cached read under 100 ns.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

constexpr int kKeys = 64;

// Built once, on the first call; later calls only hand back the reference, so the timed loops
// don't pay for formatting key names.
const std::vector<std::string>& keys() {
  static const std::vector<std::string> k = [] {
    std::vector<std::string> v;
    for (int i = 0; i < kKeys; ++i) v.push_back("UnlockedLevels_" + std::to_string(i));
    return v;
  }();
  return k;
}

// Google Benchmark may call one function several times while it settles on an iteration count, so
// each call must start from an empty database. The -wal and -shm companions go too, since SQLite
// would otherwise find an old log beside the new file.
std::string freshFile(const char* name) {
  fs::path dir = fs::temp_directory_path() / ("precinct-store-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path file = dir / name;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
  return file.string();
}

// One row written with a prepared statement on a file set up as progress.db is.
class RawTable {
 public:
  explicit RawTable(const std::string& file) {
    sqlite3_open(file.c_str(), &db_);
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    // The table has to exist before the insert is prepared, because SQLite resolves table and
    // column names at prepare time.
    sqlite3_exec(db_, SqliteStore::kSchema, nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_,
                       "INSERT INTO progress (key, value) VALUES (?1, ?2) "
                       "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                       -1, &insert_, nullptr);
  }
  ~RawTable() {
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }
  bool insert(const std::string& k, int v) {
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so k must stay
    // alive until the step is done.
    sqlite3_bind_text(insert_, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
    sqlite3_bind_int(insert_, 2, v);
    bool ok = sqlite3_step(insert_) == SQLITE_DONE;
    // A stepped statement must be reset before it can be bound and run again. The old bindings
    // survive the reset, but the next call replaces both before stepping.
    sqlite3_reset(insert_);
    return ok;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

void RawPreparedInsert(benchmark::State& state) {
  RawTable raw(freshFile("raw.db"));
  int i = 0;
  for (auto _ : state) {
    // The first 64 rounds insert rows and later ones take the ON CONFLICT update: round 64 returns
    // to key 0 and changes its value from 0 to 64.
    if (!raw.insert(keys()[static_cast<std::size_t>(i % kKeys)], i)) state.SkipWithError("insert failed");
    ++i;
  }
}
// A synced write mostly waits on the disk, which CPU time would miss, so wall time decides the
// iteration count and the reported rate.
BENCHMARK(RawPreparedInsert)->UseRealTime();

// A synced write's time swings with everything else the disk is doing, so the ratio comes from
// alternating the two writes within one run rather than from two runs apart.
void InterleavedWrites(benchmark::State& state) {
  RawTable raw(freshFile("raw.db"));
  Store::use(std::make_unique<SqliteStore>(freshFile("progress.db")));
  using Clock = std::chrono::steady_clock;
  Clock::duration rawTime{}, storeTime{};
  int i = 0;
  for (auto _ : state) {
    const std::string& k = keys()[static_cast<std::size_t>(i % kKeys)];
    auto t0 = Clock::now();
    raw.insert(k, i);
    // t1 both ends the raw write and starts the store's, so each pair meets nearly the same disk
    // conditions.
    auto t1 = Clock::now();
    Store::setInt(k, i);
    auto t2 = Clock::now();
    rawTime += t1 - t0;
    storeTime += t2 - t1;
    ++i;
  }
  // Mean microseconds per write; i has counted the rounds by now. Totals of 2000 us and 2600 us
  // over 10 rounds give 200, 260 and a ratio of 1.3.
  auto us = [&](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(i); };
  state.counters["raw_us"] = us(rawTime);
  state.counters["setInt_us"] = us(storeTime);
  state.counters["ratio"] = us(storeTime) / us(rawTime);
  Store::use(nullptr);
}
BENCHMARK(InterleavedWrites)->UseRealTime();

void StoreSetInt(benchmark::State& state) {
  Store::use(std::make_unique<SqliteStore>(freshFile("progress.db")));
  int i = 0;
  for (auto _ : state) {
    Store::setInt(keys()[static_cast<std::size_t>(i % kKeys)], i);
    ++i;
  }
  // Timings only mean something if the rows were written, so anything still unsaved marks the run
  // as an error.
  if (Store::backend().unsavedCount() != 0) state.SkipWithError("writes failed");
  Store::use(nullptr);
}
BENCHMARK(StoreSetInt)->UseRealTime();

// The joystick's case: the same value again, which needs no disk write.
void StoreSetIntUnchanged(benchmark::State& state) {
  Store::use(std::make_unique<SqliteStore>(freshFile("progress.db")));
  // The first write happens before timing, so the loop sees only repeats of a stored value.
  Store::setInt("prsssing", 0);
  for (auto _ : state) Store::setInt("prsssing", 0);
  Store::use(nullptr);
}
BENCHMARK(StoreSetIntUnchanged);

void StoreGetInt(benchmark::State& state) {
  Store::use(std::make_unique<SqliteStore>(freshFile("progress.db")));
  // Every key is set beforehand, so no timed read falls back to the default of 1.
  for (int i = 0; i < kKeys; ++i) Store::setInt(keys()[static_cast<std::size_t>(i)], i);
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Store::getInt(keys()[static_cast<std::size_t>(i++ % kKeys)], 1));
  Store::use(nullptr);
}
BENCHMARK(StoreGetInt);

void StoreGetIntMissing(benchmark::State& state) {
  Store::use(std::make_unique<SqliteStore>(freshFile("progress.db")));
  int i = 0;
  // Nothing was written to this fresh store, so every lookup is for an absent key.
  for (auto _ : state) benchmark::DoNotOptimize(Store::getInt(keys()[static_cast<std::size_t>(i++ % kKeys)], 1));
  Store::use(nullptr);
}
BENCHMARK(StoreGetIntMissing);

// Keeps each run's time per iteration so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // Aggregate rows such as means are left out; with repetitions, the last one's time stays.
      if (r.run_type == Run::RT_Iteration) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Iteration && r.counters.count("ratio")) ratio = r.counters.at("ratio");
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> ns;
  // Stays -1 when a filter leaves the interleaved benchmark out, and main then prints no line for
  // it.
  double ratio = -1;
};

}  // namespace

int main(int argc, char** argv) {
  log::setEcho(false);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto find = [&](const std::string& prefix) {
    for (auto& [name, t] : reporter.ns)
      if (name.rfind(prefix, 0) == 0) return t;
    return -1.0;
  };
  // UseRealTime adds "/real_time" to the name, so the slash matches StoreSetInt but not
  // StoreSetIntUnchanged. The map is sorted, so StoreGetInt is found ahead of StoreGetIntMissing.
  double raw = find("RawPreparedInsert"), set = find("StoreSetInt/"), get = find("StoreGetInt");
  if (raw > 0 && set > 0) std::printf("setInt / raw prepared insert, separate runs: %.2fx\n", set / raw);
  if (reporter.ratio > 0) std::printf("setInt / raw prepared insert, interleaved: %.2fx (target <= 1.5x)\n", reporter.ratio);
  if (get > 0) std::printf("cached getInt: %.1f ns (target < 100 ns)\n", get);
  std::error_code ec;
  // Must name the same directory as freshFile; the error code keeps a failed cleanup from
  // throwing.
  fs::remove_all(fs::temp_directory_path() / ("precinct-store-bench-" + std::to_string(getpid())), ec);
  benchmark::Shutdown();
}

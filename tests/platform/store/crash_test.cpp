// A process killed at any moment loses no write it was told had been saved.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <random>

#include "platform/core/log.h"
#include "platform/store/sqlite_store.h"
#include "temp_dir.h"

using namespace platform;

namespace {

constexpr int kKeys = 8;  // keys 0..5 hold integers, 6 and 7 texts of varying length

std::string keyOf(int i) { return (i % kKeys < 6 ? "counter_" : "text_") + std::to_string(i % kKeys); }
StoredValue valueOf(int i) {
  if (i % kKeys < 6) return i;
  return std::to_string(i) + ":" + std::string(static_cast<std::size_t>(i % 2000), '.');
}

// The child: writes 1, 2, 3... round the keys and reports each write once the store says it
// is saved. It never returns; the parent kills it.
[[noreturn]] void writeForever(const std::string& db, int first, int ackFd) {
  log::setEcho(false);
  SqliteStore s(db);
  for (int i = first;; ++i) {
    s.set(keyOf(i), valueOf(i));
    if (s.unsavedCount() != 0) _exit(3);  // refused: not acknowledged, and the test cannot go on
    if (write(ackFd, &i, sizeof i) != sizeof i) _exit(4);
  }
}

std::string integrityCheck(sqlite3* h) {
  std::string verdict;
  sqlite3_exec(
      h, "PRAGMA integrity_check",
      [](void* o, int, char** v, char**) {
        *static_cast<std::string*>(o) += v[0] ? v[0] : "NULL";
        return 0;
      },
      &verdict, nullptr);
  return verdict;
}

TEST(StoreCrashSafety, EveryAcknowledgedWriteSurvivesSigkillAtRandomMoments) {
  log::setEcho(false);
  precinct_test::TempDir dir;
  const std::string db = dir.file("progress.db");
  std::mt19937 rng(20260601);
  // Some kills land while the store is still opening (and recovering the journal): those come
  // a moment after the start. Most come mid-run, right after a chosen number of acknowledged
  // writes, while the next one is under way; counting writes instead of waiting a time keeps
  // every round's work the same on a fast disk and a slow one.
  std::uniform_int_distribution<int> early(0, 3000), writes(1, 60);
  std::bernoulli_distribution pickEarly(0.3);

  constexpr int kKills = 200;
  std::array<int, kKeys> lastAcked{};  // 0: never acknowledged
  int next = 1;
  long acknowledged = 0, asked = 0;
  int failures = 0;
  for (int round = 0; round < kKills; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      writeForever(db, next, fds[1]);
    }
    close(fds[1]);
    std::array<int, kKeys> before = lastAcked;
    int maxAcked = 0;
    long thisRound = 0;
    auto take = [&](int v) {
      lastAcked[static_cast<std::size_t>(v % kKeys)] = v;
      maxAcked = v;
      ++acknowledged;
      ++thisRound;
    };
    if (pickEarly(rng)) {
      usleep(static_cast<useconds_t>(early(rng)));
    } else {
      const int target = writes(rng);
      asked += target;
      int v;
      // Blocking reads: the writer's acknowledgements, or the end of the pipe if it stopped.
      while (thisRound < target && read(fds[0], &v, sizeof v) == sizeof v) take(v);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    for (int v; read(fds[0], &v, sizeof v) == sizeof v;) take(v);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << WEXITSTATUS(status);

    // At most one write was under way and unreported when the kill came.
    const int inFlight = maxAcked ? maxAcked + 1 : next;
    SqliteStore s(db);
    ASSERT_TRUE(s.isOpen());
    ASSERT_TRUE(s.movedAsideTo().empty()) << "round " << round << ": the file was damaged";
    std::string verdict = integrityCheck(s.handle());
    if (verdict != "ok") ++failures;
    EXPECT_EQ(verdict, "ok") << "round " << round;
    for (int k = 0; k < kKeys; ++k) {
      const StoredValue* got = s.find(keyOf(k));
      bool ok = lastAcked[k] == 0 ? got == nullptr : got && *got == valueOf(lastAcked[k]);
      if (inFlight % kKeys == k && got && *got == valueOf(inFlight)) {
        ok = true;  // saved but not yet reported: from now on it is the value to keep
        lastAcked[k] = inFlight;
      }
      if (!ok) {
        ++failures;
        ADD_FAILURE() << "round " << round << ": " << keyOf(k) << " lost its acknowledged value " << lastAcked[k]
                      << " (before the round: " << before[k] << ")";
      }
    }
    next = inFlight + 1;
  }
  std::printf("crash safety: %d kills, %ld acknowledged writes checked, %d failures\n", kKills, acknowledged, failures);
  RecordProperty("kills", kKills);
  RecordProperty("acknowledged_writes", static_cast<int>(acknowledged));
  RecordProperty("failures", failures);
  EXPECT_GE(acknowledged, asked) << "every mid-run kill came after its chosen number of saved writes";
}

}  // namespace

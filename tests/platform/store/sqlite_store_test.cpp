// progress.db: what survives a relaunch, how the file looks from the sqlite3 tool, and what
// happens to a bad file or a disk that refuses writes.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <functional>
#include <filesystem>
#include <limits>
#include <regex>

#include "platform/app/app.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/module.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"
#include "temp_dir.h"

using namespace platform;
using precinct_test::TempDir;
namespace fs = std::filesystem;

namespace {

// Gives each test its own directory and captures the log from before the first store is opened, so
// tests can check what the player would be told.
class SqliteStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { log::setEcho(false); }
  std::string db() const { return dir.file("progress.db"); }
  // Finds the files that a store set aside by the ".corrupt-" in their names, which lets a loop
  // over cases clear them between rounds.
  std::vector<std::string> asideFiles() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path().string());
    return out;
  }
  TempDir dir;
  log::Capture logs;
};

// Runs one query on the file the way the sqlite3 tool would.
std::string query(const std::string& file, const std::string& sql) {
  // Opened read-only, so a query can neither create a missing file nor change the one under test.
  // If opening fails, the result is an empty string.
  sqlite3* h = nullptr;
  std::string out;
  if (sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        h, sql.c_str(),
        [](void* o, int n, char** v, char**) {
          auto& s = *static_cast<std::string*>(o);
          // Puts "|" between columns and nothing at the start of a row: two columns a and b give
          // "a|b" and a line break. An SQL null is written as NULL.
          for (int i = 0; i < n; ++i) s += std::string(s.empty() || s.back() == '\n' ? "" : "|") + (v[i] ? v[i] : "NULL");
          s += "\n";
          return 0;
        },
        &out, nullptr);
  }
  // SQLite usually hands back a handle even when opening failed, and it has to be closed as well;
  // closing null does nothing.
  sqlite3_close(h);
  return out;
}

TEST_F(SqliteStoreTest, ValuesSurviveARelaunch) {
  {
    // The block ends the first store's life, so what the next one finds can only have come from
    // the file.
    SqliteStore s(db());
    s.set("Coins", -20);
    // A third has no exact decimal or binary form, so the equality below shows that the float
    // comes back bit for bit and was not rounded through text.
    s.set("MusicVolume", 1.0f / 3.0f);
    s.set("SoundVolume", 0.4f);
    s.set("DAILY_BONUS_LAST_TIME_", std::string("-8584975396854775808"));
    s.set("min", std::numeric_limits<int>::min());
    s.set("gone", 1);
    s.remove("gone");
    s.set("Coins", 480);
  }
  SqliteStore s(db());
  ASSERT_TRUE(s.isOpen());
  EXPECT_EQ(*s.find("Coins"), StoredValue(480));
  EXPECT_EQ(*s.find("MusicVolume"), StoredValue(1.0f / 3.0f));
  EXPECT_EQ(*s.find("SoundVolume"), StoredValue(0.4f));
  EXPECT_EQ(*s.find("DAILY_BONUS_LAST_TIME_"), StoredValue(std::string("-8584975396854775808")));
  EXPECT_EQ(*s.find("min"), StoredValue(std::numeric_limits<int>::min()));
  EXPECT_EQ(s.find("gone"), nullptr);
  s.removeAll();
  // Opened while s is still open, so the deletion must already be visible to another connection
  // and not wait for a clean close.
  SqliteStore again(db());
  EXPECT_EQ(again.find("Coins"), nullptr);
}

TEST_F(SqliteStoreTest, TheFileReadsPlainlyWithTheDocumentedSchema) {
  {
    SqliteStore s(db());
    s.set("Coins", 500);
    s.set("MusicVolume", 0.5f);
    s.set("Name", std::string("it's"));
  }
  // typeof shows how SQLite stored each value: the types are kept in the rows themselves, which is
  // how the store can tell an int from a float or a text after a relaunch.
  EXPECT_EQ(query(db(), "SELECT key, typeof(value), value FROM progress ORDER BY key"),
            "Coins|integer|500\nMusicVolume|real|0.5\nName|text|it's\n");
  EXPECT_EQ(query(db(), "PRAGMA journal_mode"), "wal\n");
  // A value edited by hand to the wrong type reads as the default, not as a conversion.
  sqlite3* h = nullptr;
  sqlite3_open(db().c_str(), &h);
  // The value column has no declared type, so SQLite keeps '900' as text. 9000000000 does not fit
  // an int, and a blob is none of the three types the store knows.
  sqlite3_exec(h, "UPDATE progress SET value = '900' WHERE key = 'Coins'; "
                  "INSERT INTO progress VALUES ('huge', 9000000000), ('blob', x'00')",
               nullptr, nullptr, nullptr);
  sqlite3_close(h);
  Store::use(std::make_unique<SqliteStore>(db()));
  EXPECT_EQ(Store::getInt("Coins"), 0);
  EXPECT_EQ(Store::getString("Coins"), "900");
  // The default of -1 tells an ignored row apart from one that was read as 0.
  EXPECT_EQ(Store::getInt("huge", -1), -1);
  EXPECT_FALSE(Store::hasKey("blob"));
  EXPECT_TRUE(logs.contains("ignoring \"huge\""));
  // Drops the shared store, and with it the open file, before the fixture removes the directory.
  Store::use(nullptr);
}

TEST_F(SqliteStoreTest, ABadFileIsMovedAsideAndTheGameStartsFromDefaults) {
  // A valid file, several pages long, to cut short.
  {
    SqliteStore s(db());
    // 400 values of 200 bytes make at least 80000 bytes, so halving the file or keeping only its
    // first 4096 bytes really cuts into the data.
    for (int i = 0; i < 400; ++i) s.set("key_" + std::to_string(i), std::string(200, 'v'));
  }
  const std::string good = precinct_test::readAll(db());
  ASSERT_GT(good.size(), 20000u);
  ASSERT_FALSE(fs::exists(db() + "-wal")) << "a clean close folds the journal into the file";
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"garbage bytes", std::string(8192, '\x5a')},
      {"random garbage", [] {
         // A small generator with a fixed start gives noise that is the same on every run, so a
         // failure can be repeated.
         std::string s(5000, '\0');
         unsigned x = 12345;
         for (char& c : s) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
         return s;
       }()},
      {"truncated to half", good.substr(0, good.size() / 2)},
      {"truncated inside the header", good.substr(0, 60)},
      {"header kept, pages zeroed", good.substr(0, 4096) + std::string(good.size() - 4096, '\0')},
  };
  int second = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's copy, so the directory holds at most the one this case makes.
    for (auto& f : asideFiles()) fs::remove(f);
    precinct_test::writeAll(db(), c.bytes);
    // Each case gets its own second, 10:00:00 to 10:00:04, which is why the pattern below allows
    // one free digit before the Z.
    WallClock::set(std::chrono::sys_days{std::chrono::year{2026} / 12 / 22} + std::chrono::hours{10} +
                   std::chrono::seconds{second++});
    logs.clear();
    {
      SqliteStore s(db());
      ASSERT_TRUE(s.isOpen());
      EXPECT_EQ(s.find("key_1"), nullptr) << "a damaged file's rows are not trusted";
      // The replacement must be usable at once, and this row lets the reopening below prove that
      // it was saved.
      s.set("Coins", 20);
      ASSERT_FALSE(s.movedAsideTo().empty());
      EXPECT_TRUE(std::regex_match(fs::path(s.movedAsideTo()).filename().string(),
                                   std::regex(R"(progress\.db\.corrupt-20261222T10000\dZ)")))
          << s.movedAsideTo();
      EXPECT_EQ(precinct_test::readAll(s.movedAsideTo()), c.bytes) << "the bad file is kept for the player";
      EXPECT_TRUE(logs.contains("moved it aside as " + s.movedAsideTo()));
    }
    // The second opening must find a good file: moving it aside again would lose the new progress
    // at each launch.
    SqliteStore reopened(db());
    EXPECT_TRUE(reopened.movedAsideTo().empty());
    EXPECT_EQ(*reopened.find("Coins"), StoredValue(20));
  }
  WallClock::useSystemClock();
}

TEST_F(SqliteStoreTest, TwoBadFilesInTheSameSecondKeepBothCopies) {
  // The clock stands still, so both copies would get the same time in their names; the second must
  // find another name and not overwrite the first.
  WallClock::set(std::chrono::sys_days{std::chrono::year{2026} / 1 / 1});
  std::vector<std::string> moved;
  for (int i = 0; i < 2; ++i) {
    // In the second round this overwrites the new database that the first round's store left at
    // the same path.
    precinct_test::writeAll(db(), "not a database " + std::to_string(i));
    SqliteStore s(db());
    moved.push_back(s.movedAsideTo());
  }
  WallClock::useSystemClock();
  ASSERT_NE(moved[0], moved[1]);
  EXPECT_EQ(precinct_test::readAll(moved[0]), "not a database 0");
  EXPECT_EQ(precinct_test::readAll(moved[1]), "not a database 1");
}

// Runs statements on a file the way the sqlite3 tool would.
void execute(const std::string& file, const std::string& sql) {
  sqlite3* h = nullptr;
  // A failed assertion leaves only this helper, so the calling test carries on.
  ASSERT_EQ(sqlite3_open(file.c_str(), &h), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "") << "\n" << sql;
  // SQLite allocates the message, so it must be released with SQLite's own function, which accepts
  // null when there was no error.
  sqlite3_free(message);
  sqlite3_close(h);
}

// A file whose table cannot hold the values as the game reads them loses every write of every
// run; it is set aside like a damaged file instead.
TEST_F(SqliteStoreTest, AFileWithAnotherLayoutIsMovedAsideAndTheGameStartsClean) {
  struct Case {
    const char* name;
    const char* sql;
    // A part of the expected log line. It describes the table by each column's name and declared
    // type, with "key" after the columns of the primary key: "k TEXT key, v" is a text key k and
    // an untyped v.
    const char* says;
  } cases[] = {
      {"other columns", "CREATE TABLE progress (k TEXT PRIMARY KEY, v); INSERT INTO progress VALUES ('Coins', 900)",
       "its table 'progress' has another layout (k TEXT key, v; expected key TEXT PRIMARY KEY, value)"},
      {"an extra column", "CREATE TABLE progress (key TEXT PRIMARY KEY NOT NULL, value NOT NULL, note TEXT);"
                          "INSERT INTO progress VALUES ('Coins', 900, 'x')", "(key TEXT key, value, note TEXT;"},
      {"no primary key", "CREATE TABLE progress (key TEXT NOT NULL, value NOT NULL); INSERT INTO progress VALUES ('Coins', 900)",
       "(key TEXT, value;"},
      {"a key of two columns", "CREATE TABLE progress (key TEXT, value, PRIMARY KEY (key, value))", "(key TEXT key, value key;"},
      {"an integer key", "CREATE TABLE progress (key INTEGER PRIMARY KEY, value)", "(key INTEGER key, value;"},
      {"a typed value", "CREATE TABLE progress (key TEXT PRIMARY KEY, value REAL); INSERT INTO progress VALUES ('Coins', 900)",
       "(key TEXT key, value REAL;"},
      {"a view named progress", "CREATE TABLE t (key TEXT PRIMARY KEY, value); INSERT INTO t VALUES ('Coins', 900);"
                                "CREATE VIEW progress AS SELECT key, value FROM t", "'progress' is view, not a table"},
      {"an index named progress", "CREATE TABLE t (a); CREATE INDEX progress ON t (a)", "'progress' is index, not a table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& f : asideFiles()) fs::remove(f);
    // The previous case left a good database here, and CREATE TABLE would fail on its existing
    // table.
    fs::remove(db());
    execute(db(), c.sql);
    logs.clear();
    {
      SqliteStore s(db());
      ASSERT_TRUE(s.isOpen());
      EXPECT_EQ(s.find("Coins"), nullptr);
      ASSERT_FALSE(s.movedAsideTo().empty());
      EXPECT_TRUE(logs.contains("moved it aside as " + s.movedAsideTo()));
      EXPECT_TRUE(logs.contains(c.says)) << (logs.lines().empty() ? "" : logs.lines().back());
      // The table or view must still be in the set-aside file; the comparison turns the number of
      // schema entries into a plain 1.
      EXPECT_EQ(query(s.movedAsideTo(), "SELECT count(*) > 0 FROM sqlite_master"), "1\n") << "kept as it was";
      s.set("Coins", 20);
      // Zero unsaved changes shows that the new table accepts writes, which the old layout would
      // have refused.
      EXPECT_EQ(s.unsavedCount(), 0u);
    }
    EXPECT_FALSE(logs.contains("could not save"));
    SqliteStore reopened(db());
    EXPECT_TRUE(reopened.movedAsideTo().empty());
    EXPECT_EQ(*reopened.find("Coins"), StoredValue(20));
  }

  // The documented table made by hand, with or without its details, is the game's own.
  for (const char* sql : {"CREATE TABLE progress (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)",
                          "CREATE TABLE PROGRESS (KEY varchar(40) PRIMARY KEY, VALUE)"}) {
    // SQLite ignores case in table and column names and treats varchar(40) as text, so the second
    // form must be accepted as readily as the first.
    SCOPED_TRACE(sql);
    fs::remove(db());
    execute(db(), std::string(sql) + "; INSERT INTO progress VALUES ('Coins', 900)");
    SqliteStore s(db());
    EXPECT_TRUE(s.movedAsideTo().empty());
    EXPECT_EQ(*s.find("Coins"), StoredValue(900));
    s.set("Coins", 950);
    EXPECT_EQ(s.unsavedCount(), 0u);
  }
}

// A read-only data directory or a full disk: the file's values are played from, the player is
// told once, and this run's changes join them in the file when writing works again. Each case
// runs in a child: root ignores permissions, and the file-size limit stands in for a full disk.
TEST_F(SqliteStoreTest, AFileThatCannotBeWrittenIsReadAndSavedToOnceWritingWorks) {
  {
    SqliteStore s(db());
    s.set("Coins", 500);
    s.set("ConsentAccepted", 1);
    s.set("MusicVolume", 0.3f);
  }
  // With no journal left, the main file alone holds all the values, so its bytes can be copied and
  // put back for each case.
  ASSERT_FALSE(fs::exists(db() + "-wal"));
  const std::string saved = precinct_test::readAll(db());
  struct Case {
    const char* name;
    // Both functions run in the child. A false from refuseWrites means that the condition could
    // not be set up and ends the child with status 100.
    std::function<bool()> refuseWrites, allowWrites;
  } cases[] = {
      {"read-only data directory",
       [&] {
         // Root hands the directory and file to an unprivileged id before taking that id itself.
         // The group changes before the user, because after setuid the process may no longer
         // change its group.
         if (geteuid() == 0 &&
             (chown(dir.path().c_str(), 65534, 65534) != 0 || chown(db().c_str(), 65534, 65534) != 0 ||
              setgid(65534) != 0 || setuid(65534) != 0))
           return false;
         // Without write permission on the directory, SQLite cannot create the journal files it
         // needs next to the database.
         fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
         return true;
       },
       [&] {
         fs::permissions(dir.path(), fs::perms::owner_all);
         return true;
       }},
      {"full disk",
       [] {
         std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails as on a full disk
         // Only the soft limit drops to 0. The hard limit stays unlimited, so allowWrites can
         // raise the soft one again without privileges.
         rlimit none{0, RLIM_INFINITY};
         return setrlimit(RLIMIT_FSIZE, &none) == 0;
       },
       [] {
         rlimit any{RLIM_INFINITY, RLIM_INFINITY};
         return setrlimit(RLIMIT_FSIZE, &any) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's child changed the file, so it is put back. Its side files must go too,
    // or SQLite could apply an old journal to the restored bytes.
    precinct_test::writeAll(db(), saved);
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(db() + suffix);
    // Neither the given-up user id nor the lowered limit should touch the test process, so both
    // are confined to a child.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Test failures recorded in the child would not reach the parent, so each group of checks
      // owns a bit of the exit status: 6 means that the groups 2 and 4 failed.
      int code = 0;
      auto check = [&code](bool ok, int bit) {
        if (!ok) code |= bit;
      };
      if (!c.refuseWrites()) _exit(100);
      {
        log::Capture childLogs;
        SqliteStore s(db());
        check(!s.isOpen(), 1);
        check(s.find("Coins") && *s.find("Coins") == StoredValue(500), 2);
        check(s.find("ConsentAccepted") && *s.find("ConsentAccepted") == StoredValue(1), 2);
        // A change, an addition and a removal: all three have to be remembered in memory and later
        // merged with the rows already in the file.
        s.set("Coins", 520);
        s.set("SoundVolume", 0.4f);
        s.remove("MusicVolume");
        check(s.find("Coins") && *s.find("Coins") == StoredValue(520), 4);
        // Three refused changes may produce only one line in all, so the player is not told again
        // at each write.
        check(childLogs.count("changes cannot be saved yet") == 1 && childLogs.count("progress store") == 1, 8);
        check(c.allowWrites(), 16);
        // Nothing retries on its own in this test; the next change is what opens the file and
        // carries the earlier ones with it.
        s.set("Level", 3);
        check(s.isOpen() && s.unsavedCount() == 0, 32);
      }
      // The untouched ConsentAccepted must still be there beside the new values, so saving must
      // merge into the file and not replace it.
      SqliteStore reopened(db());
      check(reopened.find("Coins") && *reopened.find("Coins") == StoredValue(520), 64);
      check(reopened.find("ConsentAccepted") && *reopened.find("ConsentAccepted") == StoredValue(1), 64);
      check(reopened.find("SoundVolume") && reopened.find("Level") && !reopened.find("MusicVolume"), 64);
      // _exit skips destructors. A normal return would let the child's copy of the fixture delete
      // the directory that the parent still uses.
      _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits): " << WEXITSTATUS(status);
    // Gives the permissions back even if the child stopped before doing so; the next case and the
    // directory's removal need them.
    fs::permissions(dir.path(), fs::perms::owner_all);
  }
}

// Disk full: SQLite's page limit makes every growing write fail the way a full disk does.
TEST_F(SqliteStoreTest, AFailedWriteKeepsTheValueAndIsRetriedWithTheNextOne) {
  SqliteStore s(db());
  ASSERT_TRUE(s.isOpen());
  s.set("Coins", 1);
  sqlite3_exec(s.handle(), "PRAGMA max_page_count = 2", nullptr, nullptr, nullptr);  // schema page + one
  // Twenty values of 3000 bytes cannot fit within the page limit, so writes start to fail partway
  // through the loop.
  for (int i = 0; i < 20; ++i) s.set("big_" + std::to_string(i), std::string(3000, 'b'));
  s.set("Coins", 2);
  EXPECT_GT(s.unsavedCount(), 0u);
  EXPECT_EQ(logs.count("could not save"), 1) << "one line per failing stretch, not one per write";
  EXPECT_EQ(*s.find("Coins"), StoredValue(2)) << "the game still sees what it wrote";
  EXPECT_EQ(*s.find("big_19"), StoredValue(std::string(3000, 'b')));

  // Raising the limit acts as freed disk space. The single write below must then also save all
  // that had failed before it.
  sqlite3_exec(s.handle(), "PRAGMA max_page_count = 100000", nullptr, nullptr, nullptr);
  s.set("Coins", 3);
  EXPECT_EQ(s.unsavedCount(), 0u);
  EXPECT_TRUE(logs.contains("that had failed before"));
  // Opened while s still lives, so the values must already be in the database and not depend on
  // the first store closing.
  SqliteStore reopened(db());
  EXPECT_EQ(*reopened.find("Coins"), StoredValue(3));
  EXPECT_EQ(*reopened.find("big_0"), StoredValue(std::string(3000, 'b')));
  EXPECT_EQ(*reopened.find("big_19"), StoredValue(std::string(3000, 'b')));
}

TEST_F(SqliteStoreTest, ANotANumberFloatDoesNotHoldBackLaterWrites) {
  {
    SqliteStore s(db());
    s.set("MusicVolume", 0.5f);
    // SQLite stores a NaN as NULL, which a NOT NULL column refuses. If such a change stayed in the
    // queue, each later save would fail with it.
    s.set("MusicVolume", std::numeric_limits<float>::quiet_NaN());
    // NaN is not equal to itself, so only isnan can confirm that the running game still sees it.
    EXPECT_TRUE(std::isnan(std::get<float>(*s.find("MusicVolume"))));
    s.set("Coins", 20);
    EXPECT_EQ(s.unsavedCount(), 0u);
    s.set("Far", std::numeric_limits<float>::infinity());
  }
  SqliteStore s(db());
  // The earlier 0.5 must be gone as well, or a relaunch would bring back a value that the game had
  // replaced.
  EXPECT_EQ(s.find("MusicVolume"), nullptr) << "read as the default after a relaunch";
  EXPECT_EQ(*s.find("Coins"), StoredValue(20));
  EXPECT_EQ(*s.find("Far"), StoredValue(std::numeric_limits<float>::infinity()));
}

TEST_F(SqliteStoreTest, AFailedDeleteAllIsRetriedToo) {
  SqliteStore s(db());
  s.set("a", 1);
  s.set("b", 2);
  sqlite3_exec(s.handle(), "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
  s.removeAll();
  // Set after the failed removal, so the retry has to keep the order: deleting all rows after
  // writing "c" would lose it.
  s.set("c", 3);
  EXPECT_EQ(s.find("a"), nullptr);
  EXPECT_GT(s.unsavedCount(), 0u);
  sqlite3_exec(s.handle(), "PRAGMA query_only = 0", nullptr, nullptr, nullptr);
  s.set("d", 4);
  SqliteStore reopened(db());
  EXPECT_EQ(reopened.find("a"), nullptr);
  EXPECT_EQ(reopened.find("b"), nullptr);
  EXPECT_EQ(*reopened.find("c"), StoredValue(3));
  EXPECT_EQ(*reopened.find("d"), StoredValue(4));
}

// Root ignores permissions, so the read-only case runs in a child that gives them up.
TEST_F(SqliteStoreTest, AReadOnlyDataDirectoryKeepsProgressInMemoryUntilItCanBeSaved) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int code = 0;
    auto check = [&code](bool ok, int bit) {
      if (!ok) code |= bit;
    };
    if (geteuid() == 0) {
      if (chown(dir.path().c_str(), 65534, 65534) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    }
    // No database exists yet, so opening must fail outright and there are no earlier values to
    // read.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    {
      log::Capture childLogs;
      SqliteStore s(db());
      check(!s.isOpen(), 1);
      check(childLogs.contains("cannot open"), 2);
      s.set("Coins", 500);
      // Two changes to one key while nothing can be saved: the later one must win, and "cannot
      // open" must still be logged only once.
      s.set("Coins", 520);
      check(s.find("Coins") && *s.find("Coins") == StoredValue(520), 4);
      check(childLogs.count("cannot open") == 1, 8);
      fs::permissions(dir.path(), fs::perms::owner_all);
      // The first change after the permissions return must open the file and save the waiting
      // Coins with it.
      s.set("SoundVolume", 0.4f);
      check(s.isOpen() && s.unsavedCount() == 0, 16);
    }
    SqliteStore reopened(db());
    check(reopened.find("Coins") && *reopened.find("Coins") == StoredValue(520), 32);
    check(reopened.find("SoundVolume") != nullptr, 64);
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Tells a child that was killed by a signal from one that ended with a status, since only then
  // do the bits mean anything.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits): " << WEXITSTATUS(status);
}

TEST_F(SqliteStoreTest, TheModuleOpensTheDataDirectorysFileAndARestartReadsItBack) {
  store::registerModule();
  // The directory has to be set before the modules start, because starting is what opens the file
  // in it.
  App::setDataDir(dir.path());
  App::startModules();
  Store::setInt("Coins", 500);
  EXPECT_TRUE(fs::exists(db()));
  App::stopModules();
  EXPECT_EQ(Store::getInt("Coins"), 0) << "stopped: nothing of the old run is left in memory";
  // Memory was just shown to be empty, so the 500 read next can only come from the file.
  App::startModules();
  EXPECT_EQ(Store::getInt("Coins"), 500);
  App::stopModules();
}

}  // namespace

#include "platform/store/sqlite_store.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/time.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

bool isCorruption(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// "20261222T100000Z": the moment a corrupt file was found, safe in a file name everywhere.
std::string compactUtcStamp() {
  std::time_t t = std::chrono::system_clock::to_time_t(WallClock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

std::string describe(sqlite3* db, int rc) {
  std::string s = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return s + " (code " + std::to_string(rc) + ")";
}

}  // namespace

SqliteStore::SqliteStore(std::string path) : path_(std::move(path)) { open(); }

SqliteStore::~SqliteStore() {
  if (unsavedCount() > 0) flush();
  if (unsavedCount() > 0)
    log::errorf("progress store: {} change(s) could not be saved to {} before closing", unsavedCount(), path_);
  close();
}

bool SqliteStore::open() {
  std::string error;
  OpenResult r = tryOpen(error);
  if (r == OpenResult::Failed && !readOnlyTried_) {
    // A file that cannot be written (read-only directory, full disk) may still be read: play
    // from its values, and save them with this run's changes once writing works.
    readOnlyTried_ = true;
    close();
    std::error_code ec;
    if (fs::exists(path_, ec)) {
      std::string why;
      OpenResult ro = loadReadOnly(why);
      if (ro == OpenResult::Open) {
        log::warnf("progress store: {} cannot be written ({}); playing from its {} saved value(s); changes cannot "
                   "be saved yet and are saved once writing works",
                   path_, error, cache_.size());
        failing_ = true;
        return false;
      }
      if (ro == OpenResult::Corrupt) {
        r = OpenResult::Corrupt;
        error = why;
      }
    }
  }
  readOnlyTried_ = true;
  if (r == OpenResult::Corrupt) {
    close();
    if (!moveAside(error)) {
      failing_ = true;
      return false;
    }
    r = tryOpen(error);
  }
  if (r != OpenResult::Open) {
    close();
    if (!failing_)
      log::errorf("progress store: cannot open {}: {}; progress is kept in memory and saved once a write succeeds",
                  path_, error);
    failing_ = true;
    return false;
  }
  return true;
}

SqliteStore::OpenResult SqliteStore::tryOpen(std::string& error) {
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  auto fail = [&](int code) {
    error = describe(db_, code);
    return isCorruption(code) ? OpenResult::Corrupt : OpenResult::Failed;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 100);

  // The first statement reads the header: a file that is not a database fails here.
  sqlite3_stmt* mode = nullptr;
  rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &mode, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(mode);
  if (rc == SQLITE_ROW) {
    auto m = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
    if (!m || std::string_view(m) != "wal") log::warnf("progress store: {} stays in journal mode {}", path_, m ? m : "?");
    rc = SQLITE_OK;
  }
  sqlite3_finalize(mode);
  if (rc != SQLITE_OK) return fail(rc);
  // A write returns only once its commit is on disk, so an acknowledged value survives a
  // crash or power loss.
  if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
  bool hasTable = false;
  if (OpenResult r = checkLayout(hasTable, error); r != OpenResult::Open) return r;
  if (!hasTable && (rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
  if (OpenResult r = checkIntegrity(error); r != OpenResult::Open) return r;

  if ((rc = sqlite3_prepare_v3(db_,
                               "INSERT INTO progress (key, value) VALUES (?1, ?2) "
                               "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                               -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr)) != SQLITE_OK ||
      (rc = sqlite3_prepare_v3(db_, "DELETE FROM progress WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &erase_,
                               nullptr)) != SQLITE_OK ||
      (rc = sqlite3_prepare_v3(db_, "DELETE FROM progress", -1, SQLITE_PREPARE_PERSISTENT, &eraseAll_, nullptr)) !=
          SQLITE_OK)
    return fail(rc);

  // A reopen after a failed start keeps what this run wrote; a pending delete-all means the
  // file's rows are already gone as far as the game is concerned.
  if (clearPending_) return OpenResult::Open;
  return loadRows(error);
}

SqliteStore::OpenResult SqliteStore::loadReadOnly(std::string& error) {
  // A WAL file opens read-only only where its shared-memory file can be made; where it cannot
  // (the directory refuses new files, the disk is full), it is read as it lies on disk.
  std::string uri = "file:";
  for (char c : path_) {
    if (c == '%' || c == '?' || c == '#') uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    else uri += c;
  }
  OpenResult result = OpenResult::Failed;
  for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
    close();
    int rc = sqlite3_open_v2((uri + query).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      error = describe(db_, rc);
      continue;
    }
    sqlite3_extended_result_codes(db_, 1);
    bool hasTable = false;
    std::string why;
    result = checkLayout(hasTable, why);
    if (result == OpenResult::Open) result = checkIntegrity(why);
    // A file with no table yet (an empty one a failed first start left) holds nothing to play from.
    if (result == OpenResult::Open && !hasTable) result = OpenResult::Failed;
    if (result == OpenResult::Open) result = loadRows(why);
    if (result != OpenResult::Failed) {
      error = why;
      break;
    }
  }
  close();
  return result;
}

namespace {

// SQLite's column affinity from a declared type, by its rules.
std::string_view affinity(std::string type) {
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (type.find("INT") != std::string::npos) return "integer";
  if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
      type.find("TEXT") != std::string::npos)
    return "text";
  if (type.empty() || type.find("BLOB") != std::string::npos) return "none";
  if (type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
      type.find("DOUB") != std::string::npos)
    return "real";
  return "numeric";
}

bool sameName(const char* a, std::string_view b) {
  if (!a || std::strlen(a) != b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

}  // namespace

// The table must be the one kSchema makes: a table (not a view, not an index) named progress
// whose columns are exactly key (text, the primary key) and value (no declared type, so each
// value keeps its own). Any other layout cannot hold the values as the game reads them, and
// writing into it fails for ever, so the file counts as damaged.
SqliteStore::OpenResult SqliteStore::checkLayout(bool& hasTable, std::string& error) {
  hasTable = false;
  sqlite3_stmt* q = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT type FROM sqlite_master WHERE lower(name) = 'progress'", -1, &q, nullptr);
  std::string problem;
  while (rc == SQLITE_OK && (rc = sqlite3_step(q)) == SQLITE_ROW) {
    auto type = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    if (type && std::string_view(type) == "table") hasTable = true;
    else problem = std::string("'progress' is ") + (type ? type : "?") + ", not a table";
    rc = SQLITE_OK;
  }
  sqlite3_finalize(q);
  if (rc != SQLITE_DONE) {
    error = describe(db_, rc);
    return isCorruption(rc) ? OpenResult::Corrupt : OpenResult::Failed;
  }
  if (problem.empty() && hasTable) {
    struct Column {
      std::string name, type;
      int pk;
    };
    std::vector<Column> columns;
    rc = sqlite3_prepare_v2(db_, "PRAGMA table_info(progress)", -1, &q, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(q)) == SQLITE_ROW) {
      auto text = [&](int i) {
        auto t = reinterpret_cast<const char*>(sqlite3_column_text(q, i));
        return std::string(t ? t : "");
      };
      columns.push_back({text(1), text(2), sqlite3_column_int(q, 5)});
      rc = SQLITE_OK;
    }
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) {
      error = describe(db_, rc);
      return isCorruption(rc) ? OpenResult::Corrupt : OpenResult::Failed;
    }
    bool fits = columns.size() == 2 && sameName(columns[0].name.c_str(), "key") && columns[0].pk == 1 &&
                affinity(columns[0].type) == "text" && sameName(columns[1].name.c_str(), "value") &&
                columns[1].pk == 0 && affinity(columns[1].type) == "none";
    if (!fits) {
      problem = "its table 'progress' has another layout (";
      for (std::size_t i = 0; i < columns.size(); ++i)
        problem += (i ? ", " : "") + columns[i].name + (columns[i].type.empty() ? "" : " " + columns[i].type) +
                   (columns[i].pk ? " key" : "");
      problem += "; expected key TEXT PRIMARY KEY, value)";
    }
  }
  if (problem.empty()) return OpenResult::Open;
  error = problem;
  return OpenResult::Corrupt;
}

SqliteStore::OpenResult SqliteStore::checkIntegrity(std::string& error) {
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(check);
  bool bad = false;
  if (rc == SQLITE_ROW) {
    auto verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    bad = !verdict || std::string_view(verdict) != "ok";
    if (bad) error = std::string("integrity check: ") + (verdict ? verdict : "?");
    rc = SQLITE_OK;
  }
  sqlite3_finalize(check);
  if (bad) return OpenResult::Corrupt;
  if (rc != SQLITE_OK) {
    error = describe(db_, rc);
    return isCorruption(rc) ? OpenResult::Corrupt : OpenResult::Failed;
  }
  return OpenResult::Open;
}

SqliteStore::OpenResult SqliteStore::loadRows(std::string& error) {
  ValueMap loaded;
  sqlite3_stmt* rows = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM progress", -1, &rows, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(rows)) == SQLITE_ROW) {
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)),
                    static_cast<std::size_t>(sqlite3_column_bytes(rows, 0)));
    switch (sqlite3_column_type(rows, 1)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(rows, 1);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
          log::warnf("progress store: ignoring \"{}\": {} does not fit an integer value", key, v);
        else
          loaded.emplace(std::move(key), static_cast<int>(v));
        break;
      }
      case SQLITE_FLOAT: loaded.emplace(std::move(key), static_cast<float>(sqlite3_column_double(rows, 1))); break;
      case SQLITE_TEXT:
        loaded.emplace(std::move(key),
                       std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)),
                                   static_cast<std::size_t>(sqlite3_column_bytes(rows, 1))));
        break;
      default: log::warnf("progress store: ignoring \"{}\": it holds neither an integer, a float nor a text", key);
    }
    rc = SQLITE_OK;
  }
  sqlite3_finalize(rows);
  if (rc != SQLITE_DONE) {
    error = describe(db_, rc);
    return isCorruption(rc) ? OpenResult::Corrupt : OpenResult::Failed;
  }
  // What this run changed stays; every other key reads as the file has it now (a read-only
  // start played from the same file).
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (!dirty_.contains(it->first) && !loaded.contains(it->first)) it = cache_.erase(it);
    else ++it;
  }
  for (auto& [key, value] : loaded)
    if (!dirty_.contains(key)) cache_.insert_or_assign(key, std::move(value));
  return OpenResult::Open;
}

void SqliteStore::close() {
  for (sqlite3_stmt** s : {&upsert_, &erase_, &eraseAll_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqliteStore::moveAside(const std::string& why) {
  std::string target = path_ + ".corrupt-" + compactUtcStamp();
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec); ++n) target = path_ + ".corrupt-" + compactUtcStamp() + "-" + std::to_string(n);
  fs::rename(path_, target, ec);
  if (ec) {
    if (!failing_)
      log::errorf("progress store: {} is not a readable progress file ({}) and cannot be moved aside ({}); "
                  "progress is kept in memory and saved to a fresh file once it can be moved",
                  path_, why, ec.message());
    return false;
  }
  // The journal files belong to the bad file: keep them beside it so sqlite3 opens the pair,
  // and never let them replay into the fresh file.
  for (const char* suffix : {"-wal", "-journal"}) {
    std::error_code e2;
    if (fs::exists(path_ + suffix, e2)) fs::rename(path_ + suffix, target + suffix, e2);
    if (e2) fs::remove(path_ + suffix, e2);
  }
  std::error_code e3;
  fs::remove(path_ + "-shm", e3);
  movedAside_ = target;
  log::warnf("progress store: {} is not a readable progress file ({}); moved it aside as {} and starting from defaults",
             path_, why, target);
  // Nothing read from the damaged file is kept.
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (!dirty_.contains(it->first)) it = cache_.erase(it);
    else ++it;
  }
  return true;
}

const StoredValue* SqliteStore::find(std::string_view key) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? nullptr : &it->second;
}

void SqliteStore::set(std::string_view key, StoredValue value) {
  if (const float* f = std::get_if<float>(&value); f && std::isnan(*f))
    log::warnf("progress store: \"{}\" is not a number; it lasts for this run only", key);
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    cache_.emplace(std::string(key), std::move(value));
  } else {
    // The same value again (the joystick writes its state every frame) costs no disk write,
    // unless the disk never got the earlier one.
    if (it->second == value && db_ && !clearPending_ && !dirty_.contains(key)) return;
    it->second = std::move(value);
  }
  changed(key);
}

void SqliteStore::remove(std::string_view key) {
  auto it = cache_.find(key);
  if (it != cache_.end()) cache_.erase(it);
  changed(key);
}

void SqliteStore::removeAll() {
  cache_.clear();
  dirty_.clear();
  clearPending_ = true;
  flush();
}

int SqliteStore::writeKey(std::string_view key) {
  auto it = cache_.find(key);
  // SQLite turns NaN into NULL, which the table refuses; left unsaved, that one value would
  // hold back every later write. On disk the key is absent instead, so a relaunch reads the default.
  const float* f = it == cache_.end() ? nullptr : std::get_if<float>(&it->second);
  if (f && std::isnan(*f)) it = cache_.end();
  sqlite3_stmt* s = it == cache_.end() ? erase_ : upsert_;
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (it != cache_.end()) {
    std::visit(
        [s](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, int>) sqlite3_bind_int(s, 2, v);
          else if constexpr (std::is_same_v<V, float>) sqlite3_bind_double(s, 2, static_cast<double>(v));
          else sqlite3_bind_text(s, 2, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
        },
        it->second);
  }
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void SqliteStore::changed(std::string_view key) {
  if (db_ && dirty_.empty() && !clearPending_) {
    int rc = writeKey(key);
    if (rc == SQLITE_OK) return;
    dirty_.emplace(key);
    failed(key, rc);
    return;
  }
  if (!dirty_.contains(key)) dirty_.emplace(key);
  flush();
}

void SqliteStore::flush() {
  if (!db_ && !open()) return;
  std::size_t count = unsavedCount();
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  std::string_view failedKey = "(all keys)";
  if (rc == SQLITE_OK && clearPending_) {
    rc = sqlite3_step(eraseAll_);
    sqlite3_reset(eraseAll_);
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  for (auto it = dirty_.begin(); rc == SQLITE_OK && it != dirty_.end(); ++it) {
    rc = writeKey(*it);
    if (rc != SQLITE_OK) failedKey = *it;
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    failed(failedKey, rc);
    return;
  }
  dirty_.clear();
  clearPending_ = false;
  if (failing_) log::infof("progress store: saved {} change(s) to {} that had failed before", count, path_);
  failing_ = false;
}

void SqliteStore::failed(std::string_view key, int rc) {
  if (!failing_)
    log::errorf("progress store: could not save \"{}\" to {}: {}; the value is kept and saved with the next write",
                key, path_, describe(db_, rc));
  failing_ = true;
}

}  // namespace platform

#pragma once
// The progress store on SQLite: one table, WAL journal, every commit synced before a write
// returns, and a full in-memory copy so reads never touch the disk.
//
// A file SQLite cannot read as a database (garbage, a truncated copy), or whose table is not
// the one kSchema makes (other columns, no primary key, a view named progress), is moved aside
// as "<file>.corrupt-<UTC timestamp>" and the store starts empty. When the file cannot be
// written (read-only directory, disk full), an existing one is read read-only and played
// from; the values stay in memory and every later write retries the ones still unsaved,
// merging them into the file once it opens for writing. Nothing is thrown.
#include <string>

#include "platform/store/key_value_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SqliteStore final : public KeyValueStore {
 public:
  // The one table; `value` has no declared type, so SQLite keeps each value's own type.
  static constexpr const char* kSchema =
      "CREATE TABLE IF NOT EXISTS progress (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

  explicit SqliteStore(std::string path);
  // Tries the unsaved changes once more, then closes the file.
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  const StoredValue* find(std::string_view key) const override;
  std::vector<std::pair<std::string, StoredValue>> entries() const override { return sorted(cache_); }
  void set(std::string_view key, StoredValue value) override;
  void remove(std::string_view key) override;
  void removeAll() override;
  std::size_t unsavedCount() const override { return dirty_.size() + (clearPending_ ? 1 : 0); }

  const std::string& path() const { return path_; }
  bool isOpen() const { return db_ != nullptr; }
  // The open connection, for tests and tools that inspect the file; null while it is closed.
  sqlite3* handle() const { return db_; }
  // Where the last corrupt file was moved; empty when none was found.
  const std::string& movedAsideTo() const { return movedAside_; }

 private:
  enum class OpenResult { Open, Corrupt, Failed };
  bool open();
  OpenResult tryOpen(std::string& error);
  // Reads the file without writing anything; the connection is closed again.
  OpenResult loadReadOnly(std::string& error);
  OpenResult checkLayout(bool& hasTable, std::string& error);
  OpenResult checkIntegrity(std::string& error);
  OpenResult loadRows(std::string& error);
  void close();
  bool moveAside(const std::string& why);
  // Writes one key's current state (its cached value, or its absence).
  int writeKey(std::string_view key);
  void changed(std::string_view key);
  void flush();
  void failed(std::string_view key, int rc);

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  ValueMap cache_;
  KeySet dirty_;              // keys whose cached state is not on disk yet
  bool clearPending_ = false;  // a delete-all that has not reached the disk
  bool failing_ = false;       // the last write failed; logged once until one succeeds
  bool readOnlyTried_ = false;  // the first open falls back to reading a file it cannot write
  std::string movedAside_;
};

}  // namespace platform

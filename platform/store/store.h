#pragma once
// The progress store, as the game reaches it: class-level typed reads and writes by key.
// A read of a missing key, or of a key holding another type, returns the fallback. Reads are
// served from memory; writes go straight through to the backend (progress.db while the
// "store" module runs, an in-memory store otherwise).
#include <memory>
#include <string>
#include <string_view>

#include "platform/store/key_value_store.h"

namespace platform {

class Store {
 public:
  static int getInt(std::string_view key, int fallback = 0);
  static void setInt(std::string_view key, int value);
  static float getFloat(std::string_view key, float fallback = 0);
  static void setFloat(std::string_view key, float value);
  static std::string getString(std::string_view key, std::string_view fallback = "");
  static void setString(std::string_view key, std::string_view value);
  static bool hasKey(std::string_view key);
  static void deleteKey(std::string_view key);
  static void deleteAll();

  // Swaps the backend (the module on start and stop, tests). Null puts an empty in-memory one in.
  static void use(std::unique_ptr<KeyValueStore> backend);
  static KeyValueStore& backend();
};

}  // namespace platform

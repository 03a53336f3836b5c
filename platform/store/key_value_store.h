#pragma once
// What the progress store keeps: string keys, each holding one integer, float or text.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

using StoredValue = std::variant<int, float, std::string>;

// Hashing that lets a std::string_view look a key up without building a std::string.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using ValueMap = std::unordered_map<std::string, StoredValue, KeyHash, std::equal_to<>>;
using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

// A backend of the class-level Store. Reads come from memory; writes replace the value.
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  // The value under `key`, or null when there is none. Valid until the next write.
  virtual const StoredValue* find(std::string_view key) const = 0;
  virtual void set(std::string_view key, StoredValue value) = 0;
  virtual void remove(std::string_view key) = 0;
  virtual void removeAll() = 0;
  // Changes held in memory only because storage refused them; they go out with the next write.
  virtual std::size_t unsavedCount() const { return 0; }
  // Every key and its value, sorted by key (replays record the store's start state with it).
  virtual std::vector<std::pair<std::string, StoredValue>> entries() const = 0;

 protected:
  static std::vector<std::pair<std::string, StoredValue>> sorted(const ValueMap& values);
};

}  // namespace platform

/*
 * Holds the values in one hash map for the life of the object, so they are lost with it and no
 * change ever counts as unsaved.
 */
#pragma once
// The store's backend for tests and tools: the same behaviour, nothing on disk.
#include "platform/store/key_value_store.h"

namespace platform {

class MemoryStore final : public KeyValueStore {
 public:
  const StoredValue* find(std::string_view key) const override {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
  }
  void set(std::string_view key, StoredValue value) override {
    // Looking up first means a key string is built only for a new key. An existing entry may
    // change type, say from integer to text.
    auto it = values_.find(key);
    if (it == values_.end()) values_.emplace(std::string(key), std::move(value));
    else it->second = std::move(value);
  }
  void remove(std::string_view key) override {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
  }
  void removeAll() override { values_.clear(); }
  const ValueMap& values() const { return values_; }
  std::vector<std::pair<std::string, StoredValue>> entries() const override { return sorted(values_); }

 private:
  ValueMap values_;
};

}  // namespace platform

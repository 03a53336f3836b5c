/*
 * Forwards the class-level calls to one backend held in a function-local static, and unpacks the
 * stored variant on the way out. Reads look at the backend's own storage and copy the value before
 * returning, so callers hold no pointer into it. Replacing the backend carries no values over.
 */
#include "platform/store/store.h"

#include <algorithm>

#include "platform/store/memory_store.h"

namespace platform {

std::vector<std::pair<std::string, StoredValue>> KeyValueStore::sorted(const ValueMap& values) {
  // Order is by byte value, so "Z" comes before "a" and "a10" before "a2".
  std::vector<std::pair<std::string, StoredValue>> out(values.begin(), values.end());
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}
namespace {

std::unique_ptr<KeyValueStore>& slot() {
  static std::unique_ptr<KeyValueStore> backend = std::make_unique<MemoryStore>();
  return backend;
}

// The type must match exactly and numbers are not converted: after setInt("a", 3), getFloat("a",
// 1) gives 1, while hasKey("a") is still true.
template <class T>
const T* typed(std::string_view key) {
  const StoredValue* v = slot()->find(key);
  return v ? std::get_if<T>(v) : nullptr;
}

}  // namespace

int Store::getInt(std::string_view key, int fallback) {
  const int* v = typed<int>(key);
  return v ? *v : fallback;
}

float Store::getFloat(std::string_view key, float fallback) {
  const float* v = typed<float>(key);
  return v ? *v : fallback;
}

std::string Store::getString(std::string_view key, std::string_view fallback) {
  const std::string* v = typed<std::string>(key);
  return v ? *v : std::string(fallback);
}

void Store::setInt(std::string_view key, int value) { slot()->set(key, value); }
void Store::setFloat(std::string_view key, float value) { slot()->set(key, value); }
void Store::setString(std::string_view key, std::string_view value) { slot()->set(key, std::string(value)); }
bool Store::hasKey(std::string_view key) { return slot()->find(key) != nullptr; }
void Store::deleteKey(std::string_view key) { slot()->remove(key); }
void Store::deleteAll() { slot()->removeAll(); }

void Store::use(std::unique_ptr<KeyValueStore> backend) {
  // The old backend goes first, so a database it holds is closed before anything reopens it.
  slot().reset();
  // The slot is refilled even for null, because the other calls dereference it unchecked.
  slot() = backend ? std::move(backend) : std::make_unique<MemoryStore>();
}

KeyValueStore& Store::backend() { return *slot(); }

}  // namespace platform

#pragma once
namespace platform::store {
// Registers the "store" app module (opens progress.db in the data directory on start, closes
// it on stop) and the scenario roots store.int/float/string/has and the `store set` command.
void registerModule();
}  // namespace platform::store

#pragma once

namespace platform::services {
// The advertising service (started with the app, its frame hook added to each engine) and its
// scenario commands and expressions. Idempotent.
void registerModule();
}  // namespace platform::services

#pragma once

namespace platform::bike {
// Registers the bike's components and installs the system that steps the bikes.
void registerModule();
}  // namespace platform::bike

#pragma once
namespace platform::input {
// Registers the on-screen control components, the "input" app module (the snapshot system and
// the scenario backend) and the scenario commands hold, axis and key.
void registerModule();
}  // namespace platform::input

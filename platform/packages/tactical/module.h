#pragma once
namespace platform::tactical {
// Registers TacticalAgent, TacticalHealth, HitBox and SquadCaptain.
void registerModule();
}  // namespace platform::tactical

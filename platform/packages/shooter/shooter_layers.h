#pragma once
// The physics layers the on-foot player lives on and shoots through (a scene convention, the
// layer table in content/physics.yaml).
namespace platform {

inline constexpr int kPlayerBodyLayer = 11;
inline constexpr int kCharacterLayer = 13;
inline constexpr int kLeanColliderLayer = 20;
// What the player's own shots and looks can strike: everything but the player's own colliders.
inline constexpr int kShotMask = ~((1 << kPlayerBodyLayer) | (1 << kLeanColliderLayer));

}  // namespace platform

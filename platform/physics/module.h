#pragma once
namespace platform::physics {
// Registers the colliders, Rigidbody, CharacterMover and the joints, the "physics" app module
// (the system that steps the world, with content/physics.yaml's layers) and the scenario roots
// position, velocity and grounded.
void registerModule();
}  // namespace platform::physics

#pragma once
// The small value types of the physics facility: force modes, query options, the physic
// material, hit and contact records, and the receiver of the callbacks Behaviour lacks.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace platform {

struct Collider;
class Rigidbody;
class CharacterMover;
class GameObject;
class Transform;

// How addForce and its relatives change a body's motion.
enum class ForceMode { Force = 0, Acceleration = 1, Impulse = 2, VelocityChange = 3 };
inline std::span<const EnumName> enumNames(ForceMode) {
  static const EnumName n[] = {{"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3}};
  return n;
}

// Whether a query reports trigger colliders; UseGlobal follows Physics::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

// How two materials' friction or bounciness make the contact's value. When the two sides ask
// for different rules, the later one in this list wins (Maximum over Multiply over ...).
enum class CombineMode { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };
inline std::span<const EnumName> enumNames(CombineMode) {
  static const EnumName n[] = {{"Average", 0}, {"Minimum", 1}, {"Multiply", 2}, {"Maximum", 3}};
  return n;
}

// The local axis a capsule or cylinder runs along.
enum class ShapeAxis { X = 0, Y = 1, Z = 2 };
inline std::span<const EnumName> enumNames(ShapeAxis) {
  static const EnumName n[] = {{"X", 0}, {"Y", 1}, {"Z", 2}};
  return n;
}

// Rigidbody axes that the solver leaves alone (a flag set).
enum RigidbodyConstraints : int {
  FreezeNone = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};

enum class Interpolation { None = 0, Interpolate = 1 };
inline std::span<const EnumName> enumNames(Interpolation) {
  static const EnumName n[] = {{"None", 0}, {"Interpolate", 1}};
  return n;
}

struct PhysicMaterial {
  float friction = 0.6f;
  float bounciness = 0;  // 0 keeps no speed along the normal, 1 all of it
  CombineMode frictionCombine = CombineMode::Average;
  CombineMode bounceCombine = CombineMode::Average;

  static float combine(float a, CombineMode ma, float b, CombineMode mb);
  static void describe(Describe<PhysicMaterial>& d);
};

struct RaycastHit {
  vec3 point{0};
  vec3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, if any
  GameObject* gameObject = nullptr;  // the collider's object
  Transform* transform = nullptr;
};

struct ContactPoint {
  vec3 point{0};
  vec3 normal{0};  // pointing from the other collider towards this one
  float separation = 0;  // negative while penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What a collision callback receives; seen from the receiving side.
struct Collision {
  Collider* collider = nullptr;  // the other side's collider
  Rigidbody* rigidbody = nullptr;  // the other side's body, if any
  GameObject* gameObject = nullptr;  // the other side's object
  Transform* transform = nullptr;
  vec3 relativeVelocity{0};  // the other side's velocity at the contact minus this side's
  vec3 impulse{0};
  std::vector<ContactPoint> contacts;  // empty on exit
};

struct ControllerColliderHit {
  CharacterMover* controller = nullptr;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  vec3 point{0};
  vec3 normal{0};
  vec3 moveDirection{0};  // the direction of the move() call, normalised
  float moveLength = 0;  // how far that move() asked to go
};

}  // namespace platform

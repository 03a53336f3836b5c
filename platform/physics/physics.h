#pragma once
// Class-level access to the physics world, as game code uses it: casts and overlaps, layers
// and their collision matrix, ignored collider pairs, gravity.
//
// Layer masks: bit n stands for layer n; kAllLayers (-1) for every layer. Trigger colliders are
// seen by queries unless the trigger option says otherwise (QueryTriggerInteraction; UseGlobal
// follows queriesHitTriggers, true by default). Casts report the first hit along the way;
// colliders a cast starts inside are not reported (overlapSphere finds those).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/physics/physics_types.h"

namespace platform {

class Transform;

inline constexpr int kAllLayers = -1;

// Where something is drawn: a position and a rotation in world space.
struct DrawnPose {
  vec3 position{0};
  quat rotation{1, 0, 0, 0};
};
inline constexpr float kInfinity = 1e30f;

class Physics {
 public:
  static bool raycast(const vec3& origin, const vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = kAllLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool raycast(const vec3& origin, const vec3& direction, float maxDistance = kInfinity, int layerMask = kAllLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Every collider the ray crosses, nearest first.
  static std::vector<RaycastHit> raycastAll(const vec3& origin, const vec3& direction, float maxDistance = kInfinity,
                                            int layerMask = kAllLayers,
                                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool linecast(const vec3& start, const vec3& end, RaycastHit& hit, int layerMask = kAllLayers,
                       QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool linecast(const vec3& start, const vec3& end, int layerMask = kAllLayers,
                       QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool sphereCast(const vec3& origin, float radius, const vec3& direction, RaycastHit& hit,
                         float maxDistance = kInfinity, int layerMask = kAllLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // A capsule between the centres of its two end spheres, swept along `direction`.
  static bool capsuleCast(const vec3& point1, const vec3& point2, float radius, const vec3& direction, RaycastHit& hit,
                          float maxDistance = kInfinity, int layerMask = kAllLayers,
                          QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Colliders touching or inside the sphere, in the order they joined the world.
  static std::vector<Collider*> overlapSphere(const vec3& centre, float radius, int layerMask = kAllLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  static void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
  static bool getIgnoreCollision(const Collider& a, const Collider& b);
  static void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool getIgnoreLayerCollision(int layerA, int layerB);
  // Bit n set when layer `layer` collides with layer n.
  static uint32_t collisionMaskOf(int layer);

  // Layer names from content/physics.yaml; -1 / "" when unknown.
  static int nameToLayer(std::string_view name);
  static const std::string& layerToName(int layer);
  // A mask of the named layers ("Default", "Characters").
  static int getMask(const std::vector<std::string>& names);

  // Reads the layer names and the collision matrix; throws std::runtime_error naming the
  // file, line and what is wrong. A missing file keeps the defaults (everything collides).
  static void loadSettings(const std::string& file);
  static void resetSettings();

  static vec3 gravity();
  static void setGravity(const vec3& g);
  static bool queriesHitTriggers;
  // Re-places static colliders whose objects code has moved (they are placed once otherwise).
  static void syncTransforms();
  // Where the renderer draws `t` this frame: between the last two step poses of the body (or
  // mover) carrying it, as the render phase puts it, or the Transform itself when that is not
  // drawn between steps (no body, interpolation off, moved by code since the step). A camera
  // that follows a body in lateUpdate follows this, so the two move together on screen.
  static DrawnPose drawnPose(const Transform& t);
};

}  // namespace platform

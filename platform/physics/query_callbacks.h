#pragma once
// Bullet result callbacks shared by the queries and the character mover.
#include <btBulletDynamicsCommon.h>

#include <vector>

#include "platform/core/math.h"

namespace platform {

struct Collider;
class GameObject;

// Which colliders a query sees: layers, triggers, and never the asking object's own.
struct QueryFilter {
  uint32_t mask = ~0u;
  bool triggers = true;
  const GameObject* self = nullptr;
  const Collider* mover = nullptr;  // a character mover sweeping: colliders told to ignore it are passed
  bool mayHit(btBroadphaseProxy* proxy) const;
  bool accepts(const Collider& c) const;
};

// The nearest accepted hit of a convex sweep.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
  explicit SweepCallback(QueryFilter f) : filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.mayHit(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override;
  QueryFilter filter;
  bool skipStartingInside = true;
  bool ignoreMovingAway = false;  // drop surfaces the motion leaves (normal along the motion)
  vec3 motion{0};
  bool found = false;
  float fraction = 1;
  Collider* collider = nullptr;
  vec3 normal{0}, point{0};
};

// Every accepted collider touching a probe object.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
  OverlapCallback(QueryFilter f, const btCollisionObject* p) : filter(f), probe(p) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.mayHit(proxy); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int partId0, int index0,
                           const btCollisionObjectWrapper* w1, int partId1, int index1) override;
  QueryFilter filter;
  const btCollisionObject* probe;
  std::vector<Collider*> found;
};

}  // namespace platform

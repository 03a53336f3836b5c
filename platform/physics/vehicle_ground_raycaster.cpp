/*
 * Casts a ray through the current physics world and reports the closest hit in the form Bullet's
 * vehicle code expects. A local callback filters candidates before the exact ray test, dropping
 * the vehicle's own body, objects without contact response and layers outside the mask.
 */
#include "platform/physics/vehicle_ground_raycaster.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/physics_world.h"

namespace platform {

void* VehicleGroundRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  struct Callback final : btCollisionWorld::ClosestRayResultCallback {
    Callback(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
    const btCollisionObject* self = nullptr;
    uint32_t mask = ~0u;
    // The base check is not called, so Bullet's filter groups play no part. An object with a null
    // user pointer passes whatever the mask says.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (obj == self || (obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
      auto* o = static_cast<const PhysicsObject*>(obj->getUserPointer());
      if (o && (o->layer < 0 || o->layer > 31 || !(mask & (1u << o->layer)))) return false;
      return true;
    }
  } cb(from, to);
  cb.self = self_;
  cb.mask = mask_;
  PhysicsWorld::current().bullet().rayTest(from, to, cb);
  if (!cb.hasHit()) return nullptr;
  result.m_hitPointInWorld = cb.m_hitPointWorld;
  result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
  result.m_distFraction = cb.m_closestHitFraction;
  // Bullet's vehicle takes a non-null return as ground contact.
  return const_cast<btCollisionObject*>(cb.m_collisionObject);
}

}  // namespace platform

#pragma once
// The wheel rays of a Bullet raycast vehicle (the car and bike packages): everything solid on
// the ground mask except the vehicle's own body.
#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

#include <cstdint>

class btCollisionObject;

namespace platform {

class VehicleGroundRaycaster final : public btVehicleRaycaster {
 public:
  VehicleGroundRaycaster(const btCollisionObject* self, int mask) : self_(self), mask_(static_cast<uint32_t>(mask)) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  const btCollisionObject* self_;
  uint32_t mask_;
};

}  // namespace platform

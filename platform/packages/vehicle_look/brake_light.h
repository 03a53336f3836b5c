#pragma once
// A tail lamp: its renderer shows `lit` while its VehicleLook is braking and `unlit` otherwise.
// The look is the one named in `look`, else the nearest among the parents.
#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/packages/vehicle_look/vehicle_look.h"
#include "platform/render/mesh_renderer.h"

namespace platform {



class BrakeLight : public Behaviour {
 public:
  Ref<VehicleLook> look;
  Asset<Material> lit;
  Asset<Material> unlit;

  bool isLit() const { return shown_ == 1; }

  void start() override;
  void lateUpdate() override;

  static void describe(Describe<BrakeLight>& d);

 private:
  Ref<MeshRenderer> renderer_;
  int shown_ = -1;  // -1 not yet, 0 unlit, 1 lit
};

}  // namespace platform

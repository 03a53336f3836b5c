#pragma once
// One lamp of a light bar: while its VehicleLook has lightsOn, the lamp's renderer shows `lit`
// for the first half of every `period` seconds of game time and `unlit` for the second half,
// shifted by `phase` (a fraction of the period: a red lamp at 0 and a blue one at 0.5 take
// turns). Each time the lights come on the cycle starts again from `phase`; with the lights
// off the lamp shows `unlit`. A lamp with no VehicleLook above it flashes for as long as it is
// enabled (a beacon on a barrier).
#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/packages/vehicle_look/vehicle_look.h"
#include "platform/render/mesh_renderer.h"

namespace platform {



class FlashingLight : public Behaviour {
 public:
  Ref<VehicleLook> look;
  Asset<Material> lit;
  Asset<Material> unlit;
  float period = 0.5f;  // seconds for one lit and one unlit half
  float phase = 0;      // 0..1 of the period

  bool isLit() const { return shown_ == Shown::Lit; }

  void start() override;
  void onEnable() override;
  void lateUpdate() override;

  static void describe(Describe<FlashingLight>& d);

 private:
  enum class Shown { Unknown, Lit, Unlit };
  void show(Shown s);
  Ref<MeshRenderer> renderer_;
  bool hasLook_ = false;
  bool wasOn_ = false;
  double elapsed_ = 0;
  Shown shown_ = Shown::Unknown;
};

}  // namespace platform

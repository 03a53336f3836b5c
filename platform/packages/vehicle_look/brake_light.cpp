/*
 * Swaps a lamp's material when its vehicle starts or stops braking. start finds the renderer and
 * the look, and lateUpdate compares the wanted state with the one last shown.
 */
#include "platform/packages/vehicle_look/brake_light.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/mesh_renderer.h"

namespace platform {

void BrakeLight::start() {
  renderer_ = getComponent<MeshRenderer>();
  if (!renderer_) log::warnf("{}: BrakeLight needs a MeshRenderer on its object", gameObject().path());
  if (!look) look = gameObject().getComponentInParent<VehicleLook>(true);
  if (!look) log::warnf("{}: BrakeLight finds no VehicleLook on its object or its parents", gameObject().path());
}

void BrakeLight::lateUpdate() {
  int want = look && look->braking ? 1 : 0;
  // shown_ starts at -1, so the first pass sets a material even when not braking.
  if (want == shown_ || !renderer_) return;
  shown_ = want;
  Asset<Material> m = want ? lit : unlit;
  if (m) renderer_->setMaterial(m);
}

void BrakeLight::describe(Describe<BrakeLight>& d) {
  d.field("look", &BrakeLight::look).field("lit", &BrakeLight::lit).field("unlit", &BrakeLight::unlit);
}

}  // namespace platform

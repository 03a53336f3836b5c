/*
 * Flashes a lamp by switching its renderer between two materials. start finds the look and repairs
 * bad timing values, lateUpdate works out the place in the cycle, and show touches the renderer
 * only on a change.
 */
#include "platform/packages/vehicle_look/flashing_light.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/mesh_renderer.h"

namespace platform {

void FlashingLight::onEnable() {
  elapsed_ = 0;
  wasOn_ = false;
}

void FlashingLight::start() {
  renderer_ = getComponent<MeshRenderer>();
  if (!renderer_) log::warnf("{}: FlashingLight needs a MeshRenderer on its object", gameObject().path());
  if (!look) look = gameObject().getComponentInParent<VehicleLook>(true);
  // Remembered so that lateUpdate can tell a lamp that never had a look, which always flashes,
  // from one whose look is gone.
  hasLook_ = static_cast<bool>(look);
  if (!(period > 0.02f) || !std::isfinite(period)) {
    log::warnf("{}: FlashingLight period {} s is too short; the lamp flashes every 0.5 s", gameObject().path(), period);
    period = 0.5f;
  }
  if (!std::isfinite(phase)) {
    log::warnf("{}: FlashingLight phase {} is not a number; the lamp starts its cycle lit", gameObject().path(), phase);
    phase = 0;
  }
}

void FlashingLight::lateUpdate() {
  // A look that was there and is gone (the vehicle's root destroyed first) turns the lamp off.
  bool on = hasLook_ ? (look && look->lightsOn) : true;
  if (!on) {
    wasOn_ = false;
    show(Shown::Unlit);
    return;
  }
  // The first frame with the lights on counts as time 0, so the cycle begins exactly at `phase`.
  if (!wasOn_) elapsed_ = 0;
  else elapsed_ += Time::deltaTime();
  wasOn_ = true;
  // With period 0.5 and phase 0.5, 0.1 s gives 0.7, unlit; 0.3 s gives 1.1, wrapped to 0.1, lit.
  double cycle = std::fmod(elapsed_ / period + static_cast<double>(phase), 1.0);
  // fmod keeps the sign, so a phase of -0.25 starts at 0.75.
  if (cycle < 0) cycle += 1.0;
  show(cycle < 0.5 ? Shown::Lit : Shown::Unlit);
}

void FlashingLight::show(Shown s) {
  if (s == shown_ || !renderer_) return;
  shown_ = s;
  Asset<Material> m = s == Shown::Lit ? lit : unlit;
  if (m) renderer_->setMaterial(m);
}

void FlashingLight::describe(Describe<FlashingLight>& d) {
  d.field("look", &FlashingLight::look)
      .field("lit", &FlashingLight::lit)
      .field("unlit", &FlashingLight::unlit)
      .field("period", &FlashingLight::period)
      .field("phase", &FlashingLight::phase);
}

}  // namespace platform

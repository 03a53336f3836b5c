/*
 * Shows the visible side of a shot: a tracer line, a mark on what was struck and a muzzle flash.
 * Tracers and marks are new objects that are given a delayed destroy at birth, so callers need not
 * clean them up and should not hold the pointer past that time. The flash reuses existing objects
 * instead: flash() sets an end time and update() switches the object off when it is reached.
 */
#include "platform/packages/npc/weapon_effects.h"

#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_emitter.h"

namespace platform {

GameObject* WeaponEffects::drawTracer(vec3 direction, vec3 start, float tracerDistance, float /*swimTracerDistance*/,
                                      bool isPlayer) {
  float len = glm::length(direction);
  if (!(len > 1e-6f)) return nullptr;
  vec3 dir = direction / len;
  // A negative `tracerDistance` counts as 0. With a distance of 2 and a `tracerLength` of 5, the
  // line runs from 2 to 7 units ahead of `start`.
  vec3 from = start + dir * std::max(0.0f, tracerDistance);
  GameObject* go = GameObject::create("Tracer");
  auto* line = go->addComponent<LineRenderer>();
  line->positions = {from, from + dir * tracerLength};
  line->startWidth = line->endWidth = isPlayer ? tracerWidth * 0.6f : tracerWidth;
  line->startColour = tracerColour;
  line->endColour = Colour{tracerColour.r, tracerColour.g, tracerColour.b, 0};
  destroy(go, tracerLife);
  return go;
}

GameObject* WeaponEffects::impactEffect(Collider* collider, vec3 point, bool firedByNPC, bool melee, vec3 normal) {
  if (!collider) return nullptr;
  GameObject& struck = collider->gameObject();
  const ImpactEffect* pick = nullptr;
  // An entry with the struck object's own tag wins and ends the search. An untagged entry is only
  // the fallback, and the first one holds until a match replaces it.
  for (const ImpactEffect& e : impacts)
    if (e.effect && (e.tag == struck.tag() || (e.tag.empty() && !pick))) {
      pick = &e;
      if (!e.tag.empty()) break;
    }
  if (!pick) return nullptr;
  vec3 up = glm::length(normal) > 1e-6f ? glm::normalize(normal) : math::kUp;
  quat face = glm::rotation(math::kUp, up);
  float spin = static_cast<float>(Random::range(-90, 90));
  // The random spin is applied first, about the effect's own up axis, and then that axis is turned
  // onto the surface normal. Marks therefore vary without tilting off the surface.
  GameObject* mark = instantiate(*pick->effect, point, face * math::angleAxis(spin, math::kUp));
  if (!mark) return nullptr;
  mark->setName(std::string("Impact ") + struck.tag() + (melee ? " (melee)" : "") + (firedByNPC ? "" : " (player)"));
  mark->transform().setParent(&struck.transform(), true);
  destroy(mark, impactLife);
  return mark;
}

void WeaponEffects::flash() {
  // Each shot pushes the end time back, so firing faster than `flashTime` keeps the flash showing
  // without a gap.
  flashUntil_ = Time::time() + flashTime;
  if (muzzleFlash) muzzleFlash->setActive(true);
  if (muzzleParticles) muzzleParticles->emit(flashParticles);
}

bool WeaponEffects::flashShowing() const { return muzzleFlash && muzzleFlash->activeSelf(); }

void WeaponEffects::update() {
  if (flashUntil_ >= 0 && Time::time() >= flashUntil_) {
    // A negative time means no flash is pending, so the object is switched off once per flash and
    // not on every frame.
    flashUntil_ = -1;
    if (muzzleFlash) muzzleFlash->setActive(false);
  }
}

void ImpactEffect::describe(Describe<ImpactEffect>& d) {
  d.field("tag", &ImpactEffect::tag).field("effect", &ImpactEffect::effect);
}

void WeaponEffects::describe(Describe<WeaponEffects>& d) {
  d.field("tracerColour", &WeaponEffects::tracerColour)
      .field("tracerWidth", &WeaponEffects::tracerWidth)
      .field("tracerLength", &WeaponEffects::tracerLength)
      .field("tracerLife", &WeaponEffects::tracerLife)
      .field("impacts", &WeaponEffects::impacts)
      .field("impactLife", &WeaponEffects::impactLife)
      .field("muzzleFlash", &WeaponEffects::muzzleFlash)
      .field("muzzleParticles", &WeaponEffects::muzzleParticles)
      .field("flashTime", &WeaponEffects::flashTime)
      .field("flashParticles", &WeaponEffects::flashParticles)
      .method("flash", &WeaponEffects::flash);
}

}  // namespace platform

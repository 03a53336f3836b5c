#pragma once
// The look of a gun going off, for any shooter (the player's weapons and the armed characters):
// a tracer line along the shot, an impact mark chosen by the struck surface's tag, and a muzzle
// flash (an object shown for a moment and a burst of particles).
//
// Scene data:
//   - type: WeaponEffects
//     tracerColour: [1, 0.85, 0.4, 1]
//     tracerWidth: 0.03
//     tracerLength: 40
//     tracerLife: 0.05
//     impacts:                           # by the struck object's tag; "" catches the rest
//       - {tag: concrete, effect: "template:impact_concrete"}
//       - {tag: HitBox, effect: "template:impact_blood"}
//       - {tag: "", effect: "template:impact_normal"}
//     impactLife: 8
//     muzzleFlash: "@flash"
//     muzzleParticles: "@flash:ParticleEmitter"
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {

struct Collider;
class ParticleEmitter;

struct ImpactEffect {
  std::string tag;
  Asset<Template> effect;
  static void describe(Describe<ImpactEffect>& d);
};

class WeaponEffects final : public Behaviour {
 public:
  Colour tracerColour{1, 0.85f, 0.4f, 1};
  float tracerWidth = 0.03f;
  float tracerLength = 40;
  float tracerLife = 0.05f;
  std::vector<ImpactEffect> impacts;
  float impactLife = 8;
  Ref<GameObject> muzzleFlash;
  Ref<ParticleEmitter> muzzleParticles;
  float flashTime = 0.05f;
  int flashParticles = 6;

  // A tracer from `start` along `direction`, `tracerLength` long. A `tracerDistance` above 0
  // starts it that far along the shot; 0 or below starts it at `start`. `swimTracerDistance`
  // is the same for a shooter under water (the city has no water to swim in, so it is taken and
  // not used), `isPlayer` marks the player's own tracers (drawn a little thinner, since they run
  // from the eye). Returns the line's object, which goes after `tracerLife`.
  GameObject* drawTracer(vec3 direction, vec3 start, float tracerDistance, float swimTracerDistance, bool isPlayer);
  // The mark for what `collider` is (its object's tag) at `point`, facing out along `normal`,
  // turned a random whole number of degrees about it and stuck to the struck object; gone after
  // `impactLife`. Null when no entry matches. `firedByNPC` and `melee` are kept on the mark's
  // name for reading ("Impact concrete", "Impact concrete (melee)").
  GameObject* impactEffect(Collider* collider, vec3 point, bool firedByNPC, bool melee, vec3 normal);
  // Shows the flash for `flashTime` and bursts the particles.
  void flash();
  bool flashShowing() const;

  void update() override;

  static void describe(Describe<WeaponEffects>& d);

 private:
  double flashUntil_ = -1;
};

}  // namespace platform

#pragma once
// The ray caster every firearm of the on-foot character shares (normally on the camera): each
// frame it builds the aim ray along its node's forward with a fresh random spread; a shot sends
// "Damage" to what the ray meets, pushes loose bodies, draws a tracer from the muzzle and leaves
// an impact effect by the surface's tag.
//
// Scene data:
//   - type: raycastfire
//     mask: -1                        # layers bullets and melee strikes meet
//     lineprefab: "template:tracer"   # with a LineRenderer (point 0 muzzle, point 1 hit)
//     impactnormal / impactconcrete / impactwood / impactblood / impactwater / impactmetal /
//     impactglass / impactmelee / impactnodecal: "template:..."   # each optional
// force, damage, range, projectilecount and inaccuracy are the shown weapon's.
#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics_types.h"

namespace platform {
class Transform;
}

namespace game {

class weaponselector;

struct AimRay {
  platform::vec3 origin{0};
  platform::vec3 direction{0, 0, 1};
};

class raycastfire final : public platform::Behaviour {
 public:
  float force = 500;
  float damage = 50;
  float range = 100;
  int mask = -1;
  int projectilecount = 1;
  float inaccuracy = 0.1f;
  platform::Asset<platform::Template> lineprefab;
  platform::Ref<platform::Transform> currentmuzzle;
  platform::Asset<platform::Template> impactnormal, impactconcrete, impactwood, impactblood, impactwater, impactmetal,
      impactglass, impactmelee, impactnodecal;
  platform::Ref<weaponselector> inventory;
  AimRay ray;
  platform::RaycastHit hit;
  platform::vec3 fwrd{0, 0, 1};
  // Rays that met something since the scene started (bullets and melee), for the range's count.
  int hits = 0;

  void fire();
  void fireMelee();

  void onEnable() override;
  void update() override;
  static void describe(platform::Describe<raycastfire>& d);

 private:
  void bullet();
  void placeImpact(const platform::Asset<platform::Template>& effect);
  void aimNow();
};

}  // namespace game

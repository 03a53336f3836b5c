#pragma once
// The trigger finger of an armed enemy on foot. Its brain (NPCBrain) calls Fire when it attacks;
// from there a burst of instant-hit shots runs at the fire rate while the target stays valid,
// each aimed at the target's last seen position with random inaccuracy, and each hit is dealt out
// by the struck object's layer: props (0), the player's body and lean collider (11, 20), other
// characters (13). Every shot plays the gun sound, a tracer and a muzzle flash; the first shot of
// a quiet moment sets the bystanders screaming.
//
// Scene data:
//   - type: NPCAttack
//     burstShots: 3
//     randomShots: 3          # extra shots per burst: a whole number in [0, randomShots)
//     inaccuracy: 0.5         # largest aim offset on each axis, metres
//     fireRate: 0.097         # least seconds between two shots
//     damage: 10              # a hit deals damage to 2 × damage
//     muzzleFlash: "@flash:MeshRenderer"   # default: the child named MuzzleFlash, so that a
//                                           # template placed many times carries its own
//     firesnd: "clip:gun_rifle"
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/packages/npc/attack_handler.h"
#include "platform/physics/physics_types.h"

namespace platform {
class AudioSource;
class MeshRenderer;
class NPCBrain;
class PlayerWalker;
class WeaponEffects;
}  // namespace platform

namespace game {

class NPCAttack final : public platform::Behaviour, public platform::AttackHandler {
 public:
  platform::Ref<platform::NPCBrain> AIComponent;
  platform::Ref<platform::WeaponEffects> WeaponEffectsComponent;
  platform::Ref<platform::PlayerWalker> FPSWalker;
  platform::Ref<platform::GameObject> playerObj;
  platform::Ref<platform::Transform> myTransform;
  platform::vec3 targetPos{0};
  float range = 100;
  float inaccuracy = 0.5f;
  float fireRate = 0.097f;
  int burstShots = 0;
  int randomShots = 0;
  float force = 20;
  float damage = 10;
  bool isMeleeAttack = false;
  float damageAmt = 0;
  bool doneShooting = true;
  int shotsFired = 0;
  bool randBurstState = false;
  int randShotsAmt = 0;
  bool shooting = false;
  bool reloading = false;
  bool mFlashState = false;
  platform::vec3 rayOrigin{0};
  platform::vec3 targetDir{0};
  std::vector<platform::RaycastHit> hits;
  bool hitObject = false;
  platform::Ref<platform::MeshRenderer> muzzleFlash;
  platform::Ref<platform::Transform> muzzleFlashTransform;
  platform::Asset<platform::AudioClip> firesnd;
  float fireFxRandPitch = 0.86f;
  platform::Ref<platform::AudioSource> aSource;
  platform::Ref<platform::GameObject> MaleScreamsound;
  platform::Ref<platform::GameObject> FemaleScreamsound;
  float shootStartTime = 0;

  // Starts or carries on a burst.
  void Fire() override;
  void FireOneShot();
  // Both bystander screams for 4 s of game time.
  platform::Routine Screamsound();
  // Whether the brain's target is still one to shoot at.
  bool targetValid() const;

  void onEnable() override;
  void update() override;
  void lateUpdate() override;
  static void describe(platform::Describe<NPCAttack>& d);

 private:
  void dealHit(const platform::RaycastHit& hit);
};

}  // namespace game

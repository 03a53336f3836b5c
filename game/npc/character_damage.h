#pragma once
// The health of an armed enemy on foot, beside its brain (NPCBrain) and its gun (NPCAttack).
// Every hit comes through ApplyDamage: the player's weapon (the "Damage" message), body parts,
// blasts and the other enemies' shots. Hurt badly enough it turns on whoever hurt it; at zero
// health it tells the level of the kill, falls silent, goes limp as a ragdoll (or leaves a
// separate dead body), drops its gun and lets the body be cleared away after a stay. The kill
// that reaches the level's kill target plays the finale: slow motion, a fast forward, the
// on-foot rig put away and the level's outcome checked.
//
// Scene data:
//   - type: CharacterDamage
//     hitPoints: 100
//     gunItem: "template:weapon_pickup_rifle"   # dropped at a ragdoll death
//     gunObj: "@gun"                             # the gun in the hand (default: the child named Gun,
//                                                # so that a template placed many times has its own)
//     deadReplacement: "template:dead_gangster" # the dead body of a death without ragdoll
//     dieSound: "clip:death_male"
//     removeBody: true
//     bodyStayTime: 3
//     onDie: [{target: "@mission", method: Count}]
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/binding.h"

namespace platform {
class NPCBrain;
class RemoveBody;
class Rigidbody;
}  // namespace platform

namespace game {

class CharacterDamage final : public platform::Behaviour {
 public:
  platform::ui::Event<> onDie;
  platform::Ref<platform::NPCBrain> AIComponent;
  platform::Ref<platform::RemoveBody> RemoveBodyComponent;
  float hitPoints = 100;
  float initialHitPoints = 0;
  float attackForce = 2.75f;
  platform::Asset<platform::Template> gunItem;
  platform::Ref<platform::Transform> gunObj;
  platform::Ref<platform::GameObject> gunInst;
  platform::vec3 gunItemRotation{0, 180, 180};
  std::vector<platform::Ref<platform::Rigidbody>> bodies;
  bool ragdollActive = false;
  bool ragdollState = false;
  platform::Asset<platform::Template> deadReplacement;
  platform::Ref<platform::Transform> dead;
  platform::Asset<platform::AudioClip> dieSound;
  bool notParent = false;
  bool removeBody = false;
  float bodyStayTime = 3;
  float gunStayTime = -1;
  float sloMoDeathChance = 0;
  bool sloMoBackstab = true;
  float sloMoDeathTime = 0.9f;
  float sloMoBackstabTime = 0.9f;
  platform::vec3 attackerPos2{0};
  platform::vec3 attackDir2{0};
  platform::Ref<platform::Transform> myTransform;
  bool explosionCheck = false;
  int raymask = 1 << 13;
  bool once = false;

  // The one way in for every hit. `attacker` may be null; `hitBody` is the body part struck
  // (null when not known); `bodyForce` is taken and not used.
  void ApplyDamage(float damage, platform::vec3 attackDir, platform::vec3 attackerPos, platform::Transform* attacker,
                   bool isPlayer, bool isExplosion, platform::Rigidbody* hitBody, float bodyForce);
  // The "Damage" message: the player's weapon (DamageMessage::current() names it), or a blast
  // when there is no such context.
  void Damage(float amount);
  // "HasPlayerFiredGrenade": whether the next blast damage is the player's.
  void HasPlayerFiredGrenade(bool byPlayer) { playerFiredBlast_ = byPlayer; }
  // Death without a ragdoll (a body of at most one part).
  void Die();
  // Death as a ragdoll; the next frame turns the body loose and drops the gun.
  void RagDollDie(platform::Rigidbody* hitBody, float bodyForce);
  // Copies the pose of `src`'s tree onto the like-named tree under `dst`.
  static void CopyTransformsRecurse(platform::Transform& src, platform::Transform& dst);

  platform::Routine ApplyForce(platform::Ref<platform::Rigidbody> body, float force);

  void onEnable() override;
  void update() override;
  static void describe(platform::Describe<CharacterDamage>& d);

 private:
  void collectBodies();
  void turnLoose();
  void unregister();
  void playDieSound();
  bool playerFiredBlast_ = false;
};

}  // namespace game

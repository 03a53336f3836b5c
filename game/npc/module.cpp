#include "game/npc/module.h"

#include "game/npc/character_anim_script.h"
#include "game/npc/character_damage.h"
#include "game/npc/enemy_health_filler.h"
#include "game/npc/explosion_force.h"
#include "game/npc/gangstaer_atv_animation.h"
#include "game/npc/helicopter_health_script.h"
#include "game/npc/last_kill_finale.h"
#include "game/npc/npc_attack.h"
#include "game/npc/squad_member_setter.h"
#include "platform/core/reflection.h"

namespace game::npc {

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  platform::registerType<NPCAttack>("NPCAttack");
  platform::registerType<CharacterDamage>("CharacterDamage");
  platform::registerType<LastKillFinale>("LastKillFinale");
  platform::registerType<CharacterAnimScript>("CharacterAnimScript");
  platform::registerType<HelicopterHealthScript>("HelicopterHealthScript");
  platform::registerType<EnemyHealthFiller>("EnemyHealthFiller");
  platform::registerType<IKPoint>("IKPoint");
  platform::registerType<GangstaerAtvAnimation>("GangstaerAtvAnimation");
  platform::registerType<SquadMemberSetter>("SquadMemberSetter");
  platform::registerType<explosionForce>("explosionForce");
}

}  // namespace game::npc

/*
 * On awake, hands the scene's list of tactical agents to the squad captain; with no captain
 * assigned the list goes nowhere.
 */
#include "game/npc/squad_member_setter.h"

#include "platform/packages/tactical/squad_captain.h"
#include "platform/packages/tactical/tactical_agent.h"

using namespace platform;

namespace game {

void SquadMemberSetter::awake() {
  if (captain) captain->setSquadMembers(squadMembers);
}

void SquadMemberSetter::describe(Describe<SquadMemberSetter>& d) {
  d.field("captain", &SquadMemberSetter::captain).field("squadMembers", &SquadMemberSetter::squadMembers);
}

}  // namespace game

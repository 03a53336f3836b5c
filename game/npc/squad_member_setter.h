#pragma once
// Hands its list of squad members to a tactical-AI squad captain when the scene loads.
//
// Scene data:
//   - {type: SquadMemberSetter, captain: "@boss:SquadCaptain", squadMembers: ["@a:TacticalAgent", "@b:TacticalAgent"]}
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {
class SquadCaptain;
class TacticalAgent;
}  // namespace platform

namespace game {

class SquadMemberSetter final : public platform::Behaviour {
 public:
  platform::Ref<platform::SquadCaptain> captain;
  std::vector<platform::Ref<platform::TacticalAgent>> squadMembers;

  void awake() override;
  static void describe(platform::Describe<SquadMemberSetter>& d);
};

}  // namespace game

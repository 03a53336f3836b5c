#pragma once
// The leader of a squad of tactically driven characters: holds its members, which scene data or
// game code hands it when the level loads.
//
// Scene data:
//   - type: SquadCaptain
//     squadMembers: ["@gunman_1:TacticalAgent", "@gunman_2:TacticalAgent"]
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {

class TacticalAgent;

class SquadCaptain final : public Behaviour {
 public:
  std::vector<Ref<TacticalAgent>> squadMembers;

  void setSquadMembers(std::vector<Ref<TacticalAgent>> members) { squadMembers = std::move(members); }
  // Members still in the scene whose health (if they have one) is not dead, in list order.
  std::vector<TacticalAgent*> livingMembers() const;

  static void describe(Describe<SquadCaptain>& d);
};

}  // namespace platform

/*
 * Filters a squad's member list down to those still present and not dead.
 */
#include "platform/packages/tactical/squad_captain.h"

#include "platform/core/game_object.h"
#include "platform/packages/tactical/tactical_agent.h"
#include "platform/packages/tactical/tactical_health.h"

namespace platform {

std::vector<TacticalAgent*> SquadCaptain::livingMembers() const {
  std::vector<TacticalAgent*> out;
  for (auto& m : squadMembers) {
    TacticalAgent* a = m.get();
    if (!a) continue;
    auto* h = a->gameObject().getComponent<TacticalHealth>();
    // A member without a TacticalHealth counts as living. The pointers returned are not owned.
    if (h && h->isDead()) continue;
    out.push_back(a);
  }
  return out;
}

void SquadCaptain::describe(Describe<SquadCaptain>& d) { d.field("squadMembers", &SquadCaptain::squadMembers); }

}  // namespace platform

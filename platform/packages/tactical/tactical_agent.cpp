/*
 * Picks the node that stands for a character's body, falling back to the agent's own, and exposes
 * the agent's fields to scene data.
 */
#include "platform/packages/tactical/tactical_agent.h"

#include "platform/core/game_object.h"

namespace platform {

Transform& TacticalAgent::body() const { return bodyTransform ? *bodyTransform.get() : transform(); }

void TacticalAgent::describe(Describe<TacticalAgent>& d) {
  d.field("teamId", &TacticalAgent::teamId)
      .field("bodyDestroyTime", &TacticalAgent::bodyDestroyTime)
      .field("bodyTransform", &TacticalAgent::bodyTransform);
}

}  // namespace platform

/*
 * Registers the package's component types; the static flag makes repeated calls do nothing, so
 * several callers may each ask for it without registering a type twice.
 */
#include "platform/packages/tactical/module.h"

#include "platform/packages/tactical/hit_box.h"
#include "platform/packages/tactical/squad_captain.h"
#include "platform/packages/tactical/tactical_agent.h"
#include "platform/packages/tactical/tactical_health.h"

namespace platform::tactical {

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  registerType<TacticalAgent>();
  registerType<TacticalHealth>();
  registerType<HitBox>();
  registerType<SquadCaptain>();
}

}  // namespace platform::tactical

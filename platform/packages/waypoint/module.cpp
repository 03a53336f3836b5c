/*
 * Registers the waypoint component type once; the static flag turns repeat calls into no-ops.
 */
#include "platform/packages/waypoint/module.h"

#include "platform/packages/waypoint/waypoint_mover.h"

namespace platform::waypoint {

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  registerType<WaypointMover>();
}

}  // namespace platform::waypoint

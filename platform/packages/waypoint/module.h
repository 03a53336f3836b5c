#pragma once
namespace platform::waypoint {
// Registers WaypointMover.
void registerModule();
}  // namespace platform::waypoint

#pragma once
// Halting and releasing a computer-driven vehicle: its AI driver and car controller let go, its
// body turns kinematic and a waypoint path it flies is paused (it stands or hovers where it is),
// or the reverse so that it drives on.
namespace platform {
class GameObject;
}

namespace game {

// On the object itself; true when it carried any of them.
bool haltVehicle(platform::GameObject& vehicle);
void releaseVehicle(platform::GameObject& vehicle);

}  // namespace game

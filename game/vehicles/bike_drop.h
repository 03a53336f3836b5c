#pragma once
// The mount and dismount on the bike itself. Shown (placed beside the player) the bike mounts at
// once: its camera, the rider on it and the on-screen bike controls come on. Getting off hides
// them, and a frame later the bike too, until the next switch to the bike places it again.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"

namespace game {

class BikeDrop : public platform::Behaviour {
 public:
  std::vector<platform::Ref<platform::GameObject>> BikeRider;  // entry 0: the rider shown on the bike
  platform::Ref<platform::GameObject> BikeCamera;
  platform::Ref<platform::GameObject> bikeenter;  // hidden when the player gets off
  bool opened = false;                            // the player is on the bike
  float waitTime = 1;                             // seconds a second mount request is ignored
  bool temp = false;                              // a mount is in progress
  platform::Ref<platform::GameObject> VehcileControls;

  void onEnable() override;

  void GetIn();
  platform::Routine In();
  // The mount request the mount button sends as the message "Act".
  platform::Routine Act();
  void BikeExitbtn();
  // Off the bike without touching the flags (the parking objective).
  void GetOut();
  platform::Routine Out();

  static void describe(platform::Describe<BikeDrop>& d);

 private:
  void showMounted(bool on);
  platform::RoutineHandle out_{};
};

}  // namespace game

#pragma once
// The last kill's finale: a moment of slow motion (time scale 0.05 for 1.2 s of real time), a
// fast forward (time scale 3 for 3 s of real time), then the on-foot rig is put away, the time
// scale is back to 1 and, a frame later, the level is asked for its outcome. It runs on an object
// of its own, so the dead character's body may go meanwhile. A SlowMotionTint in the scene shows
// over the slow motion.
#include "platform/core/component.h"

namespace game {

class LastKillFinale final : public platform::Behaviour {
 public:
  // Starts the finale unless one is running; returns the host (the running one, if any).
  static LastKillFinale* begin();
  static LastKillFinale* running();

  platform::Routine HandletTimeScale();
  platform::Routine PlayerMain();
  platform::Routine LevelCompleteDelay();

  void onDestroy() override;
  static void describe(platform::Describe<LastKillFinale>& d);
};

}  // namespace game

#pragma once
// The bike's engine: a looping AudioSource (the `source`, else the one on this object) whose
// pitch climbs through each of `gears` gears with the road speed and drops at every change, and
// whose volume follows the throttle. A bike has no rev counter of its own, so the revs come from
// the speed: idle at a standstill, the red line at the top of each gear.
#include "platform/core/component.h"
#include "platform/packages/driving/engine_voice.h"

namespace platform {
class AudioSource;
}

namespace platform::bike {

class BikeController;

class BikeEngineSound final : public Behaviour {
 public:
  Ref<AudioSource> source;
  float idlePitch = 0.75f;
  float redLinePitch = 2.4f;
  float idleVolume = 0.35f;
  float fullVolume = 1.0f;
  int gears = 5;

  // Revs 0 (idle) .. 1 (red line) at a speed, for a bike whose top speed is `topKmh`.
  float revsAt(float kmh, float topKmh) const;
  float revs() const { return revs_; }
  driving::EngineVoice voice() const { return {idlePitch, redLinePitch, idleVolume, fullVolume}; }

  void awake() override;
  void update() override;
  static void describe(Describe<BikeEngineSound>& d);

 private:
  Ref<BikeController> bike_;
  float revs_ = 0;
};

}  // namespace platform::bike

#pragma once
// The engine's voice: a looping AudioSource (the `source`, else the one on this object) whose
// pitch follows the car's revs and whose volume follows the throttle. It plays while the car
// runs and falls silent when the car is wrecked.
#include "platform/core/component.h"
#include "platform/packages/driving/engine_voice.h"

namespace platform {
class AudioSource;
}

namespace platform::car {

class CarController;

class CarEngineSound final : public Behaviour {
 public:
  Ref<AudioSource> source;
  float idlePitch = 0.6f;
  float redLinePitch = 2.0f;
  float idleVolume = 0.45f;
  float fullVolume = 1.0f;

  // The pitch for revs 0 (idle) .. 1 (red line).
  float pitchFor(float revsNormalized) const { return voice().pitchFor(revsNormalized); }
  driving::EngineVoice voice() const { return {idlePitch, redLinePitch, idleVolume, fullVolume}; }

  void awake() override;
  void update() override;
  static void describe(Describe<CarEngineSound>& d);

 private:
  Ref<CarController> car_;
};

}  // namespace platform::car

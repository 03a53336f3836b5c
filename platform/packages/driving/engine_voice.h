#pragma once
// An engine's voice on a looping AudioSource: pitch from the revs (0 idle .. 1 red line), volume
// from the throttle and the revs. It plays while the engine runs and stops when it dies. The
// car's and the bike's engine sounds speak through it.
#include "platform/core/object.h"

namespace platform {
class AudioSource;
class Component;
}  // namespace platform

namespace platform::driving {

struct EngineVoice {
  float idlePitch = 0.6f;
  float redLinePitch = 2.0f;
  float idleVolume = 0.45f;
  float fullVolume = 1.0f;

  float pitchFor(float revs) const;
  float volumeFor(float revs, float throttle) const;
  // Takes `source` or else the owner's own AudioSource, set to loop; logs what is missing.
  static Ref<AudioSource> find(Component& owner, const Ref<AudioSource>& source, const char* type);
  // One frame: plays (if it can) and tunes the source, or stops it when the engine is dead.
  void sound(AudioSource& source, bool running, float revs, float throttle) const;
};

}  // namespace platform::driving

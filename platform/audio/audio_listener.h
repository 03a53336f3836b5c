#pragma once
// The ears of the scene (usually on the main camera) and the class-level switches every sound
// obeys: a global pause that holds every voice where it is, and a master volume.
#include "platform/core/component.h"

namespace platform {

class AudioListener final : public Behaviour {
 public:
  // Held voices stay "playing" (isPlaying is true) but do not advance until the pause ends;
  // sources with ignoreListenerPause go on.
  static inline bool pause = false;
  static inline float volume = 1;

  // The first enabled listener of the loaded scenes; null when there is none.
  static AudioListener* current();

  static void describe(Describe<AudioListener>& d);
};

}  // namespace platform

#pragma once
// Audio bookkeeping in the presentation phase: advances every sounding source by the frame's
// real time and ends what has run out. It also serves the read-only view of what sounds now,
// which the windowed front's OpenAL output mirrors each frame.
#include <cstdint>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace platform {

class AudioSource;

struct Voice {
  uint64_t id = 0;  // stable while this playback lasts; a restart gets a new id
  const AudioClip* clip = nullptr;
  float volume = 1;  // after volume scale, mute and the listener's volume
  float pitch = 1;
  bool loop = false;
  bool paused = false;  // the source's pause or the listener's
  bool oneShot = false;
  double time = 0;  // seconds into the clip
  vec3 position{0};
  float spatialBlend = 0;
  float minDistance = 1;
  float maxDistance = 500;
};

class AudioSystem final : public System {
 public:
  static constexpr int kOrder = 200;  // after tweens and animation players in the phase
  void presentation() override;

  // Every voice sounding now, in the order its sources started.
  static std::vector<Voice> voices();
  // The listener's placement (the origin when there is none).
  static vec3 listenerPosition();
  static quat listenerRotation();
  static void reset();

 private:
  friend class AudioSource;
  static void enlist(AudioSource& source);
};

}  // namespace platform

/*
 * Maps revs and throttle to an AudioSource's pitch and volume. A caller gets its source from
 * find(), which sets it looping, and then calls sound() every frame. The struct holds only tuning
 * values; whether the engine is playing is read from the source itself.
 */
#include "platform/packages/driving/engine_voice.h"

#include <algorithm>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/math.h"

namespace platform::driving {

float EngineVoice::pitchFor(float revs) const { return math::lerp(idlePitch, redLinePitch, revs); }

float EngineVoice::volumeFor(float revs, float throttle) const {
  // Revs count for half, so a closed throttle at the red line still gives 0.725 with the default
  // volumes.
  return math::lerp(idleVolume, fullVolume, std::max(throttle, revs * 0.5f));
}

Ref<AudioSource> EngineVoice::find(Component& owner, const Ref<AudioSource>& source, const char* type) {
  Ref<AudioSource> s = source ? source : Ref<AudioSource>(owner.getComponent<AudioSource>());
  if (!s) log::errorf("{}: {} has no AudioSource (set `source` or add one to the object)", owner.gameObject().path(), type);
  if (AudioSource* a = s.get()) a->loop = true;
  return s;
}

void EngineVoice::sound(AudioSource& s, bool running, float revs, float throttle) const {
  if (!running) {
    if (s.isPlaying()) s.stop();
    return;
  }
  // Tried again each frame, so a source that gains a clip or is enabled later starts then.
  if (!s.isPlaying() && s.clip && s.isActiveAndEnabled()) s.play();
  s.pitch = pitchFor(revs);
  s.volume = volumeFor(revs, throttle);
}

}  // namespace platform::driving

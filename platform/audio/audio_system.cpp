#include "platform/audio/audio_system.h"

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"

namespace platform {
namespace {

std::vector<Ref<AudioSource>>& sounding() {
  static std::vector<Ref<AudioSource>> list;
  return list;
}

}  // namespace

void AudioSystem::enlist(AudioSource& source) { sounding().emplace_back(&source); }

void AudioSystem::presentation() {
  const Clock& clock = Engine::current().clock();
  auto& list = sounding();
  std::vector<Ref<AudioSource>> keep;
  keep.reserve(list.size());
  // Sources started by what runs below (none today) would join `list` while we walk a copy.
  auto current = std::move(list);
  list.clear();
  for (auto& ref : current) {
    AudioSource* s = ref.get();
    if (!s) continue;
    if (s->advance(clock.unscaledDeltaTime, clock.frameCount)) {
      keep.push_back(ref);
      continue;
    }
    s->enlisted_ = false;
    if (s->autoDestroy_) destroy(&s->gameObject());
  }
  for (auto& ref : list) keep.push_back(ref);
  list = std::move(keep);
}

std::vector<Voice> AudioSystem::voices() {
  std::vector<Voice> out;
  bool held = AudioListener::pause;
  for (auto& ref : sounding()) {
    AudioSource* s = ref.get();
    if (!s) continue;
    Voice base;
    base.pitch = s->pitch;
    base.paused = s->paused_ || (held && !s->ignoreListenerPause);
    base.position = s->transform().position();
    base.spatialBlend = s->spatialBlend;
    base.minDistance = s->minDistance;
    base.maxDistance = s->maxDistance;
    float gain = s->mute ? 0.0f : s->volume * AudioListener::volume;
    if (s->playing_ && s->clip) {
      Voice v = base;
      v.id = s->voiceId_;
      v.clip = s->clip.get();
      v.volume = gain;
      v.loop = s->loop;
      v.time = s->position_;
      out.push_back(v);
    }
    for (auto& shot : s->oneShots_) {
      Voice v = base;
      v.id = shot.voiceId;
      v.clip = shot.clip;
      v.volume = gain * shot.volumeScale;
      v.oneShot = true;
      v.time = shot.position;
      out.push_back(v);
    }
  }
  return out;
}

vec3 AudioSystem::listenerPosition() {
  AudioListener* l = AudioListener::current();
  return l ? l->transform().position() : vec3(0);
}

quat AudioSystem::listenerRotation() {
  AudioListener* l = AudioListener::current();
  return l ? l->transform().rotation() : quat(1, 0, 0, 0);
}

void AudioSystem::reset() {
  sounding().clear();
  AudioListener::pause = false;
  AudioListener::volume = 1;
}

}  // namespace platform

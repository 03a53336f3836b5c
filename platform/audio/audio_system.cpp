/*
 * Keeps a list of started sources, and each presentation() call moves them on and drops those that
 * have ended. Sources join through enlist(); voices() turns the same list into a flat snapshot
 * without changing it, and reset() empties it. The references in the list can go empty, so both
 * walks skip null ones.
 */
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

// Adds at the end, which keeps start order, and does not look for duplicates.
void AudioSystem::enlist(AudioSource& source) { sounding().emplace_back(&source); }

void AudioSystem::presentation() {
  const Clock& clock = Engine::current().clock();
  auto& list = sounding();
  // Sources started by what runs below (none today) would join `list` while we walk a copy. The
  // copy's buffer is kept from frame to frame and the kept sources close up in it, in order, so
  // a frame allocates nothing here.
  static std::vector<Ref<AudioSource>> current;
  current.clear();
  current.swap(list);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < current.size(); ++i) {
    AudioSource* s = current[i].get();
    if (!s) continue;
    if (s->advance(clock.unscaledDeltaTime, clock.frameCount)) {
      // Closes the gap left by dropped sources: with A, B, C and B ended, C moves from slot 2 to
      // slot 1.
      if (kept != i) current[kept] = current[i];
      ++kept;
      continue;
    }
    s->enlisted_ = false;
    if (s->autoDestroy_) destroy(&s->gameObject());
  }
  current.erase(current.begin() + static_cast<std::ptrdiff_t>(kept), current.end());
  // Newcomers go behind the kept sources; the swap then leaves the list's old buffer in `current`
  // for the next frame.
  current.insert(current.end(), list.begin(), list.end());
  list.swap(current);
  current.clear();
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
    // Volume 0.5 with the listener at 0.8 gives 0.4, and a one-shot scaled by 0.5 then gets 0.2. A
    // muted source still yields its voices, at volume 0.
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
  // These two are static, so they would otherwise carry over past an engine reset.
  AudioListener::pause = false;
  AudioListener::volume = 1;
}

}  // namespace platform

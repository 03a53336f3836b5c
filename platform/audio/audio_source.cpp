/*
 * Keeps the play state of a source as positions in seconds, with no sound output of its own.
 * Starting a clip or a one-shot stamps it with the current frame and a fresh voice id and enlists
 * the source with AudioSystem. advance() then moves the positions on and reports whether anything
 * still sounds. The clip and the one-shots have separate positions but share the pitch and one
 * pause flag.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace platform {
namespace {

// Frame deltas are sums of 1/60 s: a clip is over when it is within this of its end.
constexpr double kEndTolerance = 1e-9;

uint64_t frameNow() { return Engine::current().clock().frameCount; }

// Ids start at 1, so the default 0 never belongs to a started voice.
uint64_t nextVoiceId() {
  static uint64_t id = 0;
  return ++id;
}

}  // namespace

void AudioSource::enlist() {
  if (enlisted_) return;
  enlisted_ = true;
  AudioSystem::enlist(*this);
}

void AudioSource::play() {
  if (!isActiveAndEnabled()) {
    // The flag is shared with playOneShot(), so a source warns once in all, not once per kind of
    // call.
    if (!warnedDisabled_) {
      warnedDisabled_ = true;
      log::warnf("audio: {} asked to play while disabled or hidden; nothing plays", gameObject().path());
    }
    return;
  }
  if (!clip) return;
  playing_ = true;
  paused_ = false;
  position_ = 0;
  startFrame_ = frameNow();
  voiceId_ = nextVoiceId();
  enlist();
}

void AudioSource::stop() {
  playing_ = false;
  paused_ = false;
  position_ = 0;
  oneShots_.clear();
}

void AudioSource::pause() {
  // Pausing a silent source does nothing; otherwise a one-shot started later would be held, as
  // playOneShot() does not clear the flag.
  if (sounding()) paused_ = true;
}

void AudioSource::unPause() { paused_ = false; }

void AudioSource::playOneShot(Asset<AudioClip> shot, float volumeScale) {
  if (!shot) return;
  if (!isActiveAndEnabled()) {
    if (!warnedDisabled_) {
      warnedDisabled_ = true;
      log::warnf("audio: {} asked to play a one-shot while disabled or hidden; nothing plays", gameObject().path());
    }
    return;
  }
  oneShots_.push_back({shot.get(), volumeScale, 0, frameNow(), nextVoiceId()});
  enlist();
}

void AudioSource::playOneShotClip(const std::string& clipName) {
  const AudioClip* c = Assets::clip(clipName);
  if (!c) {
    log::warnf("audio: {} has no clip named '{}' to play", gameObject().path(), clipName);
    return;
  }
  playOneShot(c);
}

bool AudioSource::isPlaying() const { return playing_ && !paused_; }

void AudioSource::setTime(float seconds) {
  double len = clip ? static_cast<double>(clip->length) : 0.0;
  // Without a clip the length is 0, so every seek lands on 0.
  position_ = std::clamp(static_cast<double>(seconds), 0.0, len);
}

bool AudioSource::advance(double dt, uint64_t frame) {
  // Held voices still count as sounding, so the result stays true though nothing moves.
  if (AudioListener::pause && !ignoreListenerPause) return sounding();
  if (paused_) return sounding();
  double rate = std::max(0.0, static_cast<double>(pitch));
  if (playing_ && startFrame_ != frame) {
    if (!clip) {
      playing_ = false;
      position_ = 0;
    } else {
      double len = clip->length;
      position_ += dt * rate;
      if (position_ + kEndTolerance >= len) {
        if (loop && len > 0) {
          // Carries the overshoot into the next round: with a 2 s clip, 2.05 becomes 0.05. The
          // tolerance is added first so that a position a hair short of the end wraps too; taking
          // it off again can then give a tiny negative, which the next line lifts to 0.
          position_ = std::fmod(position_ + kEndTolerance, len) - kEndTolerance;
          if (position_ < 0) position_ = 0;
        } else if (!loop) {
          playing_ = false;
          position_ = 0;
        }
      }
    }
  }
  for (auto it = oneShots_.begin(); it != oneShots_.end();) {
    if (it->startFrame != frame) it->position += dt * rate;
    // One-shots ignore `loop` and are dropped at their end. erase() returns the next element, so
    // only the other branch steps on.
    if (it->startFrame != frame && it->position + kEndTolerance >= it->clip->length) it = oneShots_.erase(it);
    else ++it;
  }
  return sounding();
}

void AudioSource::playClipAtPoint(Asset<AudioClip> clip, vec3 position, float volume) {
  if (!clip) return;
  GameObject* go = GameObject::create("One shot audio");
  go->transform().setPosition(position);
  auto* src = go->addComponent<AudioSource>();
  src->clip = clip;
  src->volume = volume;
  src->spatialBlend = 1;
  src->autoDestroy_ = true;
  // The clip is set after the component is added, so an onEnable() run during the adding finds
  // none; playback has to be started here.
  src->play();
}

void AudioSource::onEnable() {
  if (playOnAwake && clip) play();
}

// Stopping also rewinds and drops the one-shots, so enabling the source again never resumes where
// it was.
void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { stop(); }

// Here "playOneShot" is bound to the wrapper that takes a clip name, so bindings pass text rather
// than an asset.
void AudioSource::describe(Describe<AudioSource>& d) {
  d.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("mute", &AudioSource::mute)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
      .field("spatialBlend", &AudioSource::spatialBlend)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance)
      .method("play", &AudioSource::play)
      .method("stop", &AudioSource::stop)
      .method("pause", &AudioSource::pause)
      .method("unPause", &AudioSource::unPause)
      .method("playOneShot", &AudioSource::playOneShotClip);
}

}  // namespace platform

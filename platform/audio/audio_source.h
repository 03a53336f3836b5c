#pragma once
// A sound player on a scene object. The playing state is bookkeeping done by the engine from
// the clip's length, the pitch and real time (the audio system, presentation phase), so it is
// exact headless; the windowed front only renders what AudioSystem::voices() reports.
//
// A voice started during frame N first advances in frame N+1: a 1 s clip played at pitch 1
// reads as playing for 60 frames and as stopped from the end of the 60th.
#include <cstdint>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class AudioSource final : public Behaviour {
 public:
  Asset<AudioClip> clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback rate; 0 holds the sound where it is, below 0 counts as 0
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;  // plays the clip each time the source becomes enabled
  bool ignoreListenerPause = false;
  float spatialBlend = 0;  // 0 plays flat, 1 fully positioned in the scene
  float minDistance = 1;
  float maxDistance = 500;

  // Plays the clip from the start (a playing source restarts). A disabled source plays nothing.
  void play();
  void stop();  // the clip and every one-shot
  void pause();
  void unPause();
  // Plays `clip` once on top of whatever the source plays, at volume × volumeScale. It does not
  // change the source's clip and does not count for isPlaying().
  void playOneShot(Asset<AudioClip> shot, float volumeScale = 1);
  // The source's own clip (play()); a paused source is not playing.
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Position in the clip, seconds; setting it seeks (clamped to the clip).
  float time() const { return static_cast<float>(position_); }
  void setTime(float seconds);
  // One-shots still sounding.
  int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

  // Plays a clip once at a point in the scene on a temporary object that goes when it ends.
  static void playClipAtPoint(Asset<AudioClip> clip, vec3 position, float volume = 1);

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  static void describe(Describe<AudioSource>& d);

 private:
  friend class AudioSystem;
  struct OneShot {
    const AudioClip* clip = nullptr;
    float volumeScale = 1;
    double position = 0;
    uint64_t startFrame = 0;
    uint64_t voiceId = 0;
  };
  // Advances by `dt` real seconds; false when nothing sounds any more.
  bool advance(double dt, uint64_t frame);
  bool sounding() const { return playing_ || !oneShots_.empty(); }
  void enlist();
  // Described wrappers for scene bindings and scripts.
  void playOneShotClip(const std::string& clipName);

  bool playing_ = false;
  bool paused_ = false;
  double position_ = 0;
  uint64_t startFrame_ = 0;
  uint64_t voiceId_ = 0;
  std::vector<OneShot> oneShots_;
  bool autoDestroy_ = false;  // the temporary object of playClipAtPoint
  bool enlisted_ = false;
  bool warnedDisabled_ = false;
};

}  // namespace platform

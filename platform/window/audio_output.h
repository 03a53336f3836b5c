#pragma once
// Sound output through OpenAL Soft. The audio model decides what is playing (clip, time,
// volume, pitch, loop, mute, pause); this only renders it, one OpenAL source per playing voice,
// with the camera as listener. Without a sound device the game logs that once and runs silent.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/math.h"

namespace platform::window {

// One playing sound as the model sees it.
struct Voice {
  uint64_t id = 0;  // stable while the sound plays
  const AudioClip* clip = nullptr;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool mute = false;
  bool paused = false;
  bool spatial = false;  // placed at `position`; otherwise heard as is
  vec3 position{0};
  float minDistance = 1;    // full volume within this distance
  float maxDistance = 500;  // no further fading beyond it
  double time = 0;          // seconds into the clip
};

struct Listener {
  vec3 position{0};
  vec3 forward{0, 0, 1};
  vec3 up{0, 1, 0};
};

class AudioOutput {
 public:
  AudioOutput();
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // The default device (or a named one); false, logged, when there is none.
  bool open(const char* device = nullptr);
  // A device that renders into memory (OpenAL Soft's loopback), for tests.
  bool openLoopback(int frequency = 44100);
  bool isOpen() const;
  void close();
  // Loopback only: mixes `frames` stereo 16-bit frames into `out`.
  void renderLoopback(int16_t* out, int frames);

  // Where the synthesised WAVs are; a clip with a `file` of its own uses that instead.
  void setSoundDir(std::string dir) { soundDir_ = std::move(dir); }

  // Makes OpenAL play exactly `voices`: new ones start at their time, gone ones stop, and a
  // source that drifted from the model's time is moved back to it.
  void sync(std::span<const Voice> voices, const Listener& listener, bool globalPause, float masterVolume = 1);

  // For tests and the log: how many sources OpenAL is playing, and one voice's source state.
  int playingCount() const;
  bool isPlaying(uint64_t voice) const;
  bool isPaused(uint64_t voice) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string soundDir_;
};

// Reads a 16-bit PCM WAV (mono or stereo); false on anything else.
bool readWav(const std::string& file, std::vector<int16_t>& samples, int& channels, int& frequency);

}  // namespace platform::window

/*
 * Plays a caller's list of voices through OpenAL, with one source per voice id and one buffer per
 * clip held in a private Impl. sync() does the main work: it places the listener, creates or
 * updates the sources of the voices given, then deletes sources whose ids were not among them.
 * Clips are read through readWav() on first use, and their buffers stay until the device closes.
 * open() or openLoopback() has to succeed first, because sync() returns at once without a context;
 * both start by closing whatever was open.
 */
#include "platform/window/audio_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/core/log.h"

namespace platform::window {
namespace {

// The game's axes are left-handed (+Z forward); OpenAL's are right-handed. Mirroring Z for
// sources and listener alike keeps left on the left.
vec3 toAl(const vec3& v) { return {v.x, v.y, -v.z}; }

// Built byte by byte, so neither alignment nor the host's byte order matters: 44 AC 00 00 gives
// 0xAC44, 44100. The top byte is widened to unsigned first, since a set high bit shifted by 24
// would land in the sign of an int.
uint32_t le32(const char* p) {
  auto u = reinterpret_cast<const unsigned char*>(p);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}
uint16_t le16(const char* p) {
  auto u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}

}  // namespace

// Walks the RIFF chunks until it meets "data", which has to come after "fmt "; unknown chunks are
// skipped. channels and frequency may already be overwritten when it returns false.
bool readWav(const std::string& file, std::vector<int16_t>& samples, int& channels, int& frequency) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) return false;
  bool haveFormat = false;
  int bits = 0;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size = le32(bytes.data() + at + 4);
    const char* body = bytes.data() + at + 8;
    // A chunk that claims more bytes than the file holds refuses the whole file, before anything
    // is read from body.
    if (at + 8 + size > bytes.size()) return false;
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
      if (le16(body) != 1) return false;  // PCM only
      channels = le16(body + 2);
      frequency = static_cast<int>(le32(body + 4));
      bits = le16(body + 14);
      haveFormat = true;
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      if (!haveFormat || bits != 16 || (channels != 1 && channels != 2) || frequency <= 0) return false;
      // An odd last byte is dropped: a size of 7 gives 3 samples.
      samples.resize(size / 2);
      for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(le16(body + 2 * i));
      return true;
    }
    // RIFF pads chunks to an even length without counting the pad in the size: a chunk of size 5
    // moves on by 8 + 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1);
  }
  return false;
}

struct AudioOutput::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  struct Buffer {
    ALuint id = 0;
    double length = 0;
  };
  std::map<const AudioClip*, Buffer> buffers;
  std::set<std::string> missing;  // clips whose file could not be read (logged once)
  std::map<uint64_t, ALuint> sources;

  ~Impl() { shutdown(); }

  // Sources go before buffers because OpenAL refuses to delete a buffer still attached to a
  // source, and the context goes before its device. Nulling the pointers lets this run again
  // harmlessly, as it does from the destructor after close(). The missing set is kept, so a clip
  // that failed is not retried after reopening.
  void shutdown() {
    if (context) {
      for (auto& [id, s] : sources) alDeleteSources(1, &s);
      for (auto& [clip, b] : buffers) alDeleteBuffers(1, &b.id);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    sources.clear();
    buffers.clear();
    context = nullptr;
    if (device) alcCloseDevice(device);
    device = nullptr;
  }

  // Null means the clip stays silent. The returned pointer survives later loads, since std::map
  // does not move its elements.
  const Buffer* buffer(const AudioClip* clip, const std::string& soundDir) {
    if (auto it = buffers.find(clip); it != buffers.end()) return &it->second;
    if (missing.count(clip->name)) return nullptr;
    // A clip without a file is looked up as name.wav in soundDir; a relative file is taken from
    // the content directory and an absolute one as it stands.
    std::filesystem::path file = clip->file.empty() ? std::filesystem::path(soundDir) / (clip->name + ".wav") : std::filesystem::path(clip->file);
    if (file.is_relative() && !clip->file.empty()) file = std::filesystem::path(Assets::contentDir()) / file;
    std::vector<int16_t> samples;
    int channels = 0, frequency = 0;
    if (!readWav(file.string(), samples, channels, frequency) || samples.empty()) {
      missing.insert(clip->name);
      log::warnf("sound {}: cannot read {}; it plays silent", clip->name, file.string());
      return nullptr;
    }
    Buffer b;
    alGenBuffers(1, &b.id);
    alBufferData(b.id, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(int16_t)), frequency);
    // samples counts both channels of a stereo clip, so 88200 samples at 44100 Hz in stereo last 1
    // second.
    b.length = static_cast<double>(samples.size()) / channels / frequency;
    return &buffers.emplace(clip, b).first->second;
  }

  // A voice without a source reads as stopped, so callers need no separate check.
  ALint state(uint64_t voice) const {
    auto it = sources.find(voice);
    if (it == sources.end()) return AL_STOPPED;
    ALint s = AL_STOPPED;
    alGetSourcei(it->second, AL_SOURCE_STATE, &s);
    return s;
  }
};

AudioOutput::AudioOutput() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr has to be able to delete it.
AudioOutput::~AudioOutput() = default;

bool AudioOutput::open(const char* device) {
  close();
  impl_->device = alcOpenDevice(device);
  if (!impl_->device) {
    log::warn("no sound device: the game runs silent");
    return false;
  }
  impl_->context = alcCreateContext(impl_->device, nullptr);
  if (!impl_->context || !alcMakeContextCurrent(impl_->context)) {
    log::warn("the sound device does not start: the game runs silent");
    impl_->shutdown();
    return false;
  }
  // Gain falls in a straight line from the reference distance to the maximum: with 1 and 500, a
  // source 250.5 away is at half gain.
  alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
  return true;
}

bool AudioOutput::openLoopback(int frequency) {
  close();
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
  auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  impl_->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openLoop || !impl_->renderSamples) return false;
  impl_->device = openLoop(nullptr);
  if (!impl_->device) return false;
  // A loopback device has no hardware format, so it is told one here: stereo shorts, matching the
  // int16_t buffer of renderLoopback(). The 0 ends the list.
  ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, frequency, 0};
  impl_->context = alcCreateContext(impl_->device, attrs);
  if (!impl_->context || !alcMakeContextCurrent(impl_->context)) {
    impl_->shutdown();
    return false;
  }
  alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
  return true;
}

bool AudioOutput::isOpen() const { return impl_->context != nullptr; }

void AudioOutput::close() { impl_->shutdown(); }

// `out` needs room for 2 * frames values; it is left untouched when there is no loopback function
// or device.
void AudioOutput::renderLoopback(int16_t* out, int frames) {
  if (impl_->renderSamples && impl_->device) impl_->renderSamples(impl_->device, out, frames);
}

// Expects the full list on each call, since a voice left out loses its source. The buffer is
// attached when the source is created, so a voice id keeps the clip it started with.
void AudioOutput::sync(std::span<const Voice> voices, const Listener& listener, bool globalPause, float masterVolume) {
  if (!isOpen()) return;
  Impl& g = *impl_;
  vec3 lp = toAl(listener.position), lf = toAl(listener.forward), lu = toAl(listener.up);
  alListener3f(AL_POSITION, lp.x, lp.y, lp.z);
  float orientation[6] = {lf.x, lf.y, lf.z, lu.x, lu.y, lu.z};
  alListenerfv(AL_ORIENTATION, orientation);
  alListenerf(AL_GAIN, std::clamp(masterVolume, 0.0f, 1.0f));

  std::set<uint64_t> live;
  for (const Voice& v : voices) {
    if (!v.clip) continue;
    const Impl::Buffer* b = g.buffer(v.clip, soundDir_);
    if (!b) continue;
    // Voices skipped above are not marked live, so a source they still had is removed by the sweep
    // at the end.
    live.insert(v.id);
    auto [it, fresh] = g.sources.try_emplace(v.id, 0);
    ALuint s = it->second;
    if (fresh) {
      alGenSources(1, &s);
      it->second = s;
      alSourcei(s, AL_BUFFER, static_cast<ALint>(b->id));
    }
    alSourcef(s, AL_REFERENCE_DISTANCE, std::max(v.minDistance, 0.01f));
    // Keeps a span to fade over: with both distances at 5 the far one becomes 5.01.
    alSourcef(s, AL_MAX_DISTANCE, std::max(v.maxDistance, v.minDistance + 0.01f));
    alSourcef(s, AL_GAIN, v.mute ? 0.0f : std::clamp(v.volume, 0.0f, 1.0f));
    alSourcef(s, AL_PITCH, std::clamp(v.pitch, 0.01f, 4.0f));
    alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    if (v.spatial) {
      vec3 p = toAl(v.position);
      alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
      alSource3f(s, AL_POSITION, p.x, p.y, p.z);
    } else {
      // A position of zero relative to the listener puts the sound at the ear, so camera movement
      // neither pans nor fades it.
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(s, AL_POSITION, 0, 0, 0);
    }
    // Loops wrap and one-shots stop at their end: at 7.5 seconds a 2 second loop is at 1.5, while
    // a 2 second one-shot is at 2.
    double at = v.loop && b->length > 0 ? std::fmod(std::max(0.0, v.time), b->length) : std::clamp(v.time, 0.0, b->length);
    ALint st = AL_STOPPED;
    alGetSourcei(s, AL_SOURCE_STATE, &st);
    if (globalPause || v.paused) {
      // A voice first seen while paused has a source that never started; it begins at its model
      // time once the pause ends.
      if (st == AL_PLAYING) alSourcePause(s);
      continue;
    }
    if (st != AL_PLAYING) {
      if (!v.loop && at >= b->length) continue;  // the model has it ending now
      alSourcef(s, AL_SEC_OFFSET, static_cast<float>(at));
      alSourcePlay(s);
    } else {
      ALfloat offset = 0;
      alGetSourcef(s, AL_SEC_OFFSET, &offset);
      double drift = std::abs(offset - at);
      // Measures the shorter way round the loop: in a 2 second clip, 1.95 against 0.05 is 0.1
      // apart, not 1.9, and needs no seek.
      if (v.loop && b->length > 0) drift = std::min(drift, b->length - drift);
      // Frame timing jitters by a frame or two; only a real drift is worth a seek's click.
      if (drift > 0.15) alSourcef(s, AL_SEC_OFFSET, static_cast<float>(at));
    }
  }
  for (auto it = g.sources.begin(); it != g.sources.end();) {
    if (live.count(it->first)) {
      ++it;
      continue;
    }
    alSourceStop(it->second);
    alDeleteSources(1, &it->second);
    it = g.sources.erase(it);
  }
}

int AudioOutput::playingCount() const {
  int n = 0;
  for (auto& [id, s] : impl_->sources) n += impl_->state(id) == AL_PLAYING;
  return n;
}

bool AudioOutput::isPlaying(uint64_t voice) const { return impl_->state(voice) == AL_PLAYING; }
bool AudioOutput::isPaused(uint64_t voice) const { return impl_->state(voice) == AL_PAUSED; }

}  // namespace platform::window

#pragma once
// The game's sound clips, made from oscillators and seeded noise so every build produces the
// same bytes and no recorded asset has to ship.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace precinct::synth {

inline constexpr int kSampleRate = 44100;

struct ClipSpec {
  const char* name;
  float length;  // seconds
  bool loops;    // written to join seamlessly end to start
};

// Every shipped clip, in a fixed order.
std::span<const ClipSpec> clips();
const ClipSpec* findClip(std::string_view name);

// Mono 16-bit samples of a clip at kSampleRate; empty for an unknown name.
std::vector<int16_t> synthesize(std::string_view name);

// A canonical 44-byte-header PCM WAV.
std::vector<uint8_t> encodeWav(const std::vector<int16_t>& samples, int sampleRate = kSampleRate);
bool writeWav(const std::string& file, const std::vector<int16_t>& samples, int sampleRate = kSampleRate);

}  // namespace precinct::synth

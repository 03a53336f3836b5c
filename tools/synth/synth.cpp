/*
 * Builds named sounds from sine waves and seeded noise, and packs samples into WAV bytes.
 * synthesize looks the name up in the clip table for its length, make picks the recipe, and render
 * calls that recipe's voice once per sample. The float wave is then scaled to a common peak,
 * one-shots are faded, and the result becomes 16-bit. Noise, filters and the scream's phase carry
 * state from sample to sample, so a voice must run in time order from the first sample. Noise
 * starts afresh from a fixed seed in each recipe that uses it, so no clip depends on which were
 * made before it.
 */
#include "tools/synth/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace precinct::synth {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTau = 2 * kPi;

// A name added here also needs a branch in make; without one the wave is empty and so are the
// samples.
const ClipSpec kClips[] = {
    {"click", 0.06f, false},        {"click_back", 0.07f, false},   {"whoosh", 0.35f, false},
    {"coin_tick", 0.08f, false},    {"unlock", 0.9f, false},        {"menu_music", 8.0f, true},
    {"gun_pistol", 0.35f, false},   {"gun_rifle", 0.3f, false},     {"gun_shotgun", 0.6f, false},
    {"engine_loop", 1.0f, true},    {"bark", 0.45f, false},         {"scream_male", 1.1f, false},
    {"scream_female", 1.1f, false}, {"explosion", 2.0f, false},     {"alarm_tick", 0.15f, false},
    {"step_walk", 1.0f, true},      {"step_run", 0.6f, true},       {"hurt_1", 0.35f, false},
    {"hurt_2", 0.4f, false},        {"hurt_3", 0.3f, false},
};


// xorshift noise: the same sequence on every machine.
struct Noise {
  // Must never be zero: the shifts and xors turn zero into zero, and the noise would stick at -1.
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Maps the 32-bit state to -1..1; a state of 2^31 gives 0.
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

// One-pole low-pass for shaping noise.
struct LowPass {
  float y = 0, a;
  // The share of the gap to the input closed per sample. A cutoff of 400 Hz gives 1 - exp(-0.057),
  // about 0.055, so higher cutoffs follow the noise more closely.
  explicit LowPass(float cutoff) : a(1 - std::exp(-kTau * cutoff / kSampleRate)) {}
  float operator()(float x) { return y += a * (x - y); }
};

// Rises in a straight line to 1 at `attack`, then decays, down to about 0.37 after a further
// `decay` seconds. Times before zero would give negative levels, so voices that shift t must rule
// them out first.
float envelope(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// A boot on concrete: a soft low thud under a short scuff.
float footfall(float t, Noise& noise, LowPass& lp) {
  // t counts from the moment the foot lands, not from the start of the clip. The noise and filter
  // are the caller's, so the scuff differs from step to step.
  return 0.7f * std::sin(kTau * 85 * t) * envelope(t, 0.002f, 0.03f) + 0.35f * lp(noise.next()) * envelope(t, 0.001f, 0.05f);
}

using Voice = std::function<float(float t, int i)>;

std::vector<float> render(float length, const Voice& voice) {
  int n = static_cast<int>(length * kSampleRate);
  std::vector<float> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = voice(static_cast<float>(i) / kSampleRate, i);
  return out;
}

std::vector<float> gunshot(float length, float body, float crack, uint32_t seed) {
  Noise noise(seed);
  LowPass lp(body);
  // The filter is captured by copy and changed inside the voice, hence mutable; the noise is used
  // by reference and outlives the render.
  return render(length, [&, lp](float t, int) mutable {
    float n = noise.next();
    float thump = std::sin(kTau * 70 * t) * envelope(t, 0.001f, 0.05f);
    // One noise value feeds both layers: the filtered one fades over a fifth of the clip, the raw
    // one within `crack` seconds.
    return 0.8f * lp(n) * envelope(t, 0.0005f, length / 5) + 0.5f * n * envelope(t, 0.0002f, crack) + 0.6f * thump;
  });
}

std::vector<float> scream(float length, float base, uint32_t seed) {
  Noise noise(seed);
  float phase = 0;
  return render(length, [&](float t, int) {
    // Pitch swells by 35% at mid-clip and falls back, with a 6 Hz wobble of 2%. A base of 260
    // peaks near 351 Hz.
    float pitch = base * (1 + 0.35f * std::sin(kPi * t / length)) * (1 + 0.02f * std::sin(kTau * 6 * t));
    // Phase is summed step by step because the pitch moves; sin(kTau * pitch * t) would bend the
    // phase by the change in pitch times the whole elapsed time.
    phase += kTau * pitch / kSampleRate;
    float voiced = std::sin(phase) + 0.5f * std::sin(2 * phase) + 0.3f * std::sin(3 * phase) + 0.15f * noise.next();
    // Fades in over 50 ms and out over the last 300 ms. In a 0.3 s clip the fade-out begins with
    // the first sample.
    float shape = std::min(1.0f, t / 0.05f) * std::min(1.0f, (length - t) / 0.3f);
    return 0.4f * voiced * shape;
  });
}

std::vector<float> make(std::string_view name, float length) {
  if (name == "click" || name == "click_back") {
    float f = name == "click" ? 1800.0f : 1200.0f;
    return render(length, [f](float t, int) { return std::sin(kTau * f * t) * envelope(t, 0.001f, 0.012f); });
  }
  if (name == "whoosh") {
    Noise noise(7);
    float y = 0;
    return render(length, [&](float t, int) {
      // The cutoff sweeps from 300 Hz up to 3300 Hz and back, so the filter coefficient is worked
      // out again for each sample instead of using LowPass.
      float cutoff = 300 + 3000 * std::sin(kPi * t / length);
      float a = 1 - std::exp(-kTau * cutoff / kSampleRate);
      y += a * (noise.next() - y);
      return 0.9f * y * std::sin(kPi * t / length);
    });
  }
  if (name == "coin_tick")
    return render(length, [](float t, int) {
      return 0.5f * (std::sin(kTau * 2637 * t) + 0.6f * std::sin(kTau * 3951 * t)) * envelope(t, 0.001f, 0.02f);
    });
  if (name == "unlock") {
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};  // C major arpeggio
    return render(length, [&](float t, int) {
      float s = 0;
      for (int k = 0; k < 4; ++k) {
        float start = 0.12f * static_cast<float>(k);
        // Notes enter 0.12 s apart, the last at 0.36 s, while earlier ones still ring. Measuring
        // from `start` makes each begin at zero phase and zero level.
        if (t >= start) s += 0.3f * std::sin(kTau * notes[k] * (t - start)) * envelope(t - start, 0.005f, 0.25f);
      }
      return s;
    });
  }
  if (name == "menu_music") {
    // Four bars of a I-vi-IV-V loop at 120 bpm: bass, pad and a plucked arpeggio.
    const float roots[] = {130.81f, 110.0f, 87.31f, 98.0f};
    const float chords[4][3] = {{261.63f, 329.63f, 392.0f}, {220.0f, 261.63f, 329.63f}, {174.61f, 220.0f, 261.63f}, {196.0f, 246.94f, 293.66f}};
    return render(length, [&](float t, int) {
      int bar = static_cast<int>(t / 2.0f) % 4;
      float inBar = std::fmod(t, 2.0f);
      float beat = std::fmod(t, 0.5f);
      // The sine runs on clip time, so its phase at a beat is arbitrary; the envelope starts from
      // zero there and softens the new attack.
      float bass = 0.35f * std::sin(kTau * roots[bar] * t) * envelope(beat, 0.01f, 0.3f);
      float pad = 0;
      for (float f : chords[bar]) pad += 0.07f * std::sin(kTau * f * t);
      // The pad drops to silence at both ends of a bar, which hides the chord change and the
      // loop's seam.
      pad *= std::min(1.0f, inBar / 0.05f) * std::min(1.0f, (2.0f - inBar) / 0.05f);
      float eighth = std::fmod(t, 0.25f);
      // A bar has eight eighths but the pattern has three notes, so it shifts: bar 0 starts on
      // note 0, bar 1 on 8 % 3 = 2.
      int step = static_cast<int>(t / 0.25f) % 3;
      float pluck = 0.15f * std::sin(kTau * chords[bar][step] * 2 * t) * envelope(eighth, 0.002f, 0.08f);
      return bass + pad + pluck;
    });
  }
  if (name == "gun_pistol") return gunshot(length, 1800, 0.01f, 11);
  if (name == "gun_rifle") return gunshot(length, 2500, 0.015f, 12);
  if (name == "gun_shotgun") return gunshot(length, 900, 0.03f, 13);
  if (name == "engine_loop") {
    // 25 firing pulses a second; whole cycles in a second so the loop joins without a click.
    Noise noise(21);
    LowPass lp(400);
    return render(length, [&](float t, int) {
      float cycle = std::fmod(t * 25, 1.0f);
      // The pulse jumps from nearly 0 back to 1 at each cycle. Both tones complete whole cycles in
      // 1/25 s, so they cross zero at that jump.
      float pulse = std::exp(-cycle * 6);
      return 0.5f * pulse * (std::sin(kTau * 50 * t) + 0.5f * std::sin(kTau * 100 * t)) + 0.2f * lp(noise.next());
    });
  }
  if (name == "bark") {
    Noise noise(31);
    return render(length, [&](float t, int) {
      // Two woofs: one up to 0.18 s, one from 0.22 s. Between them the value is negative, as at
      // 0.2 s where it is -0.02, and the voice is silent.
      float woof = t < 0.18f ? t : t - 0.22f;
      if (woof < 0) return 0.0f;
      // The pitch is multiplied by woof again below, so the heard frequency falls twice as fast:
      // 320 Hz at 0.1 s, not 370.
      float pitch = 420 - 500 * woof;
      return 0.6f * (std::sin(kTau * pitch * woof) + 0.3f * noise.next()) * envelope(woof, 0.005f, 0.05f);
    });
  }
  if (name == "scream_male") return scream(length, 260, 41);
  if (name == "scream_female") return scream(length, 520, 42);
  if (name == "explosion") {
    Noise noise(51);
    LowPass lp(600), sub(90);
    return render(length, [&](float t, int) {
      float n = noise.next();
      return (1.2f * lp(n) + 2.5f * sub(n)) * envelope(t, 0.004f, 0.5f) + 0.4f * n * envelope(t, 0.001f, 0.03f);
    });
  }
  if (name == "step_walk" || name == "step_run") {
    // Two steps a loop, evenly spaced so the loop joins in stride.
    Noise noise(name == "step_walk" ? 61u : 62u);
    LowPass lp(1400);
    const float half = length / 2;
    // Time restarts at half the loop, so step_walk lands at 0 and 0.5 s; the noise runs on.
    return render(length, [&](float t, int) { return footfall(std::fmod(t, half), noise, lp); });
  }
  if (name == "hurt_1") return scream(length, 180, 71);
  if (name == "hurt_2") return scream(length, 160, 72);
  if (name == "hurt_3") return scream(length, 205, 73);
  if (name == "alarm_tick")
    return render(length, [](float t, int) { return 0.5f * (std::sin(kTau * 988 * t) > 0 ? 1.0f : -1.0f) * envelope(t, 0.002f, 0.04f); });
  return {};
}

}  // namespace

std::span<const ClipSpec> clips() { return kClips; }

const ClipSpec* findClip(std::string_view name) {
  for (const ClipSpec& c : kClips)
    if (name == c.name) return &c;
  return nullptr;
}

std::vector<int16_t> synthesize(std::string_view name) {
  const ClipSpec* clip = findClip(name);
  if (!clip) return {};
  std::vector<float> wave = make(name, clip->length);
  float peak = 0;
  for (float s : wave) peak = std::max(peak, std::abs(s));
  // A silent wave gets a gain of 0 rather than a division by zero.
  float gain = peak > 0 ? 0.89f / peak : 0;  // normalise to about -1 dBFS
  std::vector<int16_t> out(wave.size());
  for (std::size_t i = 0; i < wave.size(); ++i) {
    float s = wave[i] * gain;
    // Loops stay as they are; one-shots end with a short fade so the last sample is silent.
    if (!clip->loops) s *= std::min(1.0f, static_cast<float>(wave.size() - 1 - i) / (0.005f * kSampleRate));
    // The loudest sample comes out near 0.89 * 32767, about 29163.
    out[i] = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767));
  }
  return out;
}

std::vector<uint8_t> encodeWav(const std::vector<int16_t>& samples, int sampleRate) {
  std::vector<uint8_t> out;
  // Written byte by byte, low byte first, as WAV needs, whatever the machine's own byte order.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  tag("RIFF");
  // The size field leaves out the eight bytes of the tag and of itself: 44 - 8 = 36, plus the
  // samples.
  u32(36 + data);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(sampleRate));
  // Bytes per second, at two bytes a sample: 88200 for 44100 Hz.
  u32(static_cast<uint32_t>(sampleRate * 2));
  u16(2);
  u16(16);
  tag("data");
  u32(data);
  for (int16_t s : samples) u16(static_cast<uint16_t>(s));
  return out;
}

bool writeWav(const std::string& file, const std::vector<int16_t>& samples, int sampleRate) {
  std::vector<uint8_t> bytes = encodeWav(samples, sampleRate);
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the test so the file is closed even after a short write; it also reports
  // data that failed to flush.
  return std::fclose(f) == 0 && ok;
}

}  // namespace precinct::synth

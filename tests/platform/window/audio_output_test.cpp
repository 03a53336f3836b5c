/*
 * Checks the audio output by comparing the voices a model asks for with the sound that is really
 * mixed. Most of the checks describe voices, hand them to sync, and then render samples from a
 * loopback device, so no sound hardware is needed and levels can be measured. The other tests
 * cover opening a device, running without one, and writing and reading WAV files. The clips come
 * from the synthesizer, so the expected levels rest on its output.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/window/audio_output.h"
#include "tools/synth/synth.h"

using namespace platform;
using namespace platform::window;
namespace fs = std::filesystem;
namespace synth = precinct::synth;

namespace {

// OpenAL Soft picks its backends once per process: ask for the null output before anything opens.
const bool kNullOutput = (::setenv("ALSOFT_DRIVERS", "null", 0), true);

// Gives each test its own loopback output and a sound folder holding two synthesized clips. The
// third clip, absent, has no file on purpose. Where the loopback device cannot be opened, the skip
// in SetUp keeps the test body from running, while TearDown still removes the folder.
class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    dir = fs::temp_directory_path() / ("sounds_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ASSERT_TRUE(synth::writeWav((dir / "engine_loop.wav").string(), synth::synthesize("engine_loop")));
    ASSERT_TRUE(synth::writeWav((dir / "click.wav").string(), synth::synthesize("click")));
    if (!out.openLoopback()) GTEST_SKIP() << "OpenAL Soft's loopback device is not available";
    out.setSoundDir(dir.string());
  }
  void TearDown() override {
    out.close();
    fs::remove_all(dir);
  }
  // Mixes `seconds` of output and returns its peak level, after the mixer's short fade from
  // the previous state.
  int peak(double seconds) {
    // 2048 stereo frames, about 46 ms at 44100 Hz, are rendered and thrown away, so that the fade
    // does not count towards the peak.
    std::vector<int16_t> fade(2048 * 2);
    out.renderLoopback(fade.data(), 2048);
    // Two samples make one frame: 0.1 s gives 4410 frames and 8820 samples, and renderLoopback
    // takes the frame count.
    std::vector<int16_t> buf(static_cast<std::size_t>(seconds * 44100) * 2);
    out.renderLoopback(buf.data(), static_cast<int>(buf.size() / 2));
    int p = 0;
    // The magnitude is taken as int, because that of the lowest sample, 32768, does not fit in
    // int16_t.
    for (int16_t s : buf) p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
  }
  fs::path dir;
  AudioOutput out;
  AudioClip engine{"engine_loop", 1.0f};
  AudioClip click{"click", 0.06f};
  AudioClip absent{"not_synthesised", 1.0f};
};

TEST_F(Sound, PlaysPausesAndResumesInStepWithTheModel) {
  Voice v{1, &engine};
  v.loop = true;
  // The voice keeps id 1 through the whole test, so each later sync updates the same sound instead
  // of adding another.
  out.sync({&v, 1}, {}, false);
  EXPECT_TRUE(out.isPlaying(1));
  EXPECT_GT(peak(0.1), 1000);

  out.sync({&v, 1}, {}, true);  // global pause
  EXPECT_TRUE(out.isPaused(1));
  // The limits are loose on purpose: below 50 of 32767 counts as silence, above 1000 as clearly
  // audible.
  EXPECT_LT(peak(0.1), 50);

  v.time = 0.5;
  out.sync({&v, 1}, {}, false);  // resumed where the model is
  EXPECT_TRUE(out.isPlaying(1));
  EXPECT_GT(peak(0.1), 1000);

  v.paused = true;  // the source itself paused
  out.sync({&v, 1}, {}, false);
  EXPECT_TRUE(out.isPaused(1));

  out.sync({}, {}, false);  // gone from the model: stopped
  EXPECT_EQ(out.playingCount(), 0);
  EXPECT_LT(peak(0.05), 50);
}

TEST_F(Sound, MuteVolumeAndOneShotsThatEnded) {
  Voice v{2, &engine};
  v.loop = true;
  v.mute = true;
  out.sync({&v, 1}, {}, false);
  EXPECT_LT(peak(0.1), 50);
  v.mute = false;
  v.volume = 0.1f;
  out.sync({&v, 1}, {}, false);
  int quiet = peak(0.1);
  v.volume = 1;
  out.sync({&v, 1}, {}, false);
  int loud = peak(0.1);
  EXPECT_GT(quiet, 0);
  // A tenth of the volume should give roughly a tenth of the peak. Asking only for a factor of
  // five leaves room, since the two peaks come from different stretches of the loop.
  EXPECT_GT(loud, quiet * 5);

  // A one-shot the model already has at its end does not start again.
  Voice c{3, &click};
  // The time equals the length given for the click clip, 0.06 s, so nothing is left to play.
  c.time = 0.06;
  out.sync({&c, 1}, {}, false);
  EXPECT_FALSE(out.isPlaying(3));
}

TEST_F(Sound, SpatialVoicesPanTowardsTheirSide) {
  Voice v{4, &engine};
  v.loop = true;
  v.spatial = true;
  v.position = {8, 0, 0};  // to the listener's right (listener looks along +Z)
  out.sync({&v, 1}, {}, false);
  std::vector<int16_t> buf(4410 * 2);
  out.renderLoopback(buf.data(), 4410);
  double left = 0, right = 0;
  // Samples are interleaved, left at even indices and right at odd ones. Summing magnitudes over
  // 0.1 s compares the sides by overall level, not by a single peak.
  for (std::size_t i = 0; i < buf.size(); i += 2) left += std::abs(buf[i]), right += std::abs(buf[i + 1]);
  EXPECT_GT(right, left * 1.5);
}

TEST_F(Sound, AMissingClipFileIsLoggedOnceAndPlaysSilent) {
  log::Capture logs;
  Voice v{5, &absent};
  out.sync({&v, 1}, {}, false);
  // The same voice is still wanted on the next sync, which must not log the failed read again.
  out.sync({&v, 1}, {}, false);
  EXPECT_EQ(logs.count("cannot read"), 1);
  EXPECT_EQ(out.playingCount(), 0);
}

TEST(SoundDevice, NullOutputOpensAndNoDeviceRunsSilent) {
  log::setEcho(false);
  // The variable was set without overwriting, so a driver list already in the environment wins
  // over the null output.
  ASSERT_TRUE(kNullOutput);
  AudioOutput out;
  EXPECT_TRUE(out.open());
  out.close();
  log::Capture logs;
  EXPECT_FALSE(out.open("no such device"));
  EXPECT_TRUE(logs.contains("runs silent"));
  Voice v{1, nullptr};
  out.sync({&v, 1}, {}, false);  // harmless while closed
}

TEST(Wav, SynthesisedClipsReadBackAndAreDeterministic) {
  for (const auto& c : synth::clips()) {
    auto a = synth::synthesize(c.name), b = synth::synthesize(c.name);
    ASSERT_EQ(a, b) << c.name;
    // The product is cut to whole samples, and the synthesizer must round the same way.
    EXPECT_EQ(static_cast<int>(a.size()), static_cast<int>(c.length * synth::kSampleRate)) << c.name;
    EXPECT_GT(*std::max_element(a.begin(), a.end()), 20000) << c.name << " is near silent";
  }
  fs::path f = fs::temp_directory_path() / ("wav_" + std::to_string(::getpid()) + ".wav");
  auto samples = synth::synthesize("coin_tick");
  ASSERT_TRUE(synth::writeWav(f.string(), samples));
  std::vector<int16_t> back;
  int channels = 0, frequency = 0;
  ASSERT_TRUE(readWav(f.string(), back, channels, frequency));
  EXPECT_EQ(back, samples);
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(frequency, 44100);
  // The junk has the RIFF and WAVE marks in their usual places, but only four bytes follow, too
  // few for a chunk header. The reader must therefore look further than the marks.
  std::FILE* junk = std::fopen(f.c_str(), "wb");
  std::fputs("RIFF....WAVEjunk", junk);
  std::fclose(junk);
  EXPECT_FALSE(readWav(f.string(), back, channels, frequency));
  fs::remove(f);
}

}  // namespace

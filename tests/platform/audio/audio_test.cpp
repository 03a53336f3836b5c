/*
 * Checks what audio sources report while they play, in frames of a sixtieth of a second. The
 * fixture puts an AudioSystem into the test engine and registers a one-second and a half-second
 * clip. The tests start sources on these, step frames, then compare isPlaying, time and the list
 * of voices with counts worked out by hand. Voices, clips and the listener's pause flag are
 * reached through static members, so they are shared state.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/module.h"
#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

class AudioTest : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    audio::registerModule();
    // System and clips are static state, so what an earlier test left is dropped before the new
    // clips go in.
    AudioSystem::reset();
    Assets::clear();
    // The fixture keeps this address while a second clip is added, so adding must not move clips
    // already stored.
    second = &Assets::addClip({"second", 1.0f});
    half = &Assets::addClip({"half", 0.5f});
    engine->addSystem(&system, AudioSystem::kOrder);
  }
  AudioSource* source(const AudioClip* clip) {
    auto* s = GameObject::create("Speaker")->addComponent<AudioSource>();
    s->clip = clip;
    return s;
  }
  // Frames (from now) during which the source reads as playing, up to a limit.
  int framesPlaying(const AudioSource& s, int limit = 1000) {
    // Steps first and looks afterwards, so the frame that ends the clip is not counted: a 60-frame
    // clip just started gives 59. The limit ends the loop for a source that plays on.
    int n = 0;
    while (n < limit) {
      frames(1);
      if (!s.isPlaying()) break;
      ++n;
    }
    return n;
  }
  AudioSystem system;
  const AudioClip* second = nullptr;
  const AudioClip* half = nullptr;
};

TEST_F(AudioTest, PlayingLastsClipLengthOverPitchInRealTime) {
  struct Case {
    float pitch;
    float timeScale;
    // Expected frames are 60 / pitch, whatever the time scale: at pitch 2 and scale 0.25 the clip
    // takes 30 frames, and at scale 0 it still ends.
    int frames;
  } cases[] = {{1, 1, 60}, {0.5f, 1, 120}, {2, 1, 30}, {1, 0, 60}, {2, 0.25f, 30}};
  for (const Case& c : cases) {
    Time::setTimeScale(c.timeScale);
    AudioSource* s = source(second);
    s->pitch = c.pitch;
    s->play();
    EXPECT_TRUE(s->isPlaying());
    // The frame it starts in does not count, so the clip has its whole length ahead of it.
    EXPECT_EQ(framesPlaying(*s), c.frames - 1) << "pitch " << c.pitch << " scale " << c.timeScale;
    EXPECT_FLOAT_EQ(s->time(), 0);
  }
}

TEST_F(AudioTest, LoopingPlaysOnAndWrapsItsTime) {
  AudioSource* s = source(half);
  s->loop = true;
  s->play();
  frames(45);  // 0.75 s into a 0.5 s loop
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.25f, 1e-4);
  s->loop = false;
  // 0.25 s of the pass is left, which is 15 frames: 14 still play and the next one ends it.
  frames(14);
  EXPECT_TRUE(s->isPlaying());
  frames(1);
  EXPECT_FALSE(s->isPlaying()) << "ends at the end of the pass it is in";
}

TEST_F(AudioTest, GlobalPauseHoldsEveryVoiceExceptTheOnesThatIgnoreIt) {
  AudioSource* music = source(second);
  AudioSource* menu = source(second);
  menu->ignoreListenerPause = true;
  music->play();
  menu->play();
  frames(20);
  AudioListener::pause = true;
  frames(30);
  EXPECT_TRUE(music->isPlaying()) << "a held voice still counts as playing";
  EXPECT_NEAR(music->time(), 20.0f / 60, 1e-4);
  auto voices = AudioSystem::voices();
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_TRUE(voices[0].paused);
  EXPECT_FALSE(voices[1].paused);
  // menu has now run 20 + 30 + 10 = 60 frames, its whole second.
  frames(10);
  EXPECT_FALSE(menu->isPlaying());
  AudioListener::pause = false;
  // music stood still for 40 frames with 20 of its 60 used, so 40 remain and the last is not
  // counted.
  EXPECT_EQ(framesPlaying(*music), 39);
}

TEST_F(AudioTest, OneShotsOverlapWithoutTouchingTheSourcesClip) {
  AudioSource* s = source(second);
  s->volume = 0.4f;
  s->playOneShot(half, 0.5f);
  frames(10);
  s->playOneShot(half);
  frames(1);
  EXPECT_FALSE(s->isPlaying()) << "one-shots are not the source's clip";
  EXPECT_EQ(s->clip.get(), second);
  auto voices = AudioSystem::voices();
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_TRUE(voices[0].oneShot);
  // Source volume times the shot's own scale: 0.4 * 0.5 = 0.2. The second shot gives no scale and
  // gets the plain 0.4.
  EXPECT_FLOAT_EQ(voices[0].volume, 0.2f);
  EXPECT_FLOAT_EQ(voices[1].volume, 0.4f);
  EXPECT_NE(voices[0].id, voices[1].id);
  frames(19);  // the first ends 30 frames after it began
  EXPECT_EQ(s->oneShotCount(), 1);
  frames(10);
  EXPECT_EQ(s->oneShotCount(), 0);
  EXPECT_TRUE(AudioSystem::voices().empty());
}

TEST_F(AudioTest, DisabledSourcesPlayNothingAndDisablingStops) {
  AudioSource* s = source(second);
  s->play();
  s->setEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  s->play();
  s->playOneShot(half);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->oneShotCount(), 0);
  EXPECT_TRUE(logs.contains("asked to play"));
  // Set while disabled, so that the enable below is what starts the clip.
  s->playOnAwake = true;
  s->setEnabled(true);
  EXPECT_TRUE(s->isPlaying()) << "enabling plays the clip when playOnAwake is set";

  s->mute = true;
  frames(1);
  ASSERT_EQ(AudioSystem::voices().size(), 1u);
  EXPECT_FLOAT_EQ(AudioSystem::voices()[0].volume, 0) << "muted voices play on, silent";
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, PauseUnpauseAndRestart) {
  AudioSource* s = source(second);
  s->play();
  frames(30);
  s->pause();
  // Unlike the listener's pause, pausing the source itself makes isPlaying false.
  EXPECT_FALSE(s->isPlaying());
  frames(100);
  s->unPause();
  EXPECT_EQ(framesPlaying(*s), 29);
  s->play();
  frames(40);
  s->play();  // from the start again
  EXPECT_FLOAT_EQ(s->time(), 0);
  EXPECT_EQ(framesPlaying(*s), 59);
}

TEST_F(AudioTest, ClipAtPointGoesWhenItEnds) {
  AudioSource::playClipAtPoint(half, {1, 2, 3}, 0.7f);
  frames(1);
  auto voices = AudioSystem::voices();
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].position, vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(voices[0].spatialBlend, 1);
  EXPECT_NE(GameObject::find("One shot audio"), nullptr);
  // 31 frames in all, one past the clip's 30, and the object made for the sound is gone.
  frames(30);
  EXPECT_EQ(GameObject::find("One shot audio"), nullptr);
}

TEST_F(AudioTest, SourceFromSceneDataPlaysOnLoad) {
  scene_file::buildFromString(R"(
- name: Music
  components:
    - {type: AudioSource, clip: "clip:second", volume: 0.5, pitch: 2, loop: true, mute: false, playOnAwake: true,
       ignoreListenerPause: true, spatialBlend: 1, minDistance: 2, maxDistance: 40}
- name: Click
  components:
    - {type: AudioSource, clip: "clip:half", playOnAwake: false}
    - {type: AudioListener}
)");
  auto* music = GameObject::find("Music")->getComponent<AudioSource>();
  auto* click = GameObject::find("Click")->getComponent<AudioSource>();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FALSE(click->isPlaying());
  EXPECT_EQ(music->maxDistance, 40);
  EXPECT_TRUE(music->ignoreListenerPause);
  // 45 frames are 0.75 s, which pitch 2 turns into 1.5 s of clip; the one-second loop wraps that
  // to 0.5.
  frames(45);
  EXPECT_TRUE(music->isPlaying()) << "looping at pitch 2";
  EXPECT_NEAR(music->time(), 0.5f, 1e-4);
  GameObject::find("Click")->sendMessage("play");
  EXPECT_TRUE(click->isPlaying());
  EXPECT_NE(AudioListener::current(), nullptr);
}

}  // namespace

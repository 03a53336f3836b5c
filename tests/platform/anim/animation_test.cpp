/*
 * Checks the Animation component, which plays named clips by weight and time, without a rig or
 * clip files: clips are described in code or in scene data. Each test starts clips, runs a counted
 * number of frames and compares weights, times and received events with values worked out at 60
 * frames a second. Events reach an EventLog on the same object, whose list of calls is what the
 * event tests read.
 */
#include <gtest/gtest.h>

#include "platform/anim/animation.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/module.h"
#include "platform/core/game_object.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

// Writes down the animation events it receives.
struct EventLog : Behaviour {
  std::vector<std::string> calls;
  void Step() { calls.push_back("Step@" + std::to_string(Time::frameCount())); }
  // Tenths as a whole number keep the text free of float formatting: 1.5 is logged as "Hit 15".
  void Hit(float amount) { calls.push_back("Hit " + std::to_string(static_cast<int>(amount * 10))); }
  void Say(const std::string& text) { calls.push_back("Say " + text); }
  void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
  // Matching by prefix lets a test count "Step" whatever frame number follows it.
  int count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](auto& c) { return c.starts_with(prefix); }));
  }
  // Clip events name their method as text, so only methods listed here can be reached; the
  // parameter type decides how the argument text is read.
  static void describe(Describe<EventLog>& d) {
    d.method("Step", &EventLog::Step).method("Hit", &EventLog::Hit).method("Say", &EventLog::Say).method("Count", &EventLog::Count);
  }
};

class AnimationTest : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    anim::registerModule();
    registerType<EventLog>();
    AnimationSystem::reset();
    engine->addSystem(&system, AnimationSystem::kOrder);
  }
  // Builds a new rig and points log at its EventLog, so after a second call log no longer shows
  // the first rig's events. Automatic play is off so that a test decides when the first clip
  // starts.
  Animation* player(std::vector<AnimationClipData> clips) {
    GameObject* go = GameObject::create("Rig");
    log = go->addComponent<EventLog>();
    auto* a = go->addComponent<Animation>();
    a->playAutomatically = false;
    a->clips = std::move(clips);
    return a;
  }
  AnimationSystem system;
  EventLog* log = nullptr;
};

TEST_F(AnimationTest, CrossFadeEndsOnTheTargetClip) {
  Animation* a = player({{"Idle01", 2, 1, WrapMode::Loop, {}}, {"Walk", 1, 1, WrapMode::Loop, {}}});
  ASSERT_TRUE(a->play("Idle01"));
  frames(10);
  a->crossFade("Walk", 0.5f);
  // 15 frames are 0.25 s, half of the 0.5 s fade, so both weights stand at 0.5.
  frames(15);
  EXPECT_TRUE(a->isPlaying("Idle01")) << "still fading out";
  EXPECT_NEAR(a->state("Walk")->weight, 0.5f, 1e-4);
  EXPECT_NEAR(a->state("Idle01")->weight, 0.5f, 1e-4);
  // Asking again each frame, as a controller does, neither restarts nor lengthens the fade.
  for (int i = 0; i < 15; ++i) {
    a->crossFade("Walk", 0.5f);
    frames(1);
  }
  EXPECT_FALSE(a->isPlaying("Idle01"));
  EXPECT_TRUE(a->isPlaying("Walk"));
  EXPECT_FLOAT_EQ(a->state("Walk")->weight, 1);
  EXPECT_NEAR(a->state("Walk")->time, 0.5f, 1e-4) << "the clip ran through the fade";
}

// A clip of length 1 at speed 1 lasts 60 frames and has stopped once the 60th is done, which
// leaves 59 playing; speed 2 gives 30 - 1 = 29 and speed 0.5 gives 120 - 1 = 119. Default behaves
// as Once here.
TEST_F(AnimationTest, NonLoopingClipStopsAtItsEndAndClampForeverHolds) {
  struct Case {
    WrapMode mode;
    float speed;
    int framesPlaying;  // frames after the start frame during which it still plays
    bool playingAfter;
  } cases[] = {{WrapMode::Once, 1, 59, false},
               {WrapMode::Default, 1, 59, false},
               {WrapMode::Once, 2, 29, false},
               {WrapMode::Once, 0.5f, 119, false},
               {WrapMode::ClampForever, 1, 200, true},
               {WrapMode::Loop, 1, 200, true}};
  for (const Case& c : cases) {
    Animation* a = player({{"death", 1, c.speed, c.mode, {}}});
    a->play("death");
    int n = 0;
    // The cap ends the loop for the modes that play on, so their expected count is the cap itself.
    while (n < 200) {
      frames(1);
      if (!a->isPlaying("death")) break;
      ++n;
    }
    EXPECT_EQ(n, c.framesPlaying) << "mode " << static_cast<int>(c.mode) << " speed " << c.speed;
    EXPECT_EQ(a->isPlaying(), c.playingAfter);
    if (c.mode == WrapMode::ClampForever) {
      EXPECT_FLOAT_EQ(a->state("death")->time, 1);
    }
  }
}

TEST_F(AnimationTest, StateSpeedSetAtRunTimeAndGameTime) {
  Animation* a = player({{"run", 1, 1, WrapMode::Loop, {}}});
  a->play("run");
  // Set after play, on the state and not the clip: 30 frames are 0.5 s, which at half speed moves
  // the clip by 0.25 s.
  a->state("run")->speed = 0.5f;
  frames(30);
  EXPECT_NEAR(a->state("run")->time, 0.25f, 1e-4);
  Time::setTimeScale(0);
  frames(30);
  EXPECT_NEAR(a->state("run")->time, 0.25f, 1e-4) << "clips follow game time";
}

TEST_F(AnimationTest, EventsFireOncePerPass) {
  Animation* a = player({{"Walk", 1, 1, WrapMode::Loop, {{0, "Step", ""}, {0.5f, "Hit", "1.5"}, {1, "Say", "end"}}},
                         {"death", 1, 1, WrapMode::Once, {{0, "Count", "7"}, {1, "Say", "dead"}}}});
  a->play("Walk");
  // 186 frames are 3.1 s: Step is due at 0, 1, 2 and 3 s, Hit at 0.5, 1.5 and 2.5 s, and Say at 1,
  // 2 and 3 s.
  frames(3 * 60 + 6);  // three passes and a bit
  EXPECT_EQ(log->count("Step"), 4) << "the start of each pass, the fourth included";
  EXPECT_EQ(log->count("Hit 15"), 3);
  EXPECT_EQ(log->count("Say end"), 3);

  log->calls.clear();
  a->play("death");
  // Far longer than the clip, to show that the event at its very end fires, and does not fire
  // again afterwards.
  frames(200);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"Count 7", "Say dead"}));

  // A frame longer than several passes fires each pass's events.
  log->calls.clear();
  a->play("Walk");
  a->state("Walk")->speed = 100;
  frames(1);  // 100/60 passes
  // 100/60 is about 1.67 passes, which crosses the 0.5 mark at 0.5 and again at 1.5.
  EXPECT_EQ(log->count("Hit"), 2);
}

TEST_F(AnimationTest, PingPongFiresOnTheWayBackToo) {
  Animation* a = player({{"wave", 1, 1, WrapMode::PingPong, {{0.25f, "Step", ""}}}});
  a->play("wave");
  // 1.5 s into a there-and-back of 2 s the clip time is 2 - 1.5 = 0.5, so the mark at 0.25 has
  // been passed on the way out only; the way back reaches it at 1.75 s.
  frames(90);  // forward pass, then half way back
  EXPECT_EQ(log->count("Step"), 1);
  EXPECT_NEAR(a->state("wave")->time, 0.5f, 1e-4);
  frames(30);
  EXPECT_EQ(log->count("Step"), 2);
}

// 130 frames are about 2.17 s, so the looping clip meets the unreadable argument three times and
// the unknown method twice, yet each is logged once and the clip plays on.
TEST_F(AnimationTest, BadNamesAndArgumentsAreLoggedNotThrown) {
  Animation* a = player({{"Walk", 1, 1, WrapMode::Loop, {{0.1f, "Hit", "lots"}, {0.2f, "Nobody", ""}}}});
  EXPECT_FALSE(a->play("Sprint"));
  EXPECT_FALSE(a->isPlaying("Sprint"));
  a->crossFade("Sprint");
  EXPECT_EQ(logs.count("no clip named 'Sprint'"), 1) << "once per name";
  a->play("Walk");
  frames(130);
  EXPECT_EQ(log->count("Hit"), 0);
  EXPECT_EQ(logs.count("is not a float"), 1);
  EXPECT_EQ(logs.count("event Nobody of clip Walk"), 1);
  EXPECT_TRUE(a->isPlaying("Walk"));
}

TEST_F(AnimationTest, BlendAddsAClipBesideTheOthers) {
  Animation* a = player({{"run", 1, 1, WrapMode::Loop, {}}, {"aim", 1, 1, WrapMode::Loop, {}}});
  a->play("run");
  // Unlike crossFade, this leaves run at full weight. The fade of 0.25 s is over after 15 frames.
  a->blend("aim", 0.5f, 0.25f);
  frames(15);
  EXPECT_TRUE(a->isPlaying("run"));
  EXPECT_FLOAT_EQ(a->state("run")->weight, 1);
  EXPECT_FLOAT_EQ(a->state("aim")->weight, 0.5f);
  // With a name only that clip stops; without one, whatever still plays does.
  a->stop("aim");
  EXPECT_FALSE(a->isPlaying("aim"));
  a->stop();
  EXPECT_FALSE(a->isPlaying());
}

// An inactive object must not start its clip on load; showing it does. The lookup by type passes
// true to include inactive objects, since the lookup by path skips them.
TEST_F(AnimationTest, SceneDataPlaysTheDefaultClipWhenShown) {
  scene_file::buildFromString(R"(
- name: Lion
  active: false
  components:
    - type: EventLog
    - type: Animation
      clip: Idle01
      wrapMode: Loop
      clips:
        - {name: Walk, length: 1, speed: 0.55}
        - {name: Idle01, length: 2, wrapMode: Default, events: [{time: 0.5, method: Count, argument: "3"}]}
        - {name: death, length: 1.5, wrapMode: Once}
)");
  GameObject* lion = GameObject::find("/Lion");
  ASSERT_EQ(lion, nullptr) << "hidden objects are not found";
  auto* a = findObjectOfType<Animation>(true);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->isPlaying());
  a->gameObject().setActive(true);
  EXPECT_TRUE(a->isPlaying("Idle01"));
  EXPECT_EQ(a->state("Idle01")->wrapMode, WrapMode::Loop) << "Default takes the component's wrap mode";
  EXPECT_FLOAT_EQ(a->state("Walk")->speed, 0.55f);
  EXPECT_TRUE(a->hasClip("death"));
  frames(60);
  EXPECT_EQ(a->getComponent<EventLog>()->calls, (std::vector<std::string>{"Count 3"}));
  // A message can start a fade too; with only the name given, the fade length is the default one,
  // which has to be over within the 30 frames.
  a->gameObject().sendMessage("crossFade", std::string("Walk"));
  frames(30);
  EXPECT_TRUE(a->isPlaying("Walk"));
  EXPECT_FALSE(a->isPlaying("Idle01"));
}

}  // namespace

/*
 * Runs tweens and sequences for a counted number of frames and compares the values they write, the
 * order of their callbacks and whether they are still active. Most durations are short multiples
 * of a frame, so the expected value after each frame can be worked out by hand. Most tweens use a
 * linear ease for the same reason. Callbacks write into local variables by reference, so a tween
 * that could outlive its variables has to be killed first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/app/app.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/module.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "tests/support/engine_test.h"

using namespace platform;
using namespace platform::tween;

namespace {

class Tweens : public precinct_test::EngineTest {
 protected:
  // The base fixture is set up first, then the modules whose component types the scene texts name.
  // The fixed screen size gives the layout checks known pixel positions.
  void SetUp() override {
    EngineTest::SetUp();
    render::registerModule();
    ui::registerModule();
    App::setScreen({1280, 720, 96});
  }
};

// 0.1 s passes: six frames at 1/60 s.
constexpr float kPass = 0.1f;

TEST_F(Tweens, DelayLoopsLoopTypesAndClocksFrameByFrame) {
  struct Case {
    const char* what;
    float delay;
    int loops;
    LoopType type;
    bool realTime;
    float timeScale;
    std::vector<float> perFrame;  // the value after each frame; NAN = not written yet
    int completesAt;              // frame of onComplete, 0 = not within the frames listed
  };
  const float n = NAN;
  // A pass takes six frames, so a linear value grows by 1/6 a frame. A delay of 0.05 s is three
  // frames: frames 1 and 2 write nothing, frame 3 writes the start value 0, and completion falls
  // on 3 + 6 = 9. Incremental starts its second pass where the first ended, so frame 7 gives 7/6.
  // At time scale 0.5 a frame counts for half, so one pass needs twelve.
  const Case cases[] = {
      {"once", 0, 1, LoopType::Restart, false, 1, {1 / 6.f, 2 / 6.f, 3 / 6.f, 4 / 6.f, 5 / 6.f, 1, 1}, 6},
      {"loops 0 plays once", 0, 0, LoopType::Restart, false, 1, {1 / 6.f, 2 / 6.f, 3 / 6.f, 4 / 6.f, 5 / 6.f, 1, 1}, 6},
      {"delay of three frames", 0.05f, 1, LoopType::Restart, false, 1, {n, n, 0, 1 / 6.f, 2 / 6.f, 3 / 6.f, 4 / 6.f, 5 / 6.f, 1}, 9},
      {"restart twice", 0, 2, LoopType::Restart, false, 1,
       {1 / 6.f, 2 / 6.f, 3 / 6.f, 4 / 6.f, 5 / 6.f, 1, 1 / 6.f, 2 / 6.f, 3 / 6.f, 4 / 6.f, 5 / 6.f, 1, 1}, 12},
      {"yoyo twice", 0, 2, LoopType::Yoyo, false, 1,
       {1 / 6.f, 2 / 6.f, 3 / 6.f, 4 / 6.f, 5 / 6.f, 1, 5 / 6.f, 4 / 6.f, 3 / 6.f, 2 / 6.f, 1 / 6.f, 0, 0}, 12},
      {"incremental twice", 0, 2, LoopType::Incremental, false, 1,
       {1 / 6.f, 2 / 6.f, 3 / 6.f, 4 / 6.f, 5 / 6.f, 1, 7 / 6.f, 8 / 6.f, 9 / 6.f, 10 / 6.f, 11 / 6.f, 2, 2}, 12},
      {"yoyo for ever", 0, -1, LoopType::Yoyo, false, 1,
       {1 / 6.f, 2 / 6.f, 3 / 6.f, 4 / 6.f, 5 / 6.f, 1, 5 / 6.f, 4 / 6.f, 3 / 6.f, 2 / 6.f, 1 / 6.f, 0, 1 / 6.f}, 0},
      {"game time at scale 0 stands still", 0, 1, LoopType::Restart, false, 0, {n, n, n, n, n, n, n, n}, 0},
      {"real time at scale 0 runs", 0, 1, LoopType::Restart, true, 0, {1 / 6.f, 2 / 6.f, 3 / 6.f, 4 / 6.f, 5 / 6.f, 1, 1}, 6},
      {"game time at scale 0.5 takes twice as long", 0, 1, LoopType::Restart, false, 0.5f,
       {1 / 12.f, 2 / 12.f, 3 / 12.f, 4 / 12.f, 5 / 12.f, 6 / 12.f, 7 / 12.f, 8 / 12.f, 9 / 12.f, 10 / 12.f, 11 / 12.f, 1, 1}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Time::setTimeScale(c.timeScale);
    // NAN marks a value nobody has written, which a start of 0 could not tell apart from the first
    // write.
    float v = NAN;
    int completedAt = 0, frame = 0;
    Tween t = value(0.0f, 1.0f, kPass, [&](float x) { v = x; })
                  .setEase(Ease::Linear)
                  .setDelay(c.delay)
                  .setLoops(c.loops, c.type)
                  .setUpdateRealTime(c.realTime)
                  .onComplete([&] { completedAt = frame; });
    for (float expected : c.perFrame) {
      // Counted before the frame runs, because onComplete reads the counter during that frame.
      ++frame;
      frames(1);
      // NAN compares unequal even to itself, so the frames without a write need their own check.
      if (std::isnan(expected)) EXPECT_TRUE(std::isnan(v)) << "frame " << frame << ": " << v;
      else EXPECT_NEAR(v, expected, 1e-5f) << "frame " << frame;
    }
    EXPECT_EQ(completedAt, c.completesAt);
    // Only a tween that completed has become inactive; the endless one and the one on stopped game
    // time are still active here.
    EXPECT_EQ(t.isActive(), c.completesAt == 0);
    // The callbacks refer to this iteration's variables, so a tween still running must not reach
    // the next case.
    killAll();
  }
}

// Steps of 10/6 give 1.67, 3.33, 5, 6.67, 8.33 and 10, which round to the listed numbers. The four
// frames after the end add no further write.
TEST_F(Tweens, IntegerTweenWritesRoundedValuesEveryStepAndTheExactEnd) {
  std::vector<int> seen;
  integer(0, 10, kPass, [&](int v) { seen.push_back(v); }).setEase(Ease::Linear);
  frames(10);
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 5, 7, 8, 10}));

  // A coin count-up: one second of delay, one of counting, on real time while the game is paused.
  Time::setTimeScale(0);
  int coins = 1000, updates = 0;
  // The variable already equals the start value, so an unchanged number alone would not prove the
  // delay; the update counter does.
  integer(1000, 1250, 1, [&](int v) { coins = v; }).setDelay(1).setUpdateRealTime(true).onUpdate([&] { ++updates; });
  frames(59);
  EXPECT_EQ(coins, 1000);
  EXPECT_EQ(updates, 0);
  // 59 + 31 = 90 frames, or 1.5 s: halfway through the counting, so the number lies strictly
  // between its ends.
  frames(31);
  EXPECT_GT(coins, 1000);
  EXPECT_LT(coins, 1250);
  frames(30);
  EXPECT_EQ(coins, 1250);
  EXPECT_EQ(updates, 61);  // the start step at exactly one second, then one per frame
}

TEST_F(Tweens, CallbacksRunInOrderAndAThrowingOneIsContained) {
  std::vector<std::string> order;
  float v = 0;
  value(0.0f, 1.0f, 0.05f, [&](float x) { v = x; })
      .setDelay(0.05f)
      .onStart([&] { order.push_back("start@" + std::to_string(v)); })
      .onUpdate([&] {
        order.push_back("update");
        // Thrown on every update; the tween must still reach its end value and call onComplete.
        throw std::runtime_error("update broke");
      })
      .onComplete([&] { order.push_back("complete"); });
  // The delay of 0.05 s ends on the third frame.
  frames(2);
  EXPECT_TRUE(order.empty());  // still in the delay
  // Updates fall on frames 3 to 6: the start step and three more for the 0.05 s duration.
  // Completion comes in frame 6, after its update.
  frames(10);
  // Start before the first write (the value is still the caller's), then one update a frame.
  EXPECT_EQ(order, (std::vector<std::string>{"start@0.000000", "update", "update", "update", "update", "complete"}));
  EXPECT_EQ(v, 1);
  // The callback threw four times but left one log entry.
  EXPECT_EQ(logs.count("update broke"), 1);  // logged once for the site
  EXPECT_EQ(activeTweenCount(), 0);
}

TEST_F(Tweens, DefaultEaseAndTheEaseSet) {
  float v = 0;
  value(0.0f, 1.0f, 0.1f, [&](float x) { v = x; });
  // Three of six frames, so the ease is evaluated at 0.5: OutQuad gives 1 - 0.5 * 0.5 = 0.75.
  frames(3);
  EXPECT_NEAR(v, evaluate(kDefaultEase, 0.5f), 1e-5f);
  EXPECT_NEAR(v, 0.75f, 1e-5f);  // OutQuad
  EXPECT_EQ(static_cast<int>(Ease::Linear), 1);
  // Walks the named eases, so one added to the enum is tested too. Each has to start at 0 and end
  // at 1, and the check at 0.999 catches a curve that jumps to its end on the last step.
  for (auto& e : enumNames(Ease{})) {
    Ease ease = static_cast<Ease>(e.value);
    EXPECT_EQ(evaluate(ease, 0), 0) << e.name;
    EXPECT_NEAR(evaluate(ease, 1), 1, 1e-6f) << e.name;
    EXPECT_NEAR(evaluate(ease, 0.999f), 1, 0.05f) << e.name;
  }
  EXPECT_LT(evaluate(Ease::InQuad, 0.5f), 0.5f);
  // An eased value may leave the range 0 to 1, so code that receives one cannot rely on that
  // range.
  EXPECT_GT(evaluate(Ease::OutBack, 0.8f), 1);  // overshoots
}

TEST_F(Tweens, NodeTweensHiddenTargetsAndDestroyedTargets) {
  GameObject* a = GameObject::create("A");
  GameObject* b = GameObject::create("B");
  a->transform().setLocalPosition({0, 0, 0});
  bool completed = false;
  // Six units in six frames: x is 3 after three frames.
  moveLocal(a->transform(), {6, 0, 0}, kPass).setEase(Ease::Linear).onComplete([&] { completed = true; });
  scale(b->transform(), 2.0f, kPass).setEase(Ease::Linear).onComplete([&] { completed = true; });
  a->setActive(false);  // hidden targets keep moving
  frames(3);
  EXPECT_NEAR(a->transform().localPosition().x, 3, 1e-4f);
  // Destroyed halfway through its tween, which must then leave the active list instead of writing
  // to a node that is gone.
  destroy(b);
  frames(6);
  EXPECT_NEAR(a->transform().localPosition().x, 6, 1e-4f);
  EXPECT_TRUE(completed);
  EXPECT_EQ(activeTweenCount(), 0);

  // Shortest way from 350 to 10 degrees passes 0; by Euler angles it passes 180.
  GameObject* r = GameObject::create("R");
  r->transform().setEulerAngles({0, 350, 0});
  // The default mode turns the short way, 20 degrees in all, so halfway is 350 + 10 = 360, the
  // same as 0.
  rotate(r->transform(), {0, 10, 0}, kPass).setEase(Ease::Linear);
  frames(3);
  // Folds a reading of 360 onto 0 before comparing.
  EXPECT_NEAR(std::fmod(r->transform().eulerAngles().y + 360, 360), 0, 0.01f);
  // Lets the first rotation finish, so that it does not write to the node alongside the second.
  frames(3);
  r->transform().setEulerAngles({0, 350, 0});
  // Here the angles are blended as plain numbers: halfway from 350 to 10 is 180.
  rotate(r->transform(), {0, 10, 0}, kPass, RotateMode::Euler).setEase(Ease::Linear);
  frames(3);
  EXPECT_NEAR(r->transform().eulerAngles().y, 180, 0.01f);
}

TEST_F(Tweens, KillByTargetReachesTheWholeNodeAndCanComplete) {
  scene_file::buildFromString(R"(
objects:
  - name: Canvas
    components: [{type: Canvas, uiScaleMode: ConstantPixelSize}]
    children:
      - name: Panel
        rect: {sizeDelta: [100, 100]}
        components: [{type: Image}]
      - name: Other
        rect: {sizeDelta: [100, 100]}
)");
  GameObject* panel = GameObject::find("/Canvas/Panel");
  GameObject* other = GameObject::find("/Canvas/Other");
  auto& rt = *panel->getComponent<ui::RectTransform>();
  int completes = 0;
  // Three tweens on one node but with three targets: the RectTransform, the Transform and the
  // Image. Which of them a kill reaches depends on what it is given.
  anchorPos(rt, {200, 0}, 1).onComplete([&] { ++completes; });
  scale(panel->transform(), 3.0f, 1).onComplete([&] { ++completes; });
  Tween onImage = alpha(*panel->getComponent<ui::Image>(), 0, 1);
  Tween unrelated = scale(other->transform(), 2.0f, 1);
  frames(2);
  EXPECT_TRUE(isTweening(panel->transform()));
  // The Transform names the node: its RectTransform's tween goes too, the image's stays.
  EXPECT_EQ(killTweensOf(panel->transform()), 2);
  // A kill without the second argument stops the tweens where they are and does not call
  // onComplete.
  EXPECT_EQ(completes, 0);
  EXPECT_TRUE(onImage.isActive());
  EXPECT_TRUE(unrelated.isActive());
  EXPECT_FALSE(isTweening(rt));

  anchorPos(rt, {-200, 50}, 1).onComplete([&] { ++completes; });
  frames(2);
  // With true, the tween jumps to its end value and calls onComplete before it goes. Naming the
  // game object still leaves the image's tween alone, so the count is 1.
  EXPECT_EQ(killTweensOf(*panel, true), 1);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(rt.anchoredPosition, vec2(-200, 50));
  // Half of the 1280 pixel screen is 640, and the offset of -200 puts the centre at 440.
  EXPECT_NEAR(rt.screenRect().centre().x, 640 - 200, 1e-3f);  // the layout followed
  // The image's tween is reached only by naming the image itself; completing it writes alpha 0 at
  // once.
  EXPECT_EQ(killTweensOf(*panel->getComponent<ui::Image>(), true), 1);
  EXPECT_EQ(panel->getComponent<ui::Image>()->colour.a, 0);
}

TEST_F(Tweens, SequencesAppendJoinIntervalsCallbacksAndLoops) {
  float a = 0, b = 0, c = 0;
  std::vector<std::string> events;
  Sequence s = sequence();
  // A joined tween starts together with the one appended before it and adds no length when equally
  // long: 0.1 + 0.05 + 0.1 = 0.25 s.
  s.append(value(0.0f, 1.0f, kPass, [&](float x) { a = x; }).setEase(Ease::Linear))
      .join(value(0.0f, 2.0f, kPass, [&](float x) { b = x; }).setEase(Ease::Linear))
      .appendInterval(0.05f)
      .appendCallback([&] { events.push_back("callback"); })
      .append(value(0.0f, 1.0f, kPass, [&](float x) { c = x; }).setEase(Ease::Linear).onComplete([&] {
        events.push_back("last member");
      }));
  s.onComplete([&] { events.push_back("sequence"); });
  EXPECT_NEAR(s.duration(), 0.25f, 1e-6f);
  frames(3);
  EXPECT_NEAR(a, 0.5f, 1e-5f);
  EXPECT_NEAR(b, 1.0f, 1e-5f);  // joined: runs alongside
  EXPECT_EQ(c, 0);
  frames(6);  // 9 frames = 0.15 s: end of the interval
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  // The callback has no length and sits right after the interval, so it has run by frame 9, while
  // the last member has not completed.
  EXPECT_EQ(events, (std::vector<std::string>{"callback"}));
  // Frame 12 is 0.2 s, halfway through the last member.
  frames(3);
  EXPECT_NEAR(c, 0.5f, 1e-5f);
  frames(3);
  EXPECT_EQ(c, 1);
  // The last member completes before the sequence that holds it, although both end on frame 15.
  EXPECT_EQ(events, (std::vector<std::string>{"callback", "last member", "sequence"}));
  EXPECT_EQ(activeTweenCount(), 0);

  // Two restart passes: members go back to their start values for the second.
  float m = 0;
  int done = 0;
  sequence()
      .append(value(0.0f, 1.0f, kPass, [&](float x) { m = x; }).setEase(Ease::Linear))
      .setLoops(2)
      .onComplete([&] { ++done; });
  frames(6);
  EXPECT_EQ(m, 1);
  // Frame 9 is halfway through the second pass; without the reset the value would still be 1.
  frames(3);
  EXPECT_NEAR(m, 0.5f, 1e-5f);
  frames(3);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(done, 1);

  // A member's target destroyed ends its sequence without completing.
  GameObject* cam = GameObject::create("Cam");
  Sequence tour = sequence();
  // The onComplete belongs to the sequence, not to the rotation, because join hands back the
  // sequence.
  tour.append(move(cam->transform(), {0, 0, 10}, 1)).join(rotate(cam->transform(), {0, 90, 0}, 1)).onComplete([&] {
    ++done;
  });
  frames(10);
  destroy(cam);
  // Well past the one second the sequence would have taken, so a late completion would have raised
  // the counter above the 1 left by the previous sequence.
  frames(100);
  EXPECT_FALSE(tour.isActive());
  EXPECT_EQ(done, 1);
}

TEST_F(Tweens, SequenceLoopsRestartYoyoAndIncrementalFrameByFrame) {
  // Two members moving one node: 0 -> 1, then (from where the first left it) -> 2.
  struct Case {
    const char* what;
    int loops;
    LoopType type;
    std::vector<float> after12;  // x after frames 13..26 (frames 1..12 always go 1/6 .. 2)
    int completesAt;             // frame of the sequence's onComplete, 0 = not within 26
    int firstCompletes;          // the first member's onComplete calls by then
    int firstUpdatesGoingBack;   // its onUpdate calls in frames 13..26 while x was at most 1
  };
  const float s = 1 / 6.f;
  // Frame 12 ends the first pass at x = 2. Restart replays from 0, so the first member updates on
  // frames 13 to 18, six times, and completes again. Yoyo returns through the second member first;
  // x is at most 1 on frames 18 to 24, seven times, and the way back adds no completion. The
  // endless yoyo adds frames 25 and 26, making nine. Incremental repeats each member's own
  // distance of 1 from the current place, 2 to 3 and 3 to 4, so x never comes back to 1.
  const Case cases[] = {
      {"restart twice: back to the start", 2, LoopType::Restart,
       {s, 2 * s, 3 * s, 4 * s, 5 * s, 1, 7 * s, 8 * s, 9 * s, 10 * s, 11 * s, 2, 2, 2}, 24, 2, 6},
      {"yoyo twice: the second member comes back first", 2, LoopType::Yoyo,
       {11 * s, 10 * s, 9 * s, 8 * s, 7 * s, 1, 5 * s, 4 * s, 3 * s, 2 * s, s, 0, 0, 0}, 24, 1, 7},
      {"yoyo for ever: forwards again after the way back", -1, LoopType::Yoyo,
       {11 * s, 10 * s, 9 * s, 8 * s, 7 * s, 1, 5 * s, 4 * s, 3 * s, 2 * s, s, 0, s, 2 * s}, 0, 1, 9},
      {"incremental twice: each member moves on from where it finds the node", 2, LoopType::Incremental,
       {13 * s, 14 * s, 15 * s, 16 * s, 17 * s, 3, 19 * s, 20 * s, 21 * s, 22 * s, 23 * s, 4, 4, 4}, 24, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* node = GameObject::create("Node");
    Transform& t = node->transform();
    int frame = 0, completedAt = 0, firstCompletes = 0, backUpdates = 0;
    Sequence seq = sequence();
    seq.append(moveLocal(t, {1, 0, 0}, kPass).setEase(Ease::Linear).onComplete([&] { ++firstCompletes; }).onUpdate([&] {
          // Frames of the first pass are left out. The tolerance lets the turning point x = 1
          // count even if rounding puts it slightly above.
          if (frame > 12 && t.localPosition().x <= 1 + 1e-5f) ++backUpdates;
        }))
        .append(moveLocal(t, {2, 0, 0}, kPass).setEase(Ease::Linear))
        .setLoops(c.loops, c.type)
        .onComplete([&] { completedAt = frame; });
    // The first pass is the same for every loop type: two members of six frames each, 1/6 a frame.
    for (int f = 1; f <= 12; ++f) {
      ++frame;
      frames(1);
      EXPECT_NEAR(t.localPosition().x, f * s, 1e-5f) << "frame " << frame;
    }
    for (float expected : c.after12) {
      ++frame;
      frames(1);
      EXPECT_NEAR(t.localPosition().x, expected, 1e-5f) << "frame " << frame;
    }
    EXPECT_EQ(completedAt, c.completesAt);
    EXPECT_EQ(firstCompletes, c.firstCompletes);
    EXPECT_EQ(backUpdates, c.firstUpdatesGoingBack);
    EXPECT_EQ(seq.isActive(), c.completesAt == 0);
    // Ends the endless case before the node and the variables its callbacks refer to go away.
    killAll();
    destroy(node);
    frames(1);
  }

  // A restart sequence inside a yoyo one plays each of its passes backwards on the way back.
  float v = 0;
  Sequence inner = sequence();
  // The inner sequence lasts two passes of six frames, so the outer one goes forwards on frames 1
  // to 12 and back on 13 to 24.
  inner.append(value(0.0f, 1.0f, kPass, [&](float x) { v = x; }).setEase(Ease::Linear)).setLoops(2);
  sequence().append(inner).setLoops(2, LoopType::Yoyo);
  std::vector<float> seen;
  for (int f = 0; f < 48; ++f) {
    frames(1);
    seen.push_back(v);
  }
  // Frame 7 shows the inner restart at 1/6. On the way back each pass falls from 1 to 0, so frames
  // 13 and 19 both give 5/6; a pass replayed forwards would give 1/6 there.
  const float expected[] = {s, 1, s, 1, 5 * s, 0, 5 * s, 0};
  const int at[] = {1, 6, 7, 12, 13, 18, 19, 24};
  // Frames are counted from 1 but the recorded values from 0.
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(seen[at[i] - 1], expected[i], 1e-5f) << "frame " << at[i];
}

TEST_F(Tweens, InterfaceTweensGoThroughTheWidgetsRules) {
  scene_file::buildFromString(R"(
objects:
  - name: Canvas
    components: [{type: Canvas}, {type: CanvasGroup}]
    children:
      - name: Bar
        components: [{type: Image, imageType: Filled, fillAmount: 0.5}]
      - name: S
        components: [{type: Slider}]
)");
  auto& bar = *GameObject::find("/Canvas/Bar")->getComponent<ui::Image>();
  auto& slider = *GameObject::find("/Canvas/S")->getComponent<ui::Slider>();
  auto& group = *GameObject::find("/Canvas")->getComponent<ui::CanvasGroup>();
  std::vector<float> heard;
  slider.onValueChanged.addListener([&](float v) { heard.push_back(v); });
  // The value is limited at each write, not the tween's end: halfway from 0.5 to 1.5 is already 1,
  // whereas an end cut to 1 beforehand would give 0.75.
  fillAmount(bar, 1.5f, kPass).setEase(Ease::Linear);  // past 1: held at 1
  sliderValue(slider, 1, kPass).setEase(Ease::Linear);
  alpha(group, 0, kPass).setEase(Ease::Linear);
  frames(3);
  EXPECT_NEAR(bar.fillAmount(), 1, 1e-6f);
  EXPECT_NEAR(group.getAlpha(), 0.5f, 1e-5f);
  frames(3);
  // Each of the six steps changes the slider's value, so listeners hear a tween just as they hear
  // other changes.
  EXPECT_EQ(heard.size(), 6u);  // the change callback fired every step
  EXPECT_EQ(heard.back(), 1);
  EXPECT_EQ(group.getAlpha(), 0);
}

}  // namespace

/*
 * Tests a component that moves a transform along a list of waypoints, checking positions after a
 * counted number of simulated frames. The fixture lays four waypoints on a 10 m square and puts a
 * mover on an object. The tests then run frames and compare position, facing and state with values
 * worked out from speed times game time. Sixty frames make one second at normal time scale, so the
 * expected points are exact to a millimetre. The last test builds movers from scene text instead,
 * and checks the log line and load error for bad input.
 */
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/packages/waypoint/module.h"
#include "platform/packages/waypoint/waypoint_mover.h"
#include "platform/scene_file/scene_loader.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

class WaypointTest : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    waypoint::registerModule();
  }
  // Three legs of 10 m: (0,0,0) → (10,0,0) → (10,0,10) → (0,0,10).
  std::vector<Ref<Transform>> path() {
    // Loop mode adds a fourth 10 m leg, from the last point back to the first, so a full lap is 40
    // m while a single run is 30 m.
    std::vector<Ref<Transform>> wps;
    const vec3 points[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    for (int i = 0; i < 4; ++i) {
      GameObject* p = GameObject::create("P" + std::to_string(i));
      p->transform().setPosition(points[i]);
      wps.emplace_back(&p->transform());
    }
    return wps;
  }
  WaypointMover* mover(GameObject* on, WaypointMode mode, float speed = 5) {
    // Each call lays out a fresh set of four waypoints at the same coordinates, so two movers in
    // one test share no waypoint objects. The fields are filled in after the component is added
    // but before any frame runs.
    auto* m = on->addComponent<WaypointMover>();
    m->waypoints = path();
    m->mode = mode;
    m->speed = speed;
    return m;
  }
};

void expectNear(vec3 got, vec3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
  EXPECT_NEAR(got.z, want.z, 1e-3) << what;
}

// Distance is 5 m/s times the seconds. Loop at 7 s has gone 35 m: three legs and 5 m of the
// closing one, so (0,0,5). PingPong at 9 s has gone 45 m: it turned at 30 m and came 15 m back, so
// (10,0,5).
TEST_F(WaypointTest, TimingOfLoopPingPongAndOnce) {
  // 5 m/s over 10 m legs: a waypoint every 2 s of game time.
  struct Case {
    WaypointMode mode;
    float seconds;
    vec3 at;
    bool moving;
  } cases[] = {
      {WaypointMode::Loop, 1, {5, 0, 0}, true},      {WaypointMode::Loop, 5, {5, 0, 10}, true},
      {WaypointMode::Loop, 7, {0, 0, 5}, true},      {WaypointMode::Loop, 8, {0, 0, 0}, true},
      {WaypointMode::Loop, 9, {5, 0, 0}, true},      {WaypointMode::PingPong, 5, {5, 0, 10}, true},
      {WaypointMode::PingPong, 7, {5, 0, 10}, true}, {WaypointMode::PingPong, 9, {10, 0, 5}, true},
      {WaypointMode::PingPong, 12, {0, 0, 0}, true}, {WaypointMode::PingPong, 13, {5, 0, 0}, true},
      {WaypointMode::Once, 5, {5, 0, 10}, true},     {WaypointMode::Once, 6.1f, {0, 0, 10}, false},
      {WaypointMode::Once, 20, {0, 0, 10}, false},
  };
  for (const Case& c : cases) {
    std::string what = std::to_string(static_cast<int>(c.mode)) + " at " + std::to_string(c.seconds) + " s";
    GameObject* car = GameObject::create("Car");
    WaypointMover* m = mover(car, c.mode);
    // Adding a half before the cast rounds to the nearest frame; 6.1f * 60 may land just under 366
    // and would otherwise be cut to 365.
    frames(static_cast<int>(c.seconds * 60 + 0.5f));
    expectNear(car->transform().position(), c.at, what);
    EXPECT_EQ(m->isMoving(), c.moving) << what;
    EXPECT_EQ(m->isFinished(), !c.moving) << what;
    destroy(car);
    frames(1);
  }
}

// The first 30 frames cover 2.5 m, and each later 120 cover 10 m, so every check falls 2.5 m into
// a leg and clear of the corners. The fourth comes at 32.5 m, just after the turn at 30 m.
TEST_F(WaypointTest, FacesTheWayItMovesAndFollowsGameTime) {
  GameObject* car = GameObject::create("Car");
  mover(car, WaypointMode::PingPong);
  struct Leg {
    int frames;
    vec3 forward;
    const char* what;
  } legs[] = {{30, {1, 0, 0}, "first leg"},
              {120, {0, 0, 1}, "second leg"},
              {120, {-1, 0, 0}, "third leg"},
              {120, {1, 0, 0}, "back along the third"},
              {120, {0, 0, -1}, "back along the second"}};
  for (const Leg& leg : legs) {
    frames(leg.frames);
    expectNear(car->transform().forward(), leg.forward, leg.what);
  }
  Time::setTimeScale(0.5f);
  vec3 before = car->transform().position();
  // The car goes from 42.5 m to 45 m of its route, which lies within one straight leg, so the
  // straight-line distance equals the distance travelled.
  frames(60);
  EXPECT_NEAR(glm::distance(car->transform().position(), before), 2.5f, 1e-3) << "half speed at half time";
  Time::setTimeScale(1);
}

TEST_F(WaypointTest, TwoMoversOnOneObjectRunIndependently) {
  GameObject* heli = GameObject::create("Heli");
  GameObject* rotor = GameObject::create("Rotor");
  WaypointMover* body = mover(heli, WaypointMode::Loop, 5);
  // At 10 m/s this one covers a whole leg in 60 frames while the body covers half of one.
  WaypointMover* spin = mover(heli, WaypointMode::Once, 10);
  spin->target = &rotor->transform();
  frames(60);
  expectNear(heli->transform().position(), {5, 0, 0}, "the body");
  expectNear(rotor->transform().position(), {10, 0, 0}, "the rotor");
  body->pause();
  frames(60);
  expectNear(heli->transform().position(), {5, 0, 0}, "paused body holds");
  expectNear(rotor->transform().position(), {10, 0, 10}, "the rotor goes on");
  EXPECT_TRUE(body->isPaused());
  body->resume();
  spin->stop();
  frames(60);
  expectNear(heli->transform().position(), {10, 0, 0}, "resumed from where it paused");
  expectNear(rotor->transform().position(), {10, 0, 10}, "stopped rotor holds");
  // No frame runs between this call and the next check, so play() itself must put the target back
  // on the first waypoint.
  spin->play();
  expectNear(rotor->transform().position(), {0, 0, 0}, "play starts over");
  body->setEnabled(false);
  frames(60);
  expectNear(heli->transform().position(), {10, 0, 0}, "a disabled mover holds");
  expectNear(rotor->transform().position(), {10, 0, 0}, "the other one moves");
}

TEST_F(WaypointTest, LoadsFromASceneFileAndNamesWhatIsWrong) {
  auto built = scene_file::buildFromString(R"(
objects:
  - {name: A, id: a, position: [0, 0, 0]}
  - {name: B, id: b, position: [0, 0, 8]}
  - name: Van
    components:
      - {type: WaypointMover, waypoints: ["@a", "@b"], speed: 4, mode: PingPong}
  - name: Lonely
    components:
      - {type: WaypointMover, waypoints: ["@a"]}
)");
  frames(60);
  // The result lists the objects in file order: A, B, Van, Lonely. Van is therefore at index 2 and
  // Lonely at 3.
  auto* m = built[2]->getComponent<WaypointMover>();
  EXPECT_EQ(m->mode, WaypointMode::PingPong);
  expectNear(built[2]->transform().position(), {0, 0, 4}, "moving at 4 m/s");
  expectNear(built[3]->transform().position(), {0, 0, 0}, "one waypoint: stays put");
  EXPECT_TRUE(logs.contains("WaypointMover on /Lonely: needs at least two waypoints"));

  // The mode stands on the fourth line of this text. The error has to give the file name passed
  // in, that line, the field and the accepted values.
  try {
    scene_file::buildFromString("objects:\n  - name: Van\n    components:\n      - {type: WaypointMover, mode: Backwards}\n",
                                "van.yaml");
    FAIL() << "a bad mode loads";
  } catch (const scene_file::SceneFileError& e) {
    std::string text = e.what();
    EXPECT_NE(text.find("van.yaml:4"), std::string::npos) << text;
    EXPECT_NE(text.find("mode"), std::string::npos) << text;
    EXPECT_NE(text.find("Loop PingPong Once"), std::string::npos) << text;
  }
}

}  // namespace

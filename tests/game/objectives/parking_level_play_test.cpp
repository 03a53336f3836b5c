// Levels played through the real level controller in a gameplay scene in miniature. A parking
// level: the player's car is driven by the accelerator into the first bay, re-spawned at the
// second leg's start, driven into the final bay, and the level is won; left standing with the
// timer on, it is lost. A bomb level against the clock: the bomb reached in time to be reported
// before the timer runs out wins; a second later it is lost, and the late report changes nothing.
// The same on foot, where the bay under the bomb site counts the objective.
#include <gtest/gtest.h>

#include "game/frontend/module.h"
#include "game/mission/level_manager.h"
#include "game/mission/module.h"
#include "game/objectives/bomb_diffuse.h"
#include "game/objectives/objective_link.h"
#include "game/objectives/module.h"
#include "game/objectives/vehicle_parking_handler.h"
#include "game/services/admob_mediation_manager.h"
#include "game/services/custom_analytics.h"
#include "game/services/module.h"
#include "game/state/game_manager.h"
#include "game/state/module.h"
#include "platform/anim/module.h"
#include "platform/app/settings.h"
#include "platform/audio/module.h"
#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/module.h"
#include "platform/packages/car/module.h"
#include "platform/packages/minimap/module.h"
#include "platform/packages/npc/module.h"
#include "platform/packages/shooter/module.h"
#include "platform/packages/waypoint/module.h"
#include "platform/physics/module.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/store/module.h"
#include "platform/tween/module.h"
#include "platform/ui/image.h"
#include "platform/ui/module.h"
#include "tests/support/app_test.h"

namespace game::testing {
namespace {

// The controller and what it drives, reduced to what a car level uses.
const char* kScene = R"(objects:
  - {name: Ads, components: [{type: AdmobMediationManager}]}
  - {name: Writer, components: [{type: TypeWriter}]}
  - {name: Ground, position: [0, -0.5, 0], components: [{type: BoxCollider, size: [400, 1, 400]}]}
  - name: Canvas
    id: canvas
    components: [{type: Canvas}]
    children:
      - name: Dialog
        id: dialog
        active: false
        children:
          - {name: Objective, id: objective, components: [{type: Text}]}
          - {name: OK, id: ok, active: false}
      - {name: Complete, id: complete, active: false, children: [{name: Coins, id: complete_coins, components: [{type: Text}]}]}
      - {name: Failed, id: failed, active: false}
      - {name: Loading, id: loading, active: false}
      - {name: Kills, id: kills, components: [{type: Text}]}
      - {name: Timer, id: timer, components: [{type: Text}]}
      - {name: CoinsCount, id: coins_count, children: [{name: Text, components: [{type: Text}]}]}
      - {name: Pause, id: pause_text, components: [{type: Text}]}
      - {name: Fade, id: fade, active: false, components: [{type: Image}]}
      - {name: Gauge, id: gauge, components: [{type: Image, imageType: Filled, fillAmount: 0}]}
      - {name: Win, id: win_banner, active: false}
      - {name: Hud, id: hud}
  - {name: WinCut, id: win_cut, active: false}
  - {name: Music, id: music}
  - {name: Fx, id: fx, components: [{type: AudioSource, playOnAwake: false}]}
  - {name: Done, id: done_sound, components: [{type: AudioSource, clip: "clip:win", playOnAwake: false}]}
  - name: RFPS
    id: rfps
    active: false
    children: [{name: Body, id: body, tag: Player, components: [{type: ShooterPlayer}], children: [{name: View, id: view}]}]
  - {name: CarControls, id: car_controls}
  - {name: CarCamera, id: car_camera}
  - name: PlayerCar
    id: car0
    tag: Player
    active: false
    components:
      - {type: BoxCollider, center: [0, 0.75, 0], size: [1.7, 0.75, 4.0]}
      - {type: Rigidbody, mass: 1400, angularDrag: 0.1}
      - {type: CarController, car: car_1}
    children:
      - {name: Wheel0, position: [-0.8, 0.35, 1.25]}
      - {name: Wheel1, position: [0.8, 0.35, 1.25]}
      - {name: Wheel2, position: [-0.8, 0.35, -1.25]}
      - {name: Wheel3, position: [0.8, 0.35, -1.25]}
  - name: Level
    components:
      - type: LevelManager
        chapters: ["@ch0:ChapterScript", "@ch1:ChapterScript", "@ch2:ChapterScript", "@ch3:ChapterScript"]
        RFPSObject: "@rfps"
        _fPSPlayer: "@body"
        fPSPlayer: "@body:ShooterPlayer"
        fpsCamera: "@view"
        rccControls: "@car_controls"
        rccCameraObject: "@car_camera"
        cars: ["@car0"]
        parkingFiller: "@gauge"
        Game_Elements: {objectiveDialog: "@dialog", LevelComplete: "@complete", LevelFailed: "@failed", LoadingScreen: "@loading"}
        SFX_Elements: {Background_SFX: "@music", FXAudioSource: "@fx:AudioSource", LevelFailedSFX: "clip:fail"}
        OK: "@ok"
        objectiveText: "@objective:Text"
        enemyCount: "@kills:Text"
        timerText: "@timer:Text"
        coinsCount: "@coins_count"
        completeCoinsText: "@complete_coins:Text"
        pauseText: "@pause_text:Text"
        fadeImage: "@fade:Image"
        wintext: ["@win_banner"]
        gameplaycanvas: ["@hud"]
        levelcompletecutscene: "@win_cut"
        levelcompsound: "@done_sound:AudioSource"
        Canvas: ["@canvas:Canvas"]
        isTimerEnabled: TIMER
  - name: Chapter0
    id: ch0
    components: [{type: ChapterScript, levelArray: ["@c0l1"]}]
    children:
      - {name: c0l1, id: c0l1, active: false, components: [{type: LevelData, playerType: [RFPS], SpawnPoint: "@c0l1_spawn", Objective: 1}], children: [{name: Spawn, id: c0l1_spawn}]}
  - name: Chapter1
    id: ch1
    components: [{type: ChapterScript, levelArray: ["@c1l1"]}]
    children:
      - name: c1l1
        id: c1l1
        active: false
        components: [{type: LevelData, playerType: [Car, Car], SpawnPoint: "@spawn", Objective: 2, kills: 2, LevelTime: 30, ObjectiveString: "Park"}]
        children:
          - {name: Spawn, id: spawn, position: [0, 0.3, -30]}
          - {name: Leg2, id: leg2, position: [40, 0.3, -30]}
          - name: Bay1
            position: [0, 0, 0]
            components: [{type: MiniMapMarker, kind: Objective}]
            children:
              - name: Bay
                scale: [3.2, 1, 6]
                components:
                  - {type: BoxCollider, isTrigger: true, size: [1, 2, 1], center: [0, 1, 0]}
                  - {type: MeshRenderer, mesh: Plane}
                  - {type: VehicleParking_Handler, nextSpawnPoint: "@leg2"}
          - name: Bay2
            position: [40, 0, 0]
            components: [{type: MiniMapMarker, kind: Objective}]
            children:
              - name: Bay
                scale: [3.2, 1, 6]
                components:
                  - {type: BoxCollider, isTrigger: true, size: [1, 2, 1], center: [0, 1, 0]}
                  - {type: MeshRenderer, mesh: Plane}
                  - {type: VehicleParking_Handler, isFinal: true}
  - name: Chapter2
    id: ch2
    components: [{type: ChapterScript, levelArray: ["@c2l1"]}]
    children:
      - name: c2l1
        id: c2l1
        active: false
        components: [{type: LevelData, playerType: [RFPS], isdog: true, SpawnPoint: "@c2l1_spawn", Objective: 1, LevelTime: 5, ObjectiveString: "Bomb"}]
        children:
          - {name: Spawn, id: c2l1_spawn}
          - {name: Bag, id: c2l1_bag, components: [{type: ItemPicked}]}
          - name: Bomb
            position: [0, 0, 20]
            components:
              - {type: BoxCollider, isTrigger: true, size: [3, 2, 3]}
              - {type: BombDiffuse, item: "@c2l1_bag:ItemPicked"}
          - {name: Carrier, id: c2l1_carrier, tag: Player, position: [0, 0, 40], components: [{type: BoxCollider, size: [1, 1, 1]}]}
  # On foot: the bomb site carries the bay whose parking ends the level (the officer walks in).
  - name: Chapter3
    id: ch3
    components: [{type: ChapterScript, levelArray: ["@c3l1"]}]
    children:
      - name: c3l1
        id: c3l1
        active: false
        components: [{type: LevelData, playerType: [RFPS], SpawnPoint: "@c3l1_spawn", Objective: 1, LevelTime: 5, ObjectiveString: "Bomb"}]
        children:
          - {name: Spawn, id: c3l1_spawn}
          - name: Bomb
            position: [0, 0, 20]
            components:
              - {type: BoxCollider, isTrigger: true, size: [3, 2, 3], center: [0, 1, 0]}
              - {type: BombDiffuse}
            children:
              - name: Bay
                scale: [3, 1, 3]
                components:
                  - {type: BoxCollider, isTrigger: true, size: [1, 2, 1], center: [0, 1, 0]}
                  - {type: VehicleParking_Handler, isFinal: true}
          - name: Officer
            id: c3l1_officer
            tag: Player
            position: [0, 0, 40]
            components: [{type: BoxCollider, center: [0, 1, 0], size: [0.6, 1.8, 0.6]}, {type: Rigidbody, isKinematic: true, useGravity: false}]
)";

class ParkingLevelPlayTest : public precinct_test::AppTest {
 protected:
  ParkingLevelPlayTest() : AppTest("precinct-parking-play") {}
  void SetUp() override {
    AppTest::SetUp();
    platform::store::registerModule();
    platform::ui::registerModule();
    platform::tween::registerModule();
    platform::audio::registerModule();
    platform::input::registerModule();
    platform::anim::registerModule();
    platform::render::registerModule();
    platform::physics::registerModule();
    platform::car::registerModule();
    platform::shooter::registerModule();
    platform::npc::registerModule();
    platform::minimap::registerModule();
    platform::waypoint::registerModule();
    game::state::registerModule();
    game::services::registerModule();
    game::frontend::registerModule();
    game::mission::registerModule();
    game::objectives::registerModule();
    platform::Settings::set("ads.load_latency", "0");
    platform::Assets::clear();
    for (const char* name : {"click", "fail", "win"}) platform::Assets::addClip({name, 0.1f});
    boot();
    CustomAnalytics::isAnalyticsAvailable = false;
  }
  void TearDown() override {
    platform::Input::reset();
    AppTest::TearDown();
    platform::Assets::clear();
  }
  void play(bool timer, int chapter = 1) {
    GameManager::Instance() = GameManager{};
    GameManager::currentChapter = chapter;
    GameManager::Instance().CurrentLevel = 1;
    std::string yaml = kScene;
    yaml.replace(yaml.find("TIMER"), 5, timer ? "true" : "false");
    platform::scene_file::buildFromString(yaml, "parking_play.yaml");
    if (auto* ads = AdmobMediationManager::Instance()) ads->initilaizeAds(true);
    frames(2);
    LevelManager::Instance()->OK_DIALOG_PRESSED();  // the objective is read
    frames(2);
  }
  static platform::GameObject* object(std::string_view name) {
    platform::GameObject* found = nullptr;
    platform::detail::forEachObject(true, [&](platform::GameObject& o) {
      if (o.sceneId() == name || o.path() == name) found = &o;
      return found == nullptr;
    });
    return found;
  }
  void accelerate(bool on) { platform::Input::setButton("Accelerate", on, platform::InputSource::Code); }
  // Runs until `done` holds or `limit` seconds pass; true when it held.
  template <class F>
  bool runUntil(F done, double limit) {
    for (double t = 0; t < limit; t += 1.0 / 60) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }
  platform::Transform& car() { return object("car0")->transform(); }
  // Removes every object, for the next case of a table.
  void clearScene() {
    for (platform::Transform* t : platform::findObjectsOfType<platform::Transform>(true))
      if (!t->parent()) platform::destroy(&t->gameObject());
    frames(1);
  }
};

TEST_F(ParkingLevelPlayTest, DrivingThroughBothBaysWinsTheLevel) {
  play(false);
  LevelManager& lm = *LevelManager::Instance();
  ASSERT_TRUE(object("car0")->activeSelf());
  EXPECT_NEAR(car().position().z, -30, 0.5);
  EXPECT_EQ(lm.Objectives, 2);
  EXPECT_EQ(platform::Time::timeScale(), 1);

  accelerate(true);
  auto* first = object("/Chapter1/c1l1/Bay1/Bay")->getComponent<VehicleParking_Handler>();
  ASSERT_TRUE(runUntil([&] { return first->once; }, 15)) << "the car drove into the first bay; it is at z " << car().position().z;
  EXPECT_EQ(lm.Objectives, 1);
  EXPECT_EQ(GameManager::Instance().GameStatus, "Parked");
  // Re-spawned at the second leg's start, and free to drive on.
  ASSERT_TRUE(runUntil([&] { return std::abs(car().position().x - 40) < 1; }, 3));
  EXPECT_LT(car().position().z, -20);
  auto* final = object("/Chapter1/c1l1/Bay2/Bay")->getComponent<VehicleParking_Handler>();
  ASSERT_TRUE(runUntil([&] { return final->once; }, 15)) << "the car drove into the final bay; it is at z " << car().position().z;
  accelerate(false);
  EXPECT_EQ(lm.Objectives, 0);
  ASSERT_TRUE(runUntil([&] { return object("complete")->activeSelf(); }, 15));
  EXPECT_FALSE(object("failed")->activeSelf());
}

TEST_F(ParkingLevelPlayTest, ACarLeftStandingLosesTheLevelWhenTheTimerRunsOut) {
  play(true);
  ASSERT_TRUE(runUntil([&] { return object("failed")->activeSelf(); }, 40));
  EXPECT_FALSE(object("complete")->activeSelf());
  EXPECT_FALSE(object("/Chapter1/c1l1/Bay1/Bay")->getComponent<VehicleParking_Handler>()->once);
}

// The bomb level's timer counts a whole second at a time (5 s on it) and the bomb site reports a
// second after the bag reaches it. Reached 0.9 s after the clock showed 2 the report lands 0.1 s
// before the clock reaches 0; a second later it lands 0.9 s after the level was lost.
TEST_F(ParkingLevelPlayTest, ABombDefusedAtTheLastMomentWinsAndOneSecondLateLoses) {
  struct Case {
    const char* name;
    double reachedAfterTwo;
    bool won;
  } cases[] = {{"at the last moment", 0.9, true}, {"one second late", 1.9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    play(true, 2);
    LevelManager& lm = *LevelManager::Instance();
    ASSERT_EQ(lm.Objectives, 1);
    ASSERT_TRUE(runUntil([&] { return lm.LevelTime == 2; }, 10));
    runUntil([] { return false; }, c.reachedAfterTwo);
    auto* bomb = object("/Chapter2/c2l1/Bomb")->getComponent<BombDiffuse>();
    bomb->onTriggerEnter(*object("c2l1_carrier")->getComponent<platform::Collider>());
    ASSERT_TRUE(runUntil([&] { return object("complete")->activeSelf() || object("failed")->activeSelf(); }, 10));
    EXPECT_EQ(object("complete")->activeSelf(), c.won);
    EXPECT_EQ(object("failed")->activeSelf(), !c.won);
    EXPECT_EQ(GameManager::Instance().GameStatus == "Loose", !c.won);
    // A report after the loss counts nothing and shows no win banner over the failed level.
    EXPECT_EQ(lm.Objectives, c.won ? 0 : 1);
    if (!c.won) {
      EXPECT_FALSE(object("win_banner")->activeSelf());
    }
    clearScene();
  }
}

// On foot the officer walks into the bomb site: the squad defuses the bomb and the bay under the
// site counts the objective at its third physics step, so the clock is beaten by reaching the
// bomb before it shows 0; reaching it a second later, after the level was lost, wins nothing
// (the squad's report a second on neither counts nor raises the win banner).
TEST_F(ParkingLevelPlayTest, OnFootTheBombReachedBeforeTheClockRunsOutWinsAndASecondLaterLoses) {
  struct Case {
    const char* name;
    double reachedAfterTwo;
    bool won;
  } cases[] = {{"at the last moment", 1.9, true}, {"one second late", 2.9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    play(true, 3);
    LevelManager& lm = *LevelManager::Instance();
    ASSERT_EQ(lm.Objectives, 1);
    ASSERT_TRUE(runUntil([&] { return lm.LevelTime == 2; }, 10));
    runUntil([] { return false; }, c.reachedAfterTwo);
    object("c3l1_officer")->transform().setPosition(platform::vec3(0, 0, 20));
    ASSERT_TRUE(runUntil([&] { return object("complete")->activeSelf() || object("failed")->activeSelf(); }, 10));
    EXPECT_EQ(object("complete")->activeSelf(), c.won);
    EXPECT_EQ(object("failed")->activeSelf(), !c.won);
    EXPECT_EQ(lm.Objectives, c.won ? 0 : 1);
    // A second on, after the squad's report, the outcome stands.
    runUntil([] { return false; }, 1.5);
    EXPECT_EQ(object("failed")->activeSelf(), !c.won);
    if (!c.won) {
      EXPECT_FALSE(object("win_banner")->activeSelf());
    }
    clearScene();
  }
}

}  // namespace
}  // namespace game::testing

// The gang's helicopter as a level plays it: it flies its path until the player catches up, then
// hovers, turns on the player and fires; whatever the scene wires to it (here a relay of every
// "Damage" its hull takes) brings it down, and three seconds later the level counts it, as an
// objective and as a vehicle objective of a car sequence.
#include "game/npc/helicopter_health_script.h"
#include "game/npc/level_link.h"
#include "game/npc/module.h"
#include "game/objectives/check_distance.h"
#include "game/objectives/levels_script.h"
#include "objectives_fixture.h"
#include "platform/core/random.h"
#include "platform/packages/shooter/damage_message.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/packages/waypoint/waypoint_mover.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/text.h"

namespace game::testing {
namespace {

using platform::vec3;

// The fight's side of the level controller, counting into the objectives' recording one.
class FightSide : public LevelLink {
 public:
  explicit FightSide(RecordingLevel& level) : level_(level) {}
  void EnemyKilled() override {}
  void CivilianKilled() override {}
  void OnLevelCheck(bool isFPSDeath) override { level_.OnLevelCheck(isFPSDeath); }
  int killed() const override { return 0; }
  int levelKills() const override { return 0; }
  bool isFreeModeChapter() const override { return false; }
  int chapterIndex() const override { return 1; }
  int& Objectives() override { return level_.objectives; }
  int& civilainCasualityCount() override { return casualties_; }
  platform::ShooterPlayer* fPSPlayer() const override { return nullptr; }
  platform::WeaponSet* playerWeapons() const override { return nullptr; }
  platform::GameObject* PlayerMain() const override { return nullptr; }
  platform::Camera* FpsCamera() const override { return nullptr; }
  platform::Camera* WeaponCamera() const override { return nullptr; }

 private:
  RecordingLevel& level_;
  int casualties_ = 0;
};

// A helicopter vehicle named `name` at `at`, flying towards `to` at 10 m/s: the vehicle root
// (kinematic body, car controller, path, chase) and below it the body whose health counts, on a
// kinematic body of its own, with its hull, gun muzzle, flash and blast.
std::string helicopter(const std::string& name, vec3 at, vec3 to, const char* extra = "") {
  auto v = [](vec3 p) { return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]"; };
  const std::string id = name;
  return "  - {name: " + name + "From, id: " + id + "_from, position: " + v(at) + "}\n" +
         "  - {name: " + name + "To, id: " + id + "_to, position: " + v(to) + "}\n" +
         "  - name: " + name + "\n    id: " + id + "\n    position: " + v(at) + "\n" + extra +
         "    components:\n"
         "      - {type: Rigidbody, isKinematic: true}\n"
         "      - {type: CarController, readInput: false}\n"
         "      - {type: WaypointMover, waypoints: ['@" + id + "_from', '@" + id + "_to'], speed: 10, mode: Once}\n"
         "      - {type: CheckDistance, m_VehicalType: Helecopter, isHelicopter: true, Player: '@player', Dis: 25,\n"
         "         HelicopterGun: '@" + id + "_gun', Helecopter: '@" + id + "_body'}\n"
         "    children:\n"
         "      - name: " + name + "Body\n        id: " + id + "_body\n"
         "        components:\n"
         "          - {type: Rigidbody, isKinematic: true, mass: 2500}\n"
         "          - {type: DamageRelay, onDamage: [{target: '@" + id + "_body:HelicopterHealthScript', method: ApplyDamadge}]}\n"
         "          - {type: HelicopterHealthScript, helicopterHealth: 100, Explosion: '@" + id + "_blast', flush: '@" + id + "_flash'}\n"
         "        children:\n"
         "          - {name: " + name + "Hull, position: [0, 1.5, 0], components: [{type: BoxCollider, size: [2, 2, 4]}]}\n"
         "          - {name: " + name + "Gun, id: " + id + "_gun, position: [0, 0.75, 2.6]}\n"
         "          - {name: " + name + "Flash, id: " + id + "_flash, active: false}\n"
         "          - {name: " + name + "Blast, id: " + id + "_blast, active: false}\n";
}

const char* kGround = R"(
objects:
  - {name: Ground, position: [0, -0.5, 0], components: [{type: BoxCollider, size: [400, 1, 400]}]}
  - {name: Player, id: player, tag: Player, position: [0, 1, 0], components: [{type: BoxCollider}, {type: ShooterPlayer}]}
  - {name: PlayerBike, tag: Bike, active: false}
)";

class HelicopterTest : public ObjectivesTest {
 protected:
  void SetUp() override {
    ObjectivesTest::SetUp();
    game::npc::registerModule();
    LevelLink::setCurrent(&fight);
    GameManager::Instance().isgamestart = true;
  }
  void TearDown() override {
    LevelLink::clear(&fight);
    ObjectivesTest::TearDown();
  }
  // A shot of the player's gun on the helicopter's hull.
  void shoot(const std::string& name, float amount) {
    platform::DamageMessage::send(*object(name + "Hull"), amount, object("Player"), false, vec3(0));
  }
  float hitPoints() { return component<platform::ShooterPlayer>("Player")->hitPoints; }

  FightSide fight{level};
};

TEST_F(HelicopterTest, CaughtUpWithItHoversAndFiresUntilShotDownThenCountsThreeSecondsLater) {
  platform::Random::seed(5);
  level.objectives = 1;
  GameManager::Instance().CarObjectives = 1;
  build(std::string(kGround) + helicopter("Chopper", {0, 12, 80}, {0, 12, -80}));
  element(ObjectiveLink::Element::CurrentBike, "PlayerBike");
  seconds(4);
  EXPECT_FALSE(component<CheckDistance>("Chopper")->isout) << "40 m off it flies on";
  EXPECT_EQ(hitPoints(), 100) << "and does not fire before it engages";
  seconds(3.5);
  CheckDistance* chase = component<CheckDistance>("Chopper");
  ASSERT_TRUE(chase->isout);
  EXPECT_TRUE(chase->helicopterChase);
  EXPECT_FALSE(component<platform::WaypointMover>("Chopper")->isMoving()) << "it holds its hover";
  const vec3 hover = object("Chopper")->transform().position();
  seconds(20);
  EXPECT_LT(glm::distance(object("Chopper")->transform().position(), hover), 0.01f);
  const vec3 toPlayer = glm::normalize(object("Player")->transform().position() - object("ChopperBody")->transform().position());
  EXPECT_GT(glm::dot(object("ChopperBody")->transform().forward(), toPlayer), 0.99f) << "it faces the player";
  EXPECT_LT(hitPoints(), 100) << "its gun hits the player in the open";

  shoot("Chopper", 60);
  frames(2);
  EXPECT_FALSE(component<HelicopterHealthScript>("ChopperBody")->helicopterDestroy);
  shoot("Chopper", 60);
  frames(1);
  platform::Ref<platform::GameObject> vehicle(object("Chopper"));
  platform::Ref<platform::GameObject> wreck(object("ChopperBody"));
  EXPECT_TRUE(component<HelicopterHealthScript>("ChopperBody")->helicopterDestroy);
  frames(1);
  EXPECT_FALSE(vehicle) << "the vehicle, and its gun with it, is gone at once";
  ASSERT_TRUE(wreck);
  EXPECT_TRUE(object("ChopperBlast")->activeSelf());
  const float hp = hitPoints();
  seconds(1);
  EXPECT_LT(object("ChopperBody")->transform().position().y, hover.y - 1) << "the wreck falls on its own body";
  EXPECT_EQ(wreck->getComponents<platform::Rigidbody>().size(), 1u);
  seconds(1.85);
  EXPECT_EQ(level.objectives, 1);
  seconds(0.2);
  EXPECT_EQ(level.objectives, 0);
  EXPECT_EQ(GameManager::Instance().CarObjectives, 0);
  EXPECT_EQ(level.count("OnLevelCheck(false)"), 1);
  shoot("Chopper", 60);  // more shots into the wreck count nothing more
  seconds(1.5);
  EXPECT_EQ(level.objectives, 0);
  EXPECT_EQ(level.count("OnLevelCheck(false)"), 1);
  EXPECT_EQ(hitPoints(), hp) << "a shot-down helicopter fires no more";
  EXPECT_FALSE(wreck) << "the wreck goes 4 s after";
}

TEST_F(HelicopterTest, ASequenceOfThreeHelicoptersIsWonOnTheFrameAfterTheThirdIsCounted) {
  level.objectives = 3;
  level.instructions = {"Bring down the helicopter", "Another one over the yard"};
  GameManager::Instance().CarObjectives = 4;  // left over from an earlier level: the first set's count replaces it
  std::string yaml = kGround;
  const char* names[] = {"Heli0", "Heli1", "Heli2"};
  for (int i = 0; i < 3; ++i) {
    yaml += "  - {name: Set" + std::to_string(i) + ", id: set" + std::to_string(i) + ", active: false, children: [{name: Wave" +
            std::to_string(i) + "}]}\n";
  }
  yaml += "  - {name: Instruction, id: instruction, active: false, children: [{name: Line, components: [{type: Text}]}]}\n"
          "  - {name: Sequence, components: [{type: LevelsScript, CarLevelInstruction: '@instruction', cars: ["
          "{car: '@set0', carobjectives: 1}, {car: '@set1', carobjectives: 1}, {car: '@set2', carobjectives: 1}]}]}\n";
  // Each set's helicopter hovers above the player, under its set.
  for (int i = 0; i < 3; ++i) yaml += helicopter(names[i], {float(10 * i), 12, 5}, {float(10 * i), 12, 4});
  build(yaml);
  for (int i = 0; i < 3; ++i) object(names[i])->transform().setParent(&object("Wave" + std::to_string(i))->transform());
  element(ObjectiveLink::Element::CurrentBike, "PlayerBike");
  frames(1);
  auto* sequence = component<LevelsScript>("Sequence");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_TRUE(object("Set" + std::to_string(i))->activeSelf());
    EXPECT_EQ(GameManager::Instance().CarObjectives, 1);
    shoot(names[i], 150);
    seconds(2.95);
    EXPECT_EQ(GameManager::Instance().CarObjectives, 1) << "counted 3 s after it is brought down";
    EXPECT_FALSE(sequence->iswin);
    // Frame by frame to the count: the sequence moves on the frame after it.
    int framesToCount = 0;
    while (GameManager::Instance().CarObjectives > 0 && framesToCount < 30) {
      frames(1);
      ++framesToCount;
    }
    ASSERT_EQ(GameManager::Instance().CarObjectives, 0);
    EXPECT_FALSE(sequence->iswin);
    frames(1);
    if (i < 2) {
      EXPECT_TRUE(object("Set" + std::to_string(i + 1))->activeSelf());
      EXPECT_TRUE(object("Instruction")->activeSelf());
      EXPECT_EQ(component<platform::ui::Text>("Line")->text(), level.instructions[i]);
    } else {
      EXPECT_TRUE(sequence->iswin);
    }
  }
  EXPECT_EQ(level.objectives, 0);
  // One check per helicopter counted, and the sequence's own at the end.
  EXPECT_EQ(level.count("OnLevelCheck(false)"), 4);
}

}  // namespace
}  // namespace game::testing

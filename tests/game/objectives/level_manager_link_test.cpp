// The objectives in a scene with a real level controller: without a link of their own they
// reach the scene's LevelManager, and its forwarders reach them.
#include "game/mission/level_manager.h"
#include "game/mission/module.h"
#include "game/objectives/bomb_diffuse.h"
#include "game/objectives/item_picked.h"
#include "game/objectives/level_manager_link.h"
#include "game/objectives/player_trigger.h"
#include "game/objectives/prisoner_catch_script.h"
#include "game/objectives/vehicle_parking_handler.h"
#include "game/frontend/module.h"
#include "game/services/module.h"
#include "objectives_fixture.h"
#include "platform/audio/module.h"
#include "platform/store/module.h"
#include "platform/ui/image.h"

namespace game::testing {
namespace {

// Uses the scene builder and clock of the base fixture but not its recording controller, so the
// objectives and a real LevelManager have to find each other.
class LevelManagerLinkTest : public ObjectivesTest {
 protected:
  // The scene text names component types from these modules, so they are registered before any
  // build.
  void SetUp() override {
    ObjectivesTest::SetUp();
    platform::store::registerModule();
    platform::audio::registerModule();
    game::services::registerModule();
    game::frontend::registerModule();
    game::mission::registerModule();
    // The base SetUp installed the recording level; taking it out again leaves the scene's
    // LevelManager as the link once one exists.
    ObjectiveLink::install(nullptr);
  }
};

TEST_F(LevelManagerLinkTest, ObjectivesReportToTheScenesControllerAndItsForwardersReachThem) {
  EXPECT_EQ(ObjectiveLink::current(), nullptr) << "no controller, no link";
  build(R"(
objects:
  - {name: Gauge, id: gauge, components: [{type: Image, imageType: Filled, fillAmount: 0}]}
  - {name: AttackButton, id: attack}
  - {name: Dialogue, id: dialogue, active: false}
  - {name: Controller, components: [{type: LevelManager, parkingFiller: "@gauge", attackbtn: "@attack", returnobjectivedialogue: "@dialogue"}]}
  - {name: Bag, components: [{type: ItemPicked}]}
  - {name: Bomb, components: [{type: BombDiffuse}]}
  - {name: Prisoner, components: [{type: PrisonerCatchScript}]}
  - {name: Zone, components: [{type: PlayerTrigger}]}
  - {name: Bay, components: [{type: BoxCollider, isTrigger: true, size: [4, 2, 4]}, {type: VehicleParking_Handler, isFinal: true}]}
  - {name: Car, tag: Player, position: [30, 0, 0], components: [{type: BoxCollider}, {type: Rigidbody, isKinematic: true}]}
)");
  frames(2);
  LevelManager* lm = LevelManager::Instance();
  ASSERT_NE(lm, nullptr);
  ASSERT_NE(ObjectiveLink::current(), nullptr);
  EXPECT_EQ(ObjectiveLink::current()->element(ObjectiveLink::Element::parkingFiller), object("Gauge"));

  lm->Objectives = 3;
  // The car starts at x 30, outside the bay's trigger, and is moved into its middle. The physics
  // steps then let the overlap register, and the count goes from 3 to 2.
  object("Car")->transform().setPosition({0, 0, 0});
  steps(3);
  EXPECT_EQ(lm->Objectives, 2) << "the parked bay lowers the controller's count";
  EXPECT_EQ(GameManager::Instance().GameStatus, "Parked");

  lm->ItemButtonOkClicked();
  EXPECT_EQ(ItemPicked::instance->r1, 1);
  lm->DiffuseBomb();
  // The dialog is scheduled, not shown at once, so the test looks for the pending call.
  EXPECT_TRUE(BombDiffuse::instance->isInvoking("ShowLevelCompleteDialog"));
  // Made active first, so that finding it hidden afterwards proves that the catch did it.
  object("AttackButton")->setActive(true);
  lm->CatchPrisoner();
  EXPECT_FALSE(object("AttackButton")->activeSelf()) << "the catch took the button";

  // The zone in use is set by hand, which saves walking a player into it.
  PlayerTrigger::currentTrigger = component<PlayerTrigger>("Zone");
  lm->MakeMeACar();
  EXPECT_FALSE(object("Zone")->activeSelf()) << "the zone in use hides while the player drives";
}

}  // namespace
}  // namespace game::testing

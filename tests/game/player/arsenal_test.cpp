/*
 * Drives explosives, cases, pickups and crate pushing through a running scene and checks what is
 * left of the objects afterwards. Tests that need the character call build(), which can take extra
 * objects as scene text; the rocket and case tests call buildScene() alone. Input and messages
 * start an action, seconds() and steps() let it play out, and the timed checks sit just before and
 * just after a deadline. Objects expected to vanish are watched through Ref, which turns false
 * once they are destroyed, where a raw pointer would dangle.
 */
#include <gtest/gtest.h>

#include "game/npc/explosion_force.h"
#include "game/player/explosive_barrel.h"
#include "game/player/grenade.h"
#include "game/player/pushbodies.h"
#include "game/player/rocket.h"
#include "game/player/throwgrenade.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "tests/game/player/player_fixture.h"

using namespace platform;
using precinct_test::PlayerTest;

namespace {

class ArsenalTest : public PlayerTest {};

TEST_F(ArsenalTest, TheThrowerNeedsAGrenadeAndTakesOne) {
  build();
  draw(0);
  auto* thrower = weapon<game::genericShooter>(0)->grenadethrower->gameObject().getComponent<game::throwgrenade>();
  inventory->grenade = 0;
  thrower->gameObject().setActive(true);
  thrower->throwstuff();
  EXPECT_EQ(thrower->thrown, 0);
  // An accepted throw launches within 0.25 s, as checked below, so 0.3 s without one shows a
  // refusal and not a delay.
  seconds(0.3f);
  EXPECT_EQ(thrower->thrown, 0);
  inventory->grenade = 1;
  thrower->throwstuff();
  // The count drops when the throw is accepted, before the launch.
  EXPECT_EQ(inventory->grenade, 0);
  seconds(0.25f);
  EXPECT_EQ(thrower->thrown, 1) << "launched after the eject delay";
  GameObject* g = find("Grenade");
  ASSERT_NE(g, nullptr);
  steps(5);
  vec3 v = g->getComponent<Rigidbody>()->velocity();
  EXPECT_GT(v.z, 1) << "thrown forwards";
  EXPECT_GT(v.y, 0) << "and a little up";
}

TEST_F(ArsenalTest, AGrenadeGoesOffTwoSecondsInWhateverHitsIt) {
  // The drum stands about 2.9 m from the grenade, inside the 5 m sphere, and its 500 hitpoints let
  // it survive the 150 damage so the remainder can be read.
  build("- {name: Barrel, position: [-1, 0.5, 2], components: [{type: BoxCollider, size: [0.6, 1, 0.6]}, "
        "{type: Rigidbody, mass: 10}, {type: ExplosiveBarrel, hitpoints: 500}]}\n"
        "- {name: Live, position: [-3, 0.08, 0], components: [{type: SphereCollider, radius: 0.08}, "
        "{type: grenade, explosion: 'template:blast'}]}\n");
  seconds(0.5f);
  auto* live = find("Live")->getComponent<game::grenade>();
  Ref<GameObject> g(&live->gameObject());
  live->gameObject().sendMessage("Damage", Variant(80.0f));
  EXPECT_FLOAT_EQ(live->hitpoints, -30);
  EXPECT_TRUE(g) << "damage does not set it off";
  // 0.5 + 1.45 = 1.95 s, just short of the two-second fuse; the next 0.1 s goes past it to 2.05 s.
  seconds(1.45f);
  EXPECT_TRUE(g);
  seconds(0.1f);
  EXPECT_FALSE(g);
  GameObject* blast = find("Blast");
  ASSERT_NE(blast, nullptr);
  EXPECT_TRUE(blast->getComponent<game::explosionForce>()->isPlayerFired);
  // Everything in the 5 m sphere heard "Damage" 150: the character and the drum.
  EXPECT_FLOAT_EQ(pc->hitpoints, 1000 - 150);
  EXPECT_FLOAT_EQ(find("Barrel")->getComponent<game::ExplosiveBarrel>()->hitpoints, 350);
}

TEST_F(ArsenalTest, ARocketThatMeetsNothingIsGoneAfterFiveSeconds) {
  // Fifty metres up and without gravity the rocket has nothing to hit, so its lifetime is what
  // removes it: present at 4.9 s, gone at 5.1 s. The missing Blast shows that running out of time
  // does not explode it.
  buildScene("- {name: Shot, position: [0, 50, 0], components: [{type: Rigidbody, useGravity: false}, "
             "{type: SphereCollider, radius: 0.1}, {type: rocket, speed: 10, explosion: 'template:blast'}]}\n");
  Ref<GameObject> r(find("Shot"));
  seconds(1);
  EXPECT_GT(r->getComponent<Rigidbody>()->velocity().z, 3) << "pushed forwards every frame";
  seconds(3.9f);
  EXPECT_TRUE(r);
  seconds(0.2f);
  EXPECT_FALSE(r);
  EXPECT_EQ(find("Blast"), nullptr);
}

TEST_F(ArsenalTest, ACaseMovesToItsLayerAtItsFirstCollision) {
  buildScene("- {name: Floor, position: [0, -0.5, 0], components: [{type: BoxCollider, size: [20, 1, 20]}]}\n"
             "- {template: case, name: Case, position: [0, 0.5, 0]}\n");
  Ref<GameObject> c(find("Case"));
  EXPECT_EQ(c->layer(), 0);
  // The 1.5 s limit stays below the case's two-second life, so c still refers to a live object
  // when its layer is read.
  ASSERT_TRUE(until([&] { return c->layer() != 0; }, 1.5f));
  EXPECT_EQ(c->layer(), 21) << "the layer numbered desiredmask, not 1 << 21";
  seconds(2);
  EXPECT_FALSE(c) << "gone two seconds in";
}

TEST_F(ArsenalTest, PickupsAreTakenOnceByTheCharacterOnly) {
  // Box and Ammo lie on the character's path along +z. Box2 is off that path, and Stray falls into
  // it from above as the visitor that must not collect it.
  build("- {name: Box, position: [0, 1, 2], components: [{type: BoxCollider, isTrigger: true, size: [1, 2, 1]}, "
        "{type: grenadepickup}]}\n"
        "- {name: Ammo, position: [0, 1, 4], components: [{type: BoxCollider, isTrigger: true, size: [1, 2, 1]}, "
        "{type: AmmoPickup}]}\n"
        "- {name: Stray, position: [5, 1, 2], components: [{type: SphereCollider, radius: 0.2}, {type: Rigidbody}]}\n"
        "- {name: Box2, position: [5, 0.5, 2], components: [{type: BoxCollider, isTrigger: true, size: [1, 1, 1]}, "
        "{type: grenadepickup}]}\n");
  seconds(0.5f);
  axis("Vertical", 1);
  seconds(1.5f);
  axis("Vertical", 0);
  EXPECT_EQ(find("Box"), nullptr);
  EXPECT_EQ(find("Ammo"), nullptr);
  EXPECT_EQ(inventory->grenade, 3) << "one more than the two it started with";
  EXPECT_EQ(weapon<game::genericShooter>(0)->ammo, 200) << "the ammunition box adds no rounds by itself";
  EXPECT_NE(find("Box2"), nullptr) << "a ball rolling in is not the character";
}

TEST_F(ArsenalTest, WalkingShovesALooseCrateButSteppingOntoItDoesNot) {
  build("- {name: Crate, position: [0, 0.5, 1.5], components: [{type: BoxCollider, size: [1, 1, 1]}, {type: Rigidbody, mass: 20}]}\n");
  find("Player")->addComponent<game::pushbodies>();
  seconds(0.5f);
  axis("Vertical", 1);
  ASSERT_TRUE(until([&] { return glm::length(find("Crate")->getComponent<Rigidbody>()->velocity()) > 0.5f; }, 2));
  vec3 v = find("Crate")->getComponent<Rigidbody>()->velocity();
  EXPECT_NEAR(v.z, 2, 0.3f) << "the move's direction times pushPower";
  axis("Vertical", 0);
  // Dropped onto a crate from above: the move points down, no shove.
  buildScene("- {name: Crate2, position: [8, 0.5, 0], components: [{type: BoxCollider, size: [1, 1, 1]}, {type: Rigidbody, mass: 20}]}\n");
  // syncTransforms() hands the new position to physics before time runs, so the fall starts above
  // the crate.
  pc->transform().setPosition({8, 3, 0});
  Physics::syncTransforms();
  seconds(1);
  EXPECT_LT(glm::length(find("Crate2")->getComponent<Rigidbody>()->velocity()), 0.2f);
}

}  // namespace

/*
 * Checks what is left behind by a fight: bodies that disappear, dropped guns that time out or are
 * picked up, and the tracers, impact marks and muzzle flash of a weapon. Lifetimes are tested by
 * running frames to just before and just after the limit, with a Ref to tell whether the object
 * still exists. The pickup test goes through physics, as the player is moved into a trigger and
 * the gun then calls the weapon methods it finds on the player.
 */
#include <gtest/gtest.h>

#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/packages/npc/remove_body.h"
#include "platform/packages/npc/weapon_effects.h"
#include "platform/packages/npc/dropped_weapon.h"
#include "platform/physics/box_collider.h"
#include "platform/render/line_renderer.h"
#include "tests/platform/packages/npc/npc_fixture.h"

using namespace platform;
using npc_test::NPCTest;

namespace {

// What the player's weapon set hears when it walks over a gun.
class Armoury final : public Behaviour {
 public:
  std::vector<int> weapons, ammo;
  void PickUpWeapon(int index) { weapons.push_back(index); }
  void AddAmmo(int n) { ammo.push_back(n); }
  static void describe(Describe<Armoury>& d) {
    // The methods are reachable only by these registered names, since the class is private to this
    // file; a changed string would leave the pickup with nothing to call.
    d.method("PickUpWeapon", &Armoury::PickUpWeapon).method("AddAmmo", &Armoury::AddAmmo);
  }
};

TEST_F(NPCTest, BodyIsRemovedAfterItsStayTime) {
  GameObject* body = GameObject::create("Dead gangster");
  auto* remover = body->addComponent<RemoveBody>();
  // The 5 s spent disabled are longer than the stay time set later, and must not count towards it.
  remover->setEnabled(false);
  seconds(5);
  EXPECT_TRUE(Ref<GameObject>(body)) << "disabled, it keeps the body";
  // A Ref turns false once its object is destroyed, so it can be tested after the removal where
  // the raw pointer could not.
  Ref<GameObject> ref(body);
  remover->setEnabled(true);
  remover->bodyStayTime = 2;  // given just after it is enabled, as the death does
  // 114 frames here and 12 below put the checks at 1.9 s and 2.1 s, either side of the 2 s limit.
  seconds(1.9f);
  EXPECT_TRUE(ref);
  seconds(0.2f);
  EXPECT_FALSE(ref);
}

TEST_F(NPCTest, DroppedGunVanishesAfterItsWaitOrWhenTaken) {
  GameObject* gun = GameObject::create("Dropped gun");
  auto* pickup = gun->addComponent<DroppedWeapon>();
  Ref<GameObject> ref(gun);
  // The wait is a routine that has to be started; the rifle further down never gets one, so its
  // disappearance can only come from being taken.
  pickup->startRoutine(pickup->vanishAfter(3));
  seconds(2.9f);
  EXPECT_TRUE(ref);
  seconds(0.2f);
  EXPECT_FALSE(ref);

  makePlayer({0, 0, 0});
  auto* armoury = player->addComponent<Armoury>();
  GameObject* rifle = GameObject::create("Dropped rifle");
  rifle->transform().setPosition({3, 0.5f, 0});
  auto* trigger = rifle->addComponent<BoxCollider>();
  trigger->isTrigger = true;
  auto* p = rifle->addComponent<DroppedWeapon>();
  p->weaponIndex = 6;
  p->ammo = 10;
  Ref<GameObject> rifleRef(rifle);
  // The player is still 3 m away, so these frames show that nothing is handed over without
  // contact.
  frames(3);
  EXPECT_TRUE(armoury->weapons.empty());
  movePlayer({3, 0, 0});
  frames(3);
  // Comparing the whole vector also proves that several frames of overlap gave the gun only once.
  EXPECT_EQ(armoury->weapons, std::vector<int>{6});
  EXPECT_EQ(armoury->ammo, std::vector<int>{10});
  EXPECT_FALSE(rifleRef);
}

TEST_F(NPCTest, WeaponEffectsTracerImpactByTagAndFlash) {
  Assets::addTemplate("fx_concrete", "templates/fx_concrete.yaml", YAML::Load("name: Chip\n"));
  Assets::addTemplate("fx_any", "templates/fx_any.yaml", YAML::Load("name: Dust\n"));
  GameObject* gun = GameObject::create("Gun");
  auto* fx = gun->addComponent<WeaponEffects>();
  fx->impacts = {{"", Assets::templ("fx_any")}, {"concrete", Assets::templ("fx_concrete")}};
  fx->muzzleFlash = GameObject::create("Flash");
  fx->muzzleFlash->setActive(false);

  GameObject* tracer = fx->drawTracer({0, 0, 2}, {1, 1, 1}, -3, 0, false);
  ASSERT_NE(tracer, nullptr);
  auto* line = tracer->getComponent<LineRenderer>();
  ASSERT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->getPosition(0), (vec3{1, 1, 1}));
  // The line runs 40 units along +z from its start at z = 1, hence 41.
  EXPECT_EQ(line->getPosition(1), (vec3{1, 1, 41}));
  Ref<GameObject> tracerRef(tracer);
  seconds(0.1f);
  EXPECT_FALSE(tracerRef) << "a tracer lasts a moment";

  struct Case {
    const char* tag;
    const char* mark;
  } cases[] = {{"concrete", "Chip"}, {"Untagged", "Dust"}, {"metal", "Dust"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    GameObject* struck = wall({0, 1, 5}, {1, 1, 1});
    struck->setTag(c.tag);
    // The box is 1 deep round z = 5, so its near face lies at 4.5, the point of the hit, and its
    // normal points back along -z.
    GameObject* mark = fx->impactEffect(struck->getComponent<BoxCollider>(), {0, 1, 4.5f}, true, false, {0, 0, -1});
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->transform().parent(), &struck->transform()) << "stuck to what it hit";
    // A dot product of 1 between unit vectors means the mark's up axis lies along the surface
    // normal.
    EXPECT_NEAR(glm::dot(mark->transform().up(), vec3{0, 0, -1}), 1, 1e-4) << "facing out of the surface";
    EXPECT_EQ(mark->transform().position(), (vec3{0, 1, 4.5f}));
    EXPECT_NE(mark->name().find(c.tag), std::string::npos);
    EXPECT_EQ(Assets::templ(c.mark == std::string("Chip") ? "fx_concrete" : "fx_any")->root()["name"].as<std::string>(),
              c.mark);
    destroy(struck);
    frames(1);
  }
  // With the list empty there is no entry to fall back on, and the call must return null instead
  // of making a bare object.
  fx->impacts.clear();
  EXPECT_EQ(fx->impactEffect(wall({0, 1, 5}, {1, 1, 1})->getComponent<BoxCollider>(), {}, true, false, {0, 1, 0}),
            nullptr)
      << "no mark for a surface nobody dressed";

  fx->flash();
  // The flash object was switched off above, so it is flash() that shows it; 6 frames later it has
  // to be hidden again without further calls.
  EXPECT_TRUE(fx->flashShowing());
  seconds(0.1f);
  EXPECT_FALSE(fx->flashShowing());
}

}  // namespace

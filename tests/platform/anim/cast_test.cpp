// The cast templates: each builds with its figure, graph or clips and ragdoll, nothing logged
// amiss; the big cat's five skins, by bike number, are five different coats.
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/anim_data.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/anim/figure.h"
#include "platform/anim/module.h"
#include "platform/anim/ragdoll.h"
#include "platform/audio/module.h"
#include "platform/core/assets.h"
#include "platform/render/module.h"
#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/module.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene_file/scene_loader.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

// Builds the shipped templates from the real content and steps them with physics and animation,
// without a window. The render and audio types are registered because the templates can name them,
// though nothing is drawn.
class CastTest : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    anim::registerModule();
    physics::registerModule();
    render::registerModule();
    audio::registerModule();
    Physics::resetSettings();
    AnimationSystem::reset();
    Assets::clear();
    Assets::load(PRECINCT_CONTENT_DIR);
    engine->addSystem(&physicsSystem, PhysicsSystem::kOrder);
    engine->addSystem(&animSystem, AnimationSystem::kOrder);
    anim::AnimLibrary::setRoot(std::string(PRECINCT_CONTENT_DIR) + "/anims");
  }
  void TearDown() override {
    // The base fixture is torn down before the physics world, clip library and assets are emptied.
    // Those are reached through static calls and would otherwise carry over into the next test.
    EngineTest::TearDown();
    PhysicsWorld::shutDown();
    anim::AnimLibrary::clear();
    Assets::clear();
  }
  // The object is named after its template, which lets a test find it again later by that name.
  // Returns the first object built, or null when the text gives none.
  GameObject* build(const std::string& tpl) {
    auto objects = scene_file::buildFromString("objects:\n  - {template: " + tpl + ", name: " + tpl + "}\n");
    return objects.empty() ? nullptr : objects[0];
  }
  PhysicsSystem physicsSystem;
  AnimationSystem animSystem;
};

TEST_F(CastTest, EveryCharacterBuildsAndTheDamageableOnesGoLimp) {
  struct Case {
    const char* tpl;
    bool damageable;  // layer 13 with ragdoll bodies
  } cases[] = {{"scream_male", false}, {"scream_female", false}, {"police_officer", false}, {"gangster", true},         {"gangster_2", true},         {"thug", true},
               {"civilian_man_1", true},  {"civilian_man_2", true},   {"civilian_man_3", true},     {"civilian_woman_1", true},
               {"civilian_woman_2", true}, {"civilian_woman_3", true}, {"zombie", true},             {"prisoner", true},
               {"bomb_squad_officer", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tpl);
    // Cleared for each template, so any line found after its two frames is about this one and
    // fails under its name.
    logs.clear();
    GameObject* go = build(c.tpl);
    ASSERT_NE(go, nullptr);
    frames(2);
    for (const std::string& line : logs.lines()) ADD_FAILURE() << line;
    auto* figure = go->getComponent<Figure>();
    // The scream templates are checked only for their tag and AudioSource; they skip the figure
    // and ragdoll checks.
    if (std::string(c.tpl).starts_with("scream")) {
      EXPECT_EQ(go->tag(), std::string(c.tpl) == "scream_male" ? "MaleScream" : "FemaleScream");
      EXPECT_NE(go->getComponent("AudioSource"), nullptr);
      continue;
    }
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(figure->rigDef(), nullptr);
    auto* ragdoll = go->getComponent<Ragdoll>();
    // Checked both ways: a ragdoll on a template marked false, such as police_officer, fails just
    // as a missing one does.
    EXPECT_EQ(ragdoll != nullptr, c.damageable);
    if (!ragdoll) continue;
    EXPECT_EQ(go->layer(), 13);
    // One body for each humanoid part. This stops the test on a mismatch, before the first body is
    // used below.
    ASSERT_EQ(ragdoll->bodies().size(), Ragdoll::humanoidParts().size());
    ragdoll->activate();
    frames(10);
    // Before activation the animation may drive the bodies; once limp, physics has to move them,
    // so the first must no longer be kinematic.
    EXPECT_FALSE(ragdoll->bodies()[0]->isKinematic());
  }
}

// A dead-body template takes the pose it is given before its first frame (the live body's,
// copied by bone name), goes limp from there and ends a still body on the ground.
TEST_F(CastTest, DeadBodyTemplatesFallFromTheGivenPose) {
  GameObject* floor = GameObject::create("Floor");
  // A box 1 m thick centred at -0.5 has its top at y = 0, the height the hips are measured from.
  floor->transform().setPosition({0, -0.5f, 0});
  floor->addComponent<BoxCollider>()->size = vec3(40, 1, 40);
  for (const char* tpl : {"dead_gangster", "dead_zombie", "dead_civilian_man_1", "dead_civilian_woman_1"}) {
    SCOPED_TRACE(tpl);
    logs.clear();
    GameObject* body = build(tpl);
    ASSERT_NE(body, nullptr);
    auto* figure = body->getComponent<Figure>();
    auto* ragdoll = body->getComponent<Ragdoll>();
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_EQ(body->layer(), 13);
    // Posed between building and the first frame. The test does not call activate itself: the
    // template has to go limp on its own during that frame, starting from this arm.
    Transform* arm = figure->bone("UpperArm_R");
    arm->setLocalEulerAngles({-90, 0, 0});  // the live body held its gun up
    quat held = arm->rotation();
    frames(1);
    for (const std::string& line : logs.lines()) ADD_FAILURE() << line;
    ASSERT_TRUE(ragdoll->isActive());
    // The absolute value is needed because q and -q are the same rotation. A dot product of 0.999
    // allows about 5 degrees, room for one frame of falling.
    EXPECT_GT(std::abs(glm::dot(held, arm->rotation())), 0.999f) << "the given pose at the switch";
    // Gives the body up to 600 frames to come to rest and stops as soon as it freezes; the check
    // after the loop tells the two endings apart.
    for (int f = 0; f < 600 && !ragdoll->isFrozen(); ++f) frames(1);
    EXPECT_TRUE(ragdoll->isFrozen());
    EXPECT_LT(figure->bone("Hips")->position().y, 0.4f);
    // Removed, with a frame stepped, before the next body is built at the same place.
    destroy(body);
    frames(1);
  }
}

TEST_F(CastTest, TheFpArmsCarryTheSixShopWeapons) {
  GameObject* arms = build("fp_arms");
  ASSERT_NE(arms, nullptr);
  for (const std::string& line : logs.lines()) ADD_FAILURE() << line;
  const char* names[] = {"Service Pistol", "Compact SMG", "Riot Shotgun", "Assault Rifle", "Light Machine Gun", "Sniper Rifle"};
  int shown = 0;
  for (const char* n : names) {
    Transform* w = nullptr;
    // Looks at direct children only and needs the exact name. Weapons that are switched off are
    // found too, as the count below relies on.
    for (Transform* c : arms->transform().children())
      if (c->gameObject().name() == n) w = c;
    ASSERT_NE(w, nullptr) << n;
    EXPECT_GT(w->childCount(), 0) << n << " has its model";
    // activeSelf is the weapon's own switch, so the sum counts the weapons left on, whatever their
    // parent's state.
    shown += w->gameObject().activeSelf() ? 1 : 0;
  }
  EXPECT_EQ(shown, 1) << "one weapon in hand";
}

TEST_F(CastTest, TheBigCatsFiveSkinsDifferByBike) {
  // Bike 1 tawny, 2 snow, 3 black panther, 4 spotted leopard, 5 golden lion: the fur's
  // brightness and warmth tell them apart.
  std::vector<Colour> fur;
  for (int bike = 1; bike <= 5; ++bike) {
    GameObject* cat = build("big_cat_" + std::to_string(bike));
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(cat->tag(), "Player");
    auto* f = cat->getComponent<Figure>();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->bone("Jaw"), nullptr) << "the mouth attachment's bone";
    // Starts from the default colour. Two cats without a fur part would both keep it, differ by 0
    // and fail the comparison below.
    Colour c{};
    for (const FigurePaint& p : f->paint)
      if (p.part == "fur") c = p.colour;
    fur.push_back(c);
  }
  for (int a = 0; a < 5; ++a)
    for (int b = a + 1; b < 5; ++b) {
      Colour x = fur[static_cast<std::size_t>(a)], y = fur[static_cast<std::size_t>(b)];
      // Sums the differences over the three channels. Coats of (0.9, 0.7, 0.4) and (0.88, 0.69,
      // 0.39) differ by 0.04 and would count as the same.
      float d = std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b);
      EXPECT_GT(d, 0.05f) << "bikes " << a + 1 << " and " << b + 1;
    }
  // Index is bike minus one, so fur[2] is bike 3 and fur[1] is bike 2.
  EXPECT_LT(fur[2].r + fur[2].g + fur[2].b, 0.5f) << "bike 3 is the black panther";
  EXPECT_GT(fur[1].b, 0.85f) << "bike 2 is the snow cat";
  // The cats from the loop are still in the scene, so the leopard is found by its template name.
  for (const FigurePaint& p : GameObject::find("big_cat_4")->getComponent<Figure>()->paint)
    if (p.part == "markings") {
      EXPECT_LT(p.colour.r, 0.3f) << "the leopard's dark spots";
    }
}

}  // namespace

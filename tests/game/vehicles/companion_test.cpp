// The companion big cat: its model by bike number, the ground probe on slopes and steps, the
// air and flying states, the clips by the stick, the buttons.
#include <gtest/gtest.h>

#include <cmath>

#include "game/vehicles/deer_controllers.h"
#include "game/vehicles/dog.h"
#include "platform/anim/animation.h"
#include "platform/anim/figure.h"
#include "platform/physics/box_collider.h"
#include "tests/game/vehicles/vehicles_fixture.h"

using namespace game;
using namespace platform;

namespace {

// The five models are siblings that start hidden, in the same order as the dogs list, whose
// entries name the Animation on each model. The collar starts outside the rig and is found by its
// tag. The head and leg boxes are triggers that start disabled.
const char* kRig = R"(  - {name: Bike, id: bike, active: false}
  - {name: Collar, id: collar, tag: mouthstuff}
  - name: DogPlayerSetup
    children:
      - name: DogPlayer
        tag: Player
        position: [0, 0.05, 0]
        components:
          - {type: CapsuleCollider, center: [0, 0.7, 0], radius: 0.4, height: 1.8, direction: Z}
          - {type: Rigidbody, mass: 60, constraints: 112}
          - type: DeerControllers
            dogs: ['@cat1:Animation', '@cat2:Animation', '@cat3:Animation', '@cat4:Animation', '@cat5:Animation']
            moveSpeed: 6
            rotateSpeed: 8
            lionRotateSpeed: 300
            head: '@head'
            leg: '@leg'
            headColliderTime: 0.2
            legColliderTime: 0.4
            bothColliderTime: 0.6
        children:
          - {template: big_cat_1, name: Cat1, id: cat1, active: false, components: [{type: Dog, barkingAnimation: roar}]}
          - {template: big_cat_2, name: Cat2, id: cat2, active: false, components: [{type: Dog, barkingAnimation: roar}]}
          - {template: big_cat_3, name: Cat3, id: cat3, active: false, components: [{type: Dog, barkingAnimation: roar}]}
          - {template: big_cat_4, name: Cat4, id: cat4, active: false, components: [{type: Dog, barkingAnimation: roar}]}
          - {template: big_cat_5, name: Cat5, id: cat5, active: false, components: [{type: Dog, barkingAnimation: roar}]}
          - {name: HeadBox, id: head, position: [0, 0.9, 1], components: [{type: BoxCollider, isTrigger: true, enabled: false}]}
          - {name: LegBox, id: leg, position: [0, 0.3, 0.6], components: [{type: BoxCollider, isTrigger: true, enabled: false}]}
)";

class CompanionTest : public precinct_test::VehiclesTest {
 protected:
  // The default ground is 1 thick and centred at y -0.5, so its surface is at height 0. Tests that
  // need other shapes pass their own ground text, which replaces this one entirely.
  void build(const std::string& ground = "  - {name: Ground, position: [0, -0.5, 0], scale: [80, 1, 80], components: [{type: BoxCollider}]}\n") {
    lm = level({0, 0, 0}, 0, "", ground + kRig);
    ASSERT_NE(lm, nullptr);
    cat = GameObject::find("DogPlayer")->getComponent<DeerControllers>();
    ASSERT_NE(cat, nullptr);
    body = cat->getComponent<Rigidbody>();
  }
  // Sets the two axes and the stored flag that says the stick is held. Both have to agree, since
  // the game reads the flag as well as the values; it is 1 as soon as either axis is off centre.
  void stick(float vertical, float horizontal = 0) {
    Input::setAxis("Vertical", vertical, InputSource::Code);
    Input::setAxis("Horizontal", horizontal, InputSource::Code);
    Store::setInt("prsssing", vertical != 0 || horizontal != 0 ? 1 : 0);
  }
  vec3 at() const { return cat->transform().position(); }
  LevelManager* lm = nullptr;
  DeerControllers* cat = nullptr;
  Rigidbody* body = nullptr;
};

TEST_F(CompanionTest, WearsTheModelOfTheChosenBikeNumberAndHandsItToTheLevel) {
  // Bike 0 (a scene opened straight from its file, nothing chosen) brings the first cat, logged.
  const struct {
    // A bike number from 1 to 5 picks the model of the same number, and 0 falls back to the first.
    int bike, model;
    vec3 fur;
  } skins[] = {{1, 1, {0.78f, 0.55f, 0.28f}}, {2, 2, {0.9f, 0.9f, 0.92f}}, {3, 3, {0.08f, 0.08f, 0.1f}},
               {4, 4, {0.8f, 0.56f, 0.22f}},  {5, 5, {0.93f, 0.76f, 0.4f}},  {0, 1, {0.78f, 0.55f, 0.28f}}};
  for (const auto& s : skins) {
    SCOPED_TRACE(s.bike);
    TearDown();
    SetUp();
    // Must come before build(), since the cat chooses its model while the scene starts.
    GameManager::Instance().CurrentBike = s.bike;
    build();
    frames(1);
    // The fallback is logged, and the five valid numbers must leave the log without that line.
    EXPECT_EQ(logs.contains("has no companion model"), s.bike == 0);
    // Goes through all five models, so a second one left showing would be noticed as well as a
    // missing one.
    for (int n = 1; n <= 5; ++n)
      EXPECT_EQ(GameObject::find("DogPlayer")->transform().find("Cat" + std::to_string(n))->gameObject().activeSelf(),
                n == s.model);
    ASSERT_TRUE(cat->CocOnAnim);
    GameObject& model = cat->CocOnAnim->gameObject();
    EXPECT_EQ(model.name(), "Cat" + std::to_string(s.model));
    // The fur colour comes from the model's template and differs between the five, which proves
    // that the right template was used and not just the right name.
    const Figure* figure = model.getComponent<Figure>();
    ASSERT_FALSE(figure->paint.empty());
    EXPECT_EQ(figure->paint[0].part, "fur");
    const Colour& fur = figure->paint[0].colour;
    EXPECT_NEAR(glm::distance(vec3(fur.r, fur.g, fur.b), s.fur), 0, 1e-5f);
    EXPECT_EQ(lm->playerAnimationComponent.get(), cat->CocOnAnim.get());
    ASSERT_TRUE(lm->currentDog);
    EXPECT_EQ(&lm->currentDog->gameObject(), &model);
    EXPECT_EQ(lm->currentDog->barkingAnimation, "roar");
    EXPECT_TRUE(cat->CocOnAnim->hasClip("roar"));
    ASSERT_TRUE(cat->mouthStuff);
    // The collar was a root object in the scene. It is now attached to the jaw bone of the chosen
    // model at zero offset, so it follows the mouth in each clip.
    EXPECT_EQ(cat->mouthStuff->transform().parent(), figure->bone("Jaw"));
    EXPECT_EQ(cat->mouthStuff->transform().localPosition(), vec3(0));
  }
}

TEST_F(CompanionTest, TheGroundProbeHoldsTheCatOnSlopesAndStepsWithinReach) {
  // A step 0.25 high at x 4..8 (the body rides 0.3 over the feet, so kerbs and steps pass under
  // it and the probe lifts the cat onto them); a ramp rising 15 degrees along +x; flat ground.
  build("  - {name: Ground, position: [0, -0.5, 0], scale: [80, 1, 80], components: [{type: BoxCollider}]}\n"
        "  - {name: Step, position: [6, 0.125, 0], scale: [4, 0.25, 4], components: [{type: BoxCollider}]}\n"
        "  - {name: Ramp, position: [15, 0, -10], rotation: [0, 0, 15], scale: [10, 0.01, 4], components: [{type: BoxCollider}]}\n");
  // Height of the ramp's upper face 1 unit past its centre at x 15. Half the thickness, measured
  // vertically, is 0.005 / cos 15, about 0.005, and the slope adds tan 15 * 1, about 0.268, so
  // roughly 0.273 in all.
  const float rampHeightAt16 = 0.005f / std::cos(glm::radians(15.0f)) + std::tan(glm::radians(15.0f)) * 1.0f;
  const struct {
    const char* name;
    vec3 from;
    bool ground;
    float y;
  } cases[] = {
      {"flat", {0, 0.2f, 0}, true, 0},
      {"onto a step", {6, 0.1f, 0}, true, 0.25f},
      {"a ramp", {16, 0.4f, -10}, true, rampHeightAt16},
      {"2.8 above the ground: the probe's reach", {0, 2.79f, 0}, true, 0},
      {"out of reach", {0, 2.9f, 0}, false, 2.9f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Placed and probed with no physics step in between, so gravity cannot alter the height before
    // the check.
    cat->transform().setPosition(c.from);
    // The probe also moves the cat: on a hit it sets the height to the surface, so 2.79 becomes 0.
    // On a miss it leaves the height alone, so 2.9 stays 2.9.
    EXPECT_EQ(cat->OnGround(), c.ground);
    EXPECT_NEAR(at().y, c.y, 2e-3f);
  }

  // Walking: up the step and down off it again, on the ground all the way.
  cat->transform().setPosition({0, 0, 0});
  cat->transform().setRotation(math::angleAxis(90, math::kUp));  // facing +x
  steps(5);
  stick(1);
  float highest = 0;
  // Stops at x 10, which is past the step's far edge at 8. The limit of 200 steps ends the loop if
  // the cat gets stuck, and the check after it then reports that.
  for (int i = 0; i < 200 && at().x < 10; ++i) {
    steps(1);
    EXPECT_TRUE(cat->states.onGround) << "at x " << at().x;
    // The step covers x 4 to 8. Half a unit is left out at each end so that the climb and the
    // descent do not count.
    if (at().x > 4.5f && at().x < 7.5f) highest = std::max(highest, at().y);
  }
  EXPECT_GT(at().x, 9) << "it walked";
  EXPECT_NEAR(highest, 0.25f, 0.02f) << "it stood on the step";
  EXPECT_NEAR(at().y, 0, 0.02f) << "and came down off it";
}

TEST_F(CompanionTest, OffTheGroundHandleGroundGoesOnAirAndLandingReturnsToNormal) {
  build();
  steps(3);
  cat->HandleGround();
  EXPECT_EQ(cat->curState, DeerState::normal) << "on the ground it stays normal";

  // Height 8 is well beyond the probe's reach of 2.8, so the next step finds no ground.
  cat->transform().setPosition({0, 8, 0});
  steps(1);
  EXPECT_FALSE(cat->states.onGround);
  cat->HandleGround();
  EXPECT_EQ(cat->curState, DeerState::onAir);
  // Flying can begin only from the normal state, so this press must leave both the state and
  // flyInput untouched.
  cat->FlyBtnPress();
  EXPECT_EQ(cat->curState, DeerState::onAir) << "no flying from the air";
  EXPECT_FALSE(cat->flyInput);
  steps(10);
  EXPECT_EQ(cat->curState, DeerState::onAir);
  EXPECT_GT(cat->airTime, 0.15f);
  EXPECT_LT(body->velocity().y, -2) << "falling, faster than gravity alone";
  // Falls until the probe meets the ground. The limit keeps a cat that never lands from hanging
  // the test.
  for (int i = 0; i < 200 && cat->curState == DeerState::onAir; ++i) steps(1);
  EXPECT_EQ(cat->curState, DeerState::normal);
  // Landing clears the time in the air and the movement left over from before, so the next fall
  // starts from zero and the cat does not slide on.
  EXPECT_EQ(cat->airTime, 0);
  EXPECT_EQ(cat->moveAmount, 0);
  EXPECT_NEAR(at().y, 0, 0.05f);
  steps(2);
  EXPECT_NEAR(glm::length(body->velocity()), 0, 0.2f) << "it lands still";
}

TEST_F(CompanionTest, FlyingHoversWhereTheLiftMeetsGravityAndTheButtonLandsIt) {
  build();
  steps(3);
  cat->FlyBtnPress();
  EXPECT_EQ(cat->curState, DeerState::flying);
  EXPECT_TRUE(cat->flyInput);
  // A long run, so that the first overshoot dies away before the height and speed are measured.
  for (int i = 0; i < 750; ++i) steps(1);
  // 500 (20 - d) / 20 = g, d measured from 0.6 above the cat.
  const float g = -Physics::gravity().y;
  // The balance solved for d, less the 0.6 from which d is measured. With g at 9.81, d is 20 * (1
  // - 0.01962), about 19.61, and the cat hovers near 19.01.
  const float hover = 20 * (1 - g / 500) - 0.6f;
  EXPECT_NEAR(at().y, hover, 0.3f);
  EXPECT_NEAR(body->velocity().y, 0, 0.3f) << "hovering, not bouncing";

  // The same button ends flying. Unlike a press in the onAir state, it works here with no ground
  // in reach.
  cat->FlyBtnPress();
  EXPECT_EQ(cat->curState, DeerState::normal) << "the button leaves flying even in the air";
  EXPECT_FALSE(cat->flyInput);
}

TEST_F(CompanionTest, ClipsFollowTheStickWithTheRunThresholdAtThreeQuarters) {
  build();
  steps(3);
  const struct {
    const char* name;
    float vertical, look;
    const char* clip;
    // The value the controller makes of the stick. Pushes forward pass unchanged, while full back
    // becomes 0.5, so the cat never plays a clip backwards. The run begins strictly above 0.75:
    // 0.75 walks and 0.76 runs.
    float processed;
  } cases[] = {
      {"three quarters walks", 0.75f, 0, "Walk", 0.75f},
      {"past three quarters runs", 0.76f, 0, "run", 0.76f},
      {"full back walks forwards at half", -1, 0, "Walk", 0.5f},
      {"released idles", 0, 0, "Idle01", 0},
      {"released but looking walks in place", 0, 1, "Walk", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stick(c.vertical);
    Input::setAxis("Mouse X", c.look, InputSource::Code);
    // Long enough for the cross-fade from the previous row's clip to end; before that, both clips
    // would count as playing.
    frames(40);
    EXPECT_FLOAT_EQ(cat->vertical, c.processed);
    Animation& anim = *cat->CocOnAnim;
    EXPECT_TRUE(anim.isPlaying(c.clip));
    for (const char* other : {"Walk", "run", "Idle01"})
      if (std::string(other) != c.clip) {
        EXPECT_FALSE(anim.isPlaying(other)) << other;
      }
    if (c.vertical != 0) {
      // The run clip speeds up with the stick: at 0.76 it plays at 0.75 * 0.76 + 0.075 = 0.645.
      // The walk clip keeps one speed however far the stick is pushed.
      EXPECT_FLOAT_EQ(anim.state("run")->speed, 0.75f * c.processed + 0.075f);
    }
    if (std::string(c.clip) == "Walk" && c.vertical != 0) {
      EXPECT_FLOAT_EQ(anim.state("Walk")->speed, 0.55f);
    }
  }
  // Back to zero, as a look value left over would keep the cat walking in place in the part below.
  Input::setAxis("Mouse X", 0, InputSource::Code);

  // A bark owns the clips while it plays.
  stick(0);
  frames(40);
  // The flag and the clip are set by hand here. While the flag is up the controller must not
  // choose clips, even with the stick fully forward.
  lm->isBarking = true;
  cat->CocOnAnim->crossFade("roar");
  stick(1);
  frames(40);
  EXPECT_TRUE(cat->CocOnAnim->isPlaying("roar"));
  EXPECT_FALSE(cat->CocOnAnim->isPlaying("run"));
}

TEST_F(CompanionTest, TheStickDrivesRelativeToTheCameraAndTheButtonsDoWhatTheySay) {
  build();
  GameObject* cam = GameObject::create("CameraRig");
  cam->transform().setRotation(math::angleAxis(90, math::kUp));  // looking along +x
  // Without turning the cat itself, a camera facing +x makes a forward stick mean +x. The cat
  // starts out facing +z, so it has to turn.
  cat->camHolder = &cam->transform();
  steps(3);
  stick(1);
  steps(50);
  EXPECT_GT(at().x, 3) << "forwards is the camera's forwards";
  EXPECT_NEAR(at().z, 0, 0.2f);
  // A dot product above 0.95 means the cat faces within about 18 degrees of +x.
  EXPECT_GT(glm::dot(cat->transform().forward(), vec3(1, 0, 0)), 0.95f) << "and it turned to face that way";

  cat->RunBtn();
  // The button switches between two fixed speeds. The rig's own value of 6 is lost at the first
  // press and does not come back with the second.
  EXPECT_EQ(cat->moveSpeed, 17);
  cat->RunBtn();
  EXPECT_EQ(cat->moveSpeed, 3);

  cat->Die();
  // Taken after Die() with the stick still pushed forward, so any drift in the steps that follow
  // would be the dead cat obeying input. Height is left out of the comparison.
  const vec3 still = at();
  steps(20);
  EXPECT_NEAR(glm::distance(vec3(at().x, 0, at().z), vec3(still.x, 0, still.z)), 0, 0.05f) << "dead: no input, no motion";
  cat->Revive();
  // Reviving sets a speed of its own, neither the rig's 6 nor the one in use before death.
  EXPECT_EQ(cat->moveSpeed, 33);
  EXPECT_FALSE(cat->isDead);

  auto* headBox = GameObject::find("HeadBox")->getComponent<BoxCollider>();
  auto* legBox = GameObject::find("LegBox")->getComponent<BoxCollider>();
  cat->ColliderEnable("Head");
  EXPECT_TRUE(headBox->enabled());
  EXPECT_FALSE(legBox->enabled());
  // Past the head's 0.2 s, so the box has switched itself off again.
  frames(18);  // 0.3 s
  EXPECT_FALSE(headBox->enabled());
  cat->ColliderEnable("Both");
  // Thirty frames are 0.5 s, longer than the leg's own 0.4 s and shorter than the 0.6 s for both.
  // Ten more pass 0.6 s and both go off.
  frames(30);
  EXPECT_TRUE(headBox->enabled() && legBox->enabled()) << "both stay for bothColliderTime";
  frames(10);
  EXPECT_FALSE(headBox->enabled() || legBox->enabled());
  // A name that matches no box changes nothing and raises no error.
  cat->ColliderEnable("Tail");
  EXPECT_FALSE(headBox->enabled() || legBox->enabled());

  // Removes the whole rig from the parent down, not only the cat, so the cached pointers must not
  // be used after this line.
  cat->GetOut();
  EXPECT_FALSE(GameObject::find("/DogPlayerSetup"));
}

}  // namespace

namespace {

// The companion's level: the controller shows the rig and places the cat at the spawn point;
// the roar button plays the active model's bark clip, which holds the clips until it ends.
TEST_F(CompanionTest, InACompanionLevelTheCatComesOnAtTheSpawnPointAndRoarsThroughTheLevel) {
  // Chosen before the level starts, because both the controller and the cat do their picking then.
  GameManager::Instance().CurrentBike = 3;
  std::string rig = kRig;
  // Replaces the 25 characters of the setup's name line, newline included, with the same line plus
  // an id and active: false. Hidden at first, the rig can only appear if the controller shows it.
  rig.replace(rig.find("  - name: DogPlayerSetup\n"), 25, "  - name: DogPlayerSetup\n    id: dogsetup\n    active: false\n");
  lm = level({3, 0, 4}, 90, "",
             "  - {name: Ground, position: [0, -0.5, 0], scale: [80, 1, 80], components: [{type: BoxCollider}]}\n" + rig,
             "[Dog]", "dogobj: '@dogsetup', barkingSound: 'template:scream_male'");
  ASSERT_NE(lm, nullptr);
  // Gives the controller its start-up frames to show the rig, place the cat and receive the chosen
  // model.
  frames(3);
  GameObject* player = GameObject::find("DogPlayer");
  ASSERT_NE(player, nullptr) << "the controller shows the companion rig";
  cat = player->getComponent<DeerControllers>();
  EXPECT_EQ(lm->PlayerMain.get(), player);
  EXPECT_EQ(lm->playerType, PlayerType::Dog);
  EXPECT_NEAR(glm::distance(at(), vec3(3, 0, 4)), 0, 0.02f);
  EXPECT_NEAR(cat->transform().eulerAngles().y, 90, 0.5f);
  EXPECT_EQ(cat->CocOnAnim->gameObject().name(), "Cat3");
  EXPECT_EQ(lm->playerAnimationComponent.get(), cat->CocOnAnim.get());

  stick(1);
  // The roar is refused while the stick is held, so the clips of a moving cat are not cut short.
  lm->DogBark();
  EXPECT_FALSE(lm->isBarking) << "no roar while the stick is held";
  stick(0);
  // Half a second for the cat to settle back to idle before the roar is asked for again.
  frames(30);
  lm->DogBark();
  EXPECT_TRUE(lm->isBarking);
  // Pushing the stick once the roar has begun does not end it; the roar runs out first.
  stick(1);
  frames(20);
  EXPECT_TRUE(cat->CocOnAnim->isPlaying("roar"));
  EXPECT_FALSE(cat->CocOnAnim->isPlaying("run")) << "the roar holds the clips";
  // The level drops the flag itself when the roar ends. The limit of 600 frames, ten seconds,
  // stops the test from waiting forever.
  for (int i = 0; i < 600 && lm->isBarking; ++i) frames(1);
  EXPECT_FALSE(lm->isBarking);
  frames(30);
  // The stick has been forward all along, so the run starts without any new input once the clips
  // are free.
  EXPECT_TRUE(cat->CocOnAnim->isPlaying("run"));
}

}  // namespace

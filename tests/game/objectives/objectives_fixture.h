/*
 * Gives the objective tests a running scene and a level controller that can be inspected. SetUp
 * registers the component modules, adds the car, input and animation systems to the engine, resets
 * the GameManager and installs the recording level as the current ObjectiveLink. A test then
 * builds a scene from text, names the objects that serve as elements, lets time pass, and reads
 * the recorded calls or the components' state. Elements are registered after the build, because
 * they are looked up in the live scene. TearDown takes the link out and resets the input and time
 * scale, which outlive a single test.
 */
#pragma once
// Objective components on small scenes built from YAML text, with real physics, the car
// package's systems, input and animation on the simulated clock, and a level controller that
// only records what is asked of it.
#include <map>
#include <string>
#include <vector>

#include "game/objectives/objective_link.h"
#include "game/objectives/module.h"
#include "game/state/game_manager.h"
#include "game/state/level_data.h"
#include "game/state/module.h"
#include "platform/anim/animation.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/module.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/input/module.h"
#include "platform/packages/car/car_system.h"
#include "platform/packages/car/module.h"
#include "platform/packages/minimap/module.h"
#include "platform/packages/npc/module.h"
#include "platform/packages/shooter/module.h"
#include "platform/packages/tactical/module.h"
#include "platform/packages/waypoint/module.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/tween/module.h"
#include "platform/ui/module.h"
#include "tests/platform/physics/physics_test_support.h"

namespace game::testing {

// The level controller as the objectives see it: elements are scene objects found by id
// ("@bikeExitButton" etc.), operations are written to `calls`.
class RecordingLevel : public ObjectiveLink {
 public:
  // These fields are what the getters below report; a test sets them directly before or after
  // building its scene.
  int objectives = 0;
  int current = 1;
  bool rfps = true;
  PlayerType type = PlayerType::RFPS;
  std::vector<std::string> instructions;
  std::vector<platform::Ref<LevelData>> levels;
  // Refs, not pointers: a case of a table clears the scene while the link still names them.
  std::map<Element, platform::Ref<platform::GameObject>> elements;
  platform::Ref<platform::Transform> spawnPoint;
  platform::Ref<platform::Transform> endCutscene;
  platform::Ref<platform::Animation> catAnimation;
  std::vector<platform::Ref<platform::GameObject>> jaw;
  platform::Ref<platform::GameObject> camHolder;
  bool dogJoystick = true;
  platform::Transform* arrowDestination = nullptr;
  std::vector<std::string> calls;

  // Returned by reference, so an objective that lowers the count changes the field a test reads.
  int& Objectives() override { return objectives; }
  int Current() const override { return current; }
  bool isRFPS() const override { return rfps; }
  PlayerType playerType() const override { return type; }
  const std::vector<std::string>& Instruction() const override { return instructions; }
  LevelData* levelAt(int index) const override {
    // An index outside the list, negative ones included, gives null, so a test need not supply any
    // levels.
    return index >= 0 && index < static_cast<int>(levels.size()) ? levels[index].get() : nullptr;
  }
  platform::GameObject* element(Element e) const override {
    auto it = elements.find(e);
    // Null both for an element that was never registered and for one whose object has since been
    // destroyed.
    return it == elements.end() ? nullptr : it->second.get();
  }
  platform::Transform* SpawnPoint() const override { return spawnPoint.get(); }
  platform::Transform* endCutsceneTransform() const override { return endCutscene.get(); }
  platform::Animation* playerAnimationComponent() const override { return catAnimation.get(); }
  void OnLevelCheck(bool fps) override { calls.push_back(fps ? "OnLevelCheck(true)" : "OnLevelCheck(false)"); }
  void Fade(float duration, float delay) override {
    // The casts drop fractions, so a fade of 1.5 with a delay of 0.5 is recorded as "Fade(1,0)".
    calls.push_back("Fade(" + std::to_string(static_cast<int>(duration)) + "," + std::to_string(static_cast<int>(delay)) + ")");
  }
  void SpawnPlayer() override { calls.push_back("SpawnPlayer"); }
  void crosshire(bool on) override { calls.push_back(on ? "crosshire(true)" : "crosshire(false)"); }
  void MakeMeAShooter() override { calls.push_back("MakeMeAShooter"); }
  void UpdateCoins() override { calls.push_back("UpdateCoins"); }
  void ButtonsManager(PlayerType t, bool value) override {
    // The player type is written as its enum number, so expected strings depend on the order of
    // the PlayerType values.
    calls.push_back("ButtonsManager(" + std::to_string(static_cast<int>(t)) + (value ? ",true)" : ",false)"));
  }
  void pointArrowAt(platform::Transform* t) override { arrowDestination = t; }
  void bikeExit() override { calls.push_back("BikeExitbtn"); }
  // Both the tag and the name must match: an object tagged Bike but named PlayerBike is no bike
  // here.
  bool isBike(const platform::GameObject& o) const override { return o.compareTag("Bike") && o.name() == "BikeRoot"; }
  bool isDog(const platform::GameObject& o) const override { return o.name() == "Cat"; }
  void getOut(platform::GameObject& o) override { calls.push_back("GetOut " + o.name()); }
  void setDogJoystick(bool on) override { dogJoystick = on; }
  platform::GameObject* dogCamHolder() const override { return camHolder.get(); }
  platform::GameObject* dogJawThing(int i) const override {
    return i >= 0 && i < static_cast<int>(jaw.size()) ? jaw[i].get() : nullptr;
  }
  std::string dogBarkingAnimation() const override { return "bark"; }

  // Counts exact matches of the whole recorded string, arguments included, so "OnLevelCheck(true)"
  // does not add to the count of "OnLevelCheck(false)". Each comparison adds 0 or 1.
  int count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
};

class ObjectivesTest : public precinct_test::PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    platform::ui::registerModule();
    platform::tween::registerModule();
    platform::input::registerModule();
    platform::anim::registerModule();
    platform::render::registerModule();
    platform::car::registerModule();
    platform::minimap::registerModule();
    platform::npc::registerModule();
    platform::shooter::registerModule();
    platform::tactical::registerModule();
    platform::waypoint::registerModule();
    game::state::registerModule();
    game::objectives::registerModule();
    // The engine is handed pointers to systems that are members of this fixture, so it must not
    // run them after the fixture is gone.
    engine->addSystem(&cars, platform::car::CarSystem::kOrder);
    engine->addSystem(&input, platform::InputSystem::kOrder);
    engine->addSystem(&animation, platform::AnimationSystem::kOrder);
    // The GameManager is shared by all tests in the process; a fresh value keeps the status,
    // counts and flags of an earlier test out of this one.
    GameManager::Instance() = GameManager{};
    ObjectiveLink::install(&level);
  }
  void TearDown() override {
    // The link points at a member of this fixture, so it is removed before that member goes away.
    ObjectiveLink::install(nullptr);
    platform::Input::reset();
    platform::Time::setTimeScale(1);
    PhysicsTest::TearDown();
  }

  void build(const std::string& yaml) { platform::scene_file::buildFromString(yaml, "fixture.yaml"); }
  // An object by name or path, hidden ones included.
  static platform::GameObject* object(std::string_view name) {
    // The first match wins and ends the search, since the callback returns false once something is
    // found. Where two objects share a name, a path picks the right one. No match gives null.
    platform::GameObject* found = nullptr;
    platform::detail::forEachObject(true, [&](platform::GameObject& o) {
      if (o.name() == name || o.path() == name) found = &o;
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  T* component(std::string_view name) {
    platform::GameObject* o = object(name);
    // Null when either the object or the component is missing, so a test cannot tell the two apart
    // from the result.
    return o ? o->getComponent<T>() : nullptr;
  }
  // The named objects become the level controller's elements.
  void element(ObjectiveLink::Element e, std::string_view name) { level.elements[e] = object(name); }
  void seconds(double s) { engine->runSeconds(s); }
  // Removes every object, for the next case of a table.
  void clearScene() {
    // Destroying the roots is enough because children go with their parents. Hidden objects are
    // included; otherwise they would still be found by name in the next case.
    for (platform::Transform* t : platform::findObjectsOfType<platform::Transform>(true))
      if (!t->parent()) platform::destroy(&t->gameObject());
    // The frame lets the removals take effect before the next scene is built.
    frames(1);
    // Cleared after the frame, so calls made during the removal are dropped too. The other fields
    // of the level keep their values, so a case has to set those it depends on.
    level.calls.clear();
  }

  RecordingLevel level;
  platform::car::CarSystem cars;
  platform::InputSystem input;
  platform::AnimationSystem animation;
};

}  // namespace game::testing

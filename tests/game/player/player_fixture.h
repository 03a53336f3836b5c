#pragma once
// The standalone on-foot character on a flat floor, built from a small scene: the root with its
// controller, aim and weapon selector, the camera with the pitch and the ray caster, the six
// firearm kinds (slots 0-5: pistol, machinegun, minigun, shotgun, akimboShooter, RPG), a grenade
// thrower and a baton. Every slot is owned; clips are short so a test plays out in a few seconds.
#include <string>

#include "game/player/generic_shooter.h"
#include "game/player/playercontroller.h"
#include "game/player/raycastfire.h"
#include "game/player/weaponselector.h"
#include "platform/anim/animation_system.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "tests/platform/physics/physics_test_support.h"

namespace precinct_test {

class PlayerTest : public PhysicsTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the character (and the floor); `extra` is appended to the scene's object list.
  void build(const std::string& extra = "");
  // Builds just `yaml` (a scene's object list) on the registered modules and test templates.
  void buildScene(const std::string& yaml);
  void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }
  void hold(const char* button, bool held) { platform::Input::setButton(button, held, platform::InputSource::Scenario); }
  void axis(const char* name, float v) { platform::Input::setAxis(name, v, platform::InputSource::Scenario); }
  void press(const char* button) {
    hold(button, true);
    frames(1);
    hold(button, false);
  }
  // Runs frames until `pred` holds, at most `limit` seconds; false when it never did.
  template <class P>
  bool until(P pred, float limit = 10) {
    for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
      if (pred()) return true;
      frames(1);
    }
    return pred();
  }
  platform::GameObject* find(const char* name) const;
  template <class T>
  T* weapon(int slot) const {
    return inventory->Weapons[static_cast<std::size_t>(slot)]->gameObject().template getComponent<T>();
  }
  // Draws `slot` (through NextWeapons from the current one) and lets its ready clip finish.
  void draw(int slot);
  platform::vec3 feet() const;

  platform::InputSystem input;
  platform::AnimationSystem animation;
  platform::AudioSystem audio;
  game::playercontroller* pc = nullptr;
  game::weaponselector* inventory = nullptr;
  game::raycastfire* caster = nullptr;
};

}  // namespace precinct_test

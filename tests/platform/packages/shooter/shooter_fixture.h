#pragma once
// A physics engine with the shooter package, the shipped content's assets and weapon table, and
// builders for a player and practice targets.
#include "platform/packages/shooter/damage_counter.h"
#include "platform/packages/shooter/player_walker.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/packages/shooter/weapon_set.h"
#include "platform/render/camera.h"
#include "tests/platform/physics/physics_test_support.h"

namespace precinct_test {

class ShooterTest : public PhysicsTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A player at `feet` facing +z, with its view camera, lean collider and weapon set; by default
  // it drops onto the floor from a little above it.
  platform::ShooterPlayer* makePlayer(platform::vec3 feet = {0, 0.3f, 0});
  platform::GameObject* target(const char* name, platform::vec3 centre, platform::vec3 size, int layer = 13);

  platform::ShooterInput& input() { return player->input; }
  // Runs `s` seconds of 60 Hz frames.
  void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }
  // Sets a one-frame flag for one frame.
  void press(bool platform::ShooterInput::*flag) {
    input().*flag = true;
    frames(1);
    input().*flag = false;
  }
  // Lands the player and lets its draw finish.
  void settle() { seconds(0.6f); }
  float feetY() const { return player->transform().position().y; }

  platform::ShooterPlayer* player = nullptr;
  platform::PlayerWalker* walker = nullptr;
  platform::WeaponSet* weapons = nullptr;
  platform::Camera* camera = nullptr;
};

}  // namespace precinct_test

#pragma once
// The companion big cat's controller. It wears the model of the chosen bike number, drives its
// rigid body from the stick relative to the follow camera, keeps the body on the ground, turns
// it with the look axis, plays walk, run and idle by the stick, and has a flying mode that hovers
// above the ground. The bark and jump buttons are the level controller's; they play the clips of
// the clip player this controller hands it.
#include <string>
#include <vector>

#include "game/vehicles/deer_states.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"

namespace platform {
class Animation;
class Rigidbody;
}  // namespace platform

namespace game {

class DeerControllers : public platform::Behaviour {
 public:
  bool isJoystick = true;  // the clips follow the stick; the bag objective turns it off and on
  float moveSpeed = 3;     // top speed factor: the run button sets 17 or 3
  float rotateSpeed = 8;   // how fast the body turns towards where it goes
  platform::Ref<platform::Transform> camHolder;  // the follow camera's node: moves are relative to it
  DeerStates states;
  float lionRotateSpeed = 300;  // look-axis turn rate
  DeerState curState = DeerState::normal;
  platform::Ref<platform::Rigidbody> rigid;
  platform::vec3 move{0};
  float vertical = 0, horizontal = 0;
  float moveAmount = 0;
  float delta = 0;
  float airTime = 0;
  bool isDead = false;
  bool runBtn = false;
  platform::Ref<platform::GameObject> mouthStuff;
  platform::Ref<platform::GameObject> head, leg;
  float headColliderTime = 0.4f, legColliderTime = 0.4f, bothColliderTime = 0.6f;
  bool fireInput = false, flyInput = false;
  std::vector<platform::Ref<platform::Animation>> dogs;  // one per companion model, by bike number
  platform::Ref<platform::Animation> CocOnAnim;
  float rotation = 0;

  // Probe lengths and strengths, as the controller was tuned.
  static constexpr float kGroundProbeLift = 0.5f, kGroundProbeLength = 3.3f;
  static constexpr float kFlightProbeLift = 0.6f, kFlightProbeLength = 20.0f, kFlightLift = 500.0f;

  void awake() override;
  void onEnable() override;
  void start() override;
  void update() override;
  void fixedUpdate() override;

  void RunBtn();
  void FlyBtnPress();
  void Jump();
  void Shoot(bool isShoot);
  void HandleGround();
  void ColliderEnable(std::string partName);
  void Die();
  void Revive();
  void GetOut();

  bool OnGround();
  void DeerMovement();
  void DeerRotation();
  void ChangeRotation();
  void HandleAirtime();
  void HandleFlying();
  void InputHandle();

  static void describe(platform::Describe<DeerControllers>& d);

 private:
  // The level controller's bark and jump buttons play the active model's clips.
  void handOverToLevel();
  // Casts down from `lift` above the rig, past the rig's own colliders and triggers.
  bool probeDown(float lift, float length, float& distance, platform::vec3& point) const;
  platform::Routine enableFor(platform::Ref<platform::GameObject> part, float seconds);
  // The stick, the keys or the pad move the cat this frame.
  bool steering() const;
};

}  // namespace game

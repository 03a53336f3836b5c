#pragma once
// A rideable motorbike on Bullet's raycast vehicle. The body is the object's Rigidbody (its
// origin, on the ground line between the wheels, is the centre of mass; keep the colliders
// above the wheels' bottoms). Each wheel is two rays a hand's width apart (`track`), so the
// vehicle stands on four close rays; the front pair steers.
//
// The physical body never leans: the controller holds it upright about its length every
// physics step, so it stands at rest, is not tipped by kerbs or shoves, and its rotation is
// always a plain heading the game can hand to the next rig. What leans is the drawn bike: the
// `leanBody` node (by default a "Lean" node the controller puts over the bike's parts) tilts
// about the ground line by the lean that speed and steering ask for, atan(v² tan(lock) / (L g)).
// A full-throttle launch from low speed lifts the front wheel for a moment (`wheelieAngle`);
// the pitch is held below `maxPitch`, so it never flips over backwards.
//
// It steps every physics step (the BikeSystem drives it), enabled or not: disabled, it ignores
// its rider and coasts to a stop; a kinematic body (parked) is left alone.
//
// Who rides: the player's controls (readInput, the same named controls as the car), only while
// `controls` (the on-screen bike controls) is shown when it is set; or whatever calls ride().
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/rigidbody.h"

class btRaycastVehicle;
class btRigidBody;
class btVehicleRaycaster;

namespace platform::bike {

// One frame's commands: throttle and brake 0..1, steer -1 (left) .. 1 (right); the rear brake
// is the hand-brake button.
struct BikeCommand {
  float throttle = 0;
  float brake = 0;
  float steer = 0;
  bool rearBrake = false;
};

class BikeController final : public Behaviour {
 public:
  // "bike_1" … "bike_5": top speed, 0–100 time, mass and wheelie from the shop table.
  std::string bike;
  float topSpeed = 150;          // km/h
  float zeroTo100 = 5;           // seconds
  float reverseSpeed = 10;       // km/h, paddling back out of a corner
  float brakeDeceleration = 8;   // m/s² at full brake
  float rearBrakeDeceleration = 4;  // m/s² from the hand brake
  float coastDeceleration = 1;   // m/s² with nothing pressed
  float disabledDeceleration = 2.5f;  // m/s² while the controller is disabled
  float maxSteerAngle = 28;      // degrees at a standstill
  float highSpeedSteerAngle = 1.5f;  // the least lock at any speed
  float cornering = 8;           // m/s² full lock asks for at `corneringSpeed` and above
  float corneringSpeed = 50;     // km/h; below it a full lock asks for proportionally less
  float steerSpeed = 3;          // steer units per second towards the pushed side (keys)
  float steerReturnSpeed = 5;    // per second back to centre
  float maxLean = 42;            // degrees
  float leanTime = 0.18f;        // s: how quickly the drawn bike follows the lean asked for
  float wheelieAngle = 10;       // degrees of nose-up on a full-throttle launch
  float wheelieStartSpeed = 20;  // km/h: a launch below this lifts the front
  float wheelieEndSpeed = 45;    // km/h: the front comes down by this speed
  float wheelieTime = 1.1f;      // s at most with the front up
  float maxPitch = 28;           // degrees nose up or down the controller allows on the ground
  float uprightRate = 12;        // 1/s: how fast a tilt of the body is taken out
  float wheelRadius = 0.32f;
  float track = 0.24f;           // m between the two rays of a wheel
  float suspensionRestLength = 0.25f;
  float suspensionStiffness = 35;  // per unit of mass
  float suspensionTravel = 0.2f;
  float grip = 2.0f;
  bool readInput = true;
  Ref<GameObject> controls;      // when set, the player's controls ride it only while this is shown
  Ref<Transform> leanBody;       // the node that leans; none: a "Lean" node over the bike's parts
  int groundMask = -1;
  std::vector<Ref<Transform>> wheels;  // optional; else the children with a VehicleWheel, else WheelFront/WheelRear

  // ---- What a speedometer, a camera, a sound or the game reads ----
  float speed() const { return speedKmh_; }   // km/h along the bike, negative backing up
  float steer() const { return steer_; }      // -1..1 as the bars are turned
  float lean() const { return lean_; }        // degrees the drawn bike leans, positive to the right
  float pitch() const { return pitch_; }      // degrees of the body's nose-up
  float throttle() const { return throttleOut_; }
  bool braking() const { return braking_; }
  bool wheelie() const { return wheelie_ > 0.05f; }
  bool frontOnGround() const { return frontOnGround_; }
  bool rearOnGround() const { return rearOnGround_; }
  bool grounded() const { return frontOnGround_ || rearOnGround_; }

  void ride(const BikeCommand& c);
  const BikeCommand& command() const { return command_; }
  bool applySpec(std::string_view id);
  // Stands the bike up on the ground below where it is, facing the way it faced, still.
  void rightNow();

  // The physics step (from the BikeSystem, before the Bullet step).
  void step(float dt);

  BikeController();
  ~BikeController() override;
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;
  void lateUpdate() override;
  void onDestroy() override;

  static void describe(Describe<BikeController>& d);

 private:
  struct Wheel {
    Ref<Transform> node;
    vec3 restLocal{0};       // the wheel's centre at rest, in the bike's frame
    vec3 restNodeLocal{0};   // the node's local position under its parent
    bool front = false;
  };
  void build(btRigidBody* chassis);
  void teardown();
  void makeLeanBody();
  void readPlayerInput();
  float driveAcceleration(float v) const;
  float lockAt(float v) const;  // radians of full lock at v (m/s)

  Ref<Rigidbody> body_;
  std::vector<Wheel> wheelInfo_;  // front first
  std::unique_ptr<btVehicleRaycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  btRigidBody* chassis_ = nullptr;
  float launchAccel_ = 5;
  float wheelBase_ = 1.4f;
  float sag_ = 0;

  BikeCommand command_;
  float steerInput_ = 0;
  float steer_ = 0;
  float lean_ = 0, leanVelocity_ = 0;
  float pitch_ = 0;
  float speedKmh_ = 0;
  float throttleOut_ = 0;
  bool braking_ = false;
  bool frontOnGround_ = false, rearOnGround_ = false;
  float wheelie_ = 0;        // 0..1 of wheelieAngle
  float wheelieFor_ = 0;     // s into this wheelie
  bool wheelieUsed_ = true;  // a launch lifts once; the throttle must be eased off for the next
  float tippedFor_ = 0;
  bool placed_ = false;  // shown again after being hidden: it starts still
};

}  // namespace platform::bike

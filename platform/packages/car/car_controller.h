#pragma once
// A drivable car on Bullet's raycast vehicle. The chassis is the object's Rigidbody (keep its
// colliders above the origin: the origin is the centre of mass, and a low one keeps the car on
// its wheels); the wheels are rays from the wheel nodes, listed in `wheels` or found as the
// children named Wheel0 … Wheel3 (wheels ahead of the origin steer).
//
// Handling is arcade: the drive force is set so the car follows its 0–100 km/h time and
// levels off at its top speed, brakes hard, reverses slowly, steers less the faster it goes,
// holds its line unless the hand brake lets the rear step out, and rights itself when it has
// lain on its side or roof for `selfRightDelay` seconds. The car steps every physics step (the
// CarSystem drives it), enabled or not: a disabled controller ignores its driver and coasts to
// a stop on its wheels; a kinematic body is left alone.
//
// Who drives: the player's controls (readInput, the input snapshot's named controls), or
// whatever calls drive() each frame (an enabled CarAIDriver on the object takes over).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/rigidbody.h"

class btRaycastVehicle;
class btRigidBody;
class btVehicleRaycaster;

namespace platform::car {

struct CarStats;

// One frame's commands: throttle and brake 0..1, steer -1 (left) .. 1 (right).
struct CarCommand {
  float throttle = 0;
  float brake = 0;
  float steer = 0;
  bool handbrake = false;
};

// A raw vehicle's commands (the `raw` mode): engine force in newtons on each rear wheel, the
// front wheels' steering angle in radians (Bullet's sense: steer() reads it as steering / full
// lock), brake impulse on every wheel.
struct RawCarCommand {
  float engineForce = 0;
  float steering = 0;
  float brake = 0;
};

class CarController final : public Behaviour {
 public:
  // "car_1" … "car_5": takes top speed, 0–100 time, mass and health from the shop table.
  std::string car;
  float topSpeed = 180;       // km/h
  float zeroTo100 = 5;        // seconds
  float reverseSpeed = 35;    // km/h
  float brakeDeceleration = 9;   // m/s² at full brake
  float coastDeceleration = 1.2f;  // m/s² with nothing pressed (engine braking, rolling)
  float disabledDeceleration = 3;  // m/s² while the controller is disabled
  float maxSteerAngle = 34;   // degrees at a standstill
  float highSpeedSteerAngle = 2.5f;  // degrees: the least lock at any speed
  float cornering = 13;       // m/s²: full lock asks for this much turn, so the lock eases with speed
  float steerSpeed = 3.5f;    // steer units per second towards the pushed side (digital input)
  float steerReturnSpeed = 6;  // per second back to centre
  float wheelRadius = 0.35f;
  float suspensionRestLength = 0.3f;
  float suspensionStiffness = 35;  // per unit of mass, so it suits any car weight
  float suspensionTravel = 0.25f;
  float suspensionCompression = 0;  // damping while the spring closes, per unit of mass; 0: near critical from the stiffness
  float suspensionRelaxation = 0;   // damping while it opens, per unit of mass; 0: near critical from the stiffness
  float maxSuspensionForce = 1e6f;  // N a wheel's spring can push with at most
  float grip = 2.2f;          // tyre friction (1 = 1 g of cornering)
  float handbrakeGrip = 0.75f;  // rear tyres with the hand brake on
  float maxDriftAngle = 40;  // degrees between the nose and the way the car goes, at most
  float driftAssist = 1.2f;   // yaw help while drifting, rad/s² per unit of steer
  float antiRoll = 12;        // anti-roll bar, per unit of mass
  float stability = 0.6f;     // 0..1: how firmly an unwanted spin is caught without the hand brake
  float selfRightDelay = 2;   // seconds on the side or roof before the car rights itself
  float maxHealth = 200;
  float health = 200;
  float pushPerDamage = 0.04f;  // m/s upwards per point of blast damage (capped at 6 m/s)
  bool readInput = true;      // the player's controls drive it
  // When set, the player's controls drive it only while this object (the on-screen car controls)
  // is shown, so a parked car does not drive off under the keys of the player on foot.
  Ref<GameObject> controls;
  int groundMask = -1;        // layers the wheels stand on
  std::vector<Ref<Transform>> wheels;  // optional; else the children Wheel0 … Wheel3
  // No handling at all: the car is the bare raycast vehicle on its tuning, driven by driveRaw()
  // (engine force on the rear wheels, steering angle on the front ones, as given). No drive
  // curve, lock easing, hold, anti-roll, stability, drift or self-righting; `grip` is every
  // wheel's friction. For tools and benchmarks that must drive the vehicle with given numbers.
  bool raw = false;

  // ---- What a speedometer, a sound or a driver reads ----
  float speed() const { return speedKmh_; }          // km/h, signed: negative in reverse
  float revs() const { return revs_; }               // rpm
  float revsNormalized() const { return revsNorm_; }  // 0 idle .. 1 red line
  int gear() const { return gear_; }                 // -1 reverse, 0 neutral, 1..5
  float steer() const { return steer_; }             // -1..1 as the wheels are turned
  float throttle() const { return throttleOut_; }    // 0..1 of the engine's pull
  bool braking() const { return braking_; }
  bool handbrake() const { return handbrakeOut_; }
  bool grounded() const { return wheelsOnGround_ > 0; }
  int wheelsOnGround() const { return wheelsOnGround_; }
  bool wrecked() const { return health <= 0; }
  float yawRate() const;  // rad/s about the car's up

  // This frame's commands from a driver other than the player's controls.
  void drive(const CarCommand& c);
  const CarCommand& command() const { return command_; }
  // The `raw` mode's commands, held until the next call (ignored unless `raw` is on).
  void driveRaw(const RawCarCommand& c) { rawCommand_ = c; }
  // Applies a shop car's numbers (the `car` field does it on awake); false for an unknown id.
  bool applySpec(std::string_view id);
  // Blast damage: lowers health (not below 0) and throws the car up a little.
  void Damage(float amount);
  // Puts the car back on its wheels where it is, facing the way it faced.
  void rightNow();

  // The physics step (from the CarSystem, before the Bullet step).
  void step(float dt);

  CarController();
  ~CarController() override;
  void awake() override;
  void update() override;
  void lateUpdate() override;
  void onDestroy() override;

  static void describe(Describe<CarController>& d);

  // Set by the AI driver while it drives this car.
  void setDriverAttached(bool on) { driverAttached_ = on; }

 private:
  struct Wheel {
    Ref<Transform> node;
    vec3 restLocal{0};  // the node's local position at rest
    quat baseRotation{1, 0, 0, 0};
    bool front = false;
  };
  btRigidBody* findChassis() const;
  void build(btRigidBody* chassis);
  void teardown();
  void readPlayerInput();
  void computeRevs(float v, float throttleCmd, float dt);
  float driveAcceleration(float v) const;  // m/s² the engine gives at v (m/s), full throttle
  void stepRaw(float dt);

  Ref<Rigidbody> body_;
  std::vector<Wheel> wheelInfo_;
  std::unique_ptr<btVehicleRaycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  btRigidBody* chassis_ = nullptr;
  float launchAccel_ = 5;  // a0 of the drive curve
  float wheelBase_ = 2.4f;

  CarCommand command_;
  RawCarCommand rawCommand_;
  CarCommand playerCommand_;
  bool driverAttached_ = false;
  float steerInput_ = 0;  // eased player steering
  float steer_ = 0;
  float speedKmh_ = 0;
  float revs_ = 800, revsNorm_ = 0;
  int gear_ = 0;
  float throttleOut_ = 0;
  bool braking_ = false;
  bool handbrakeOut_ = false;
  int wheelsOnGround_ = 0;
  float upsideDownFor_ = 0;
  float rearGrip_ = 0;
};

}  // namespace platform::car

/*
 * Turns a driver's commands into forces on a Bullet raycast vehicle and keeps the readings that
 * gauges, sounds and the car's look take from it. Commands come in through drive(), from the
 * player in update() or from another driver, and wait in command_ until step() uses them. awake()
 * gathers the wheels first, and step() builds the vehicle from them once the body has a chassis.
 * wheelInfo_ and the vehicle's wheels share one index, so both must keep the same order.
 * lateUpdate() shows the result, through the look or by posing the wheel nodes.
 */
#include "platform/packages/car/car_controller.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/packages/car/car_stats.h"
#include "platform/packages/car/car_system.h"
#include "platform/packages/driving/drive_input.h"
#include "platform/packages/roads/traffic.h"
#include "platform/packages/vehicle_look/vehicle_look.h"
#include "platform/packages/vehicle_look/vehicle_wheel.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/vehicle_ground_raycaster.h"

namespace platform::car {
namespace {

// km/h per m/s: the fields hold km/h, while the physics below works in m/s, so 180 becomes 50.
constexpr float kKmh = 3.6f;
constexpr int kGears = 5;
constexpr float kIdleRpm = 800, kRedLineRpm = 7000;

// Returns the target itself once within maxDelta, so a value eased step by step settles without
// swinging past it.
float towards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

}  // namespace

CarController::CarController() = default;
CarController::~CarController() { teardown(); }

void CarController::describe(Describe<CarController>& d) {
  d.field("car", &CarController::car)
      .field("topSpeed", &CarController::topSpeed)
      .field("zeroTo100", &CarController::zeroTo100)
      .field("reverseSpeed", &CarController::reverseSpeed)
      .field("brakeDeceleration", &CarController::brakeDeceleration)
      .field("coastDeceleration", &CarController::coastDeceleration)
      .field("disabledDeceleration", &CarController::disabledDeceleration)
      .field("maxSteerAngle", &CarController::maxSteerAngle)
      .field("highSpeedSteerAngle", &CarController::highSpeedSteerAngle)
      .field("steerSpeed", &CarController::steerSpeed)
      .field("steerReturnSpeed", &CarController::steerReturnSpeed)
      .field("wheelRadius", &CarController::wheelRadius)
      .field("suspensionRestLength", &CarController::suspensionRestLength)
      .field("suspensionStiffness", &CarController::suspensionStiffness)
      .field("suspensionTravel", &CarController::suspensionTravel)
      .field("suspensionCompression", &CarController::suspensionCompression)
      .field("suspensionRelaxation", &CarController::suspensionRelaxation)
      .field("maxSuspensionForce", &CarController::maxSuspensionForce)
      .field("raw", &CarController::raw)
      .field("grip", &CarController::grip)
      .field("handbrakeGrip", &CarController::handbrakeGrip)
      .field("maxDriftAngle", &CarController::maxDriftAngle)
      .field("cornering", &CarController::cornering)
      .field("driftAssist", &CarController::driftAssist)
      .field("antiRoll", &CarController::antiRoll)
      .field("stability", &CarController::stability)
      .field("selfRightDelay", &CarController::selfRightDelay)
      .field("maxHealth", &CarController::maxHealth)
      .field("health", &CarController::health)
      .field("pushPerDamage", &CarController::pushPerDamage)
      .field("readInput", &CarController::readInput)
      .field("controls", &CarController::controls)
      .field("groundMask", &CarController::groundMask)
      .field("wheels", &CarController::wheels)
      .method("Damage", &CarController::Damage)
      .method("RightNow", &CarController::rightNow);
}

// Refills health as well as setting its maximum; an unknown id changes nothing. awake() fetches
// body_ before calling this, or the mass would be skipped, and works out launchAccel_ after it, so
// the drive curve uses the shop car's numbers.
bool CarController::applySpec(std::string_view id) {
  const CarStats* s = findCarSpec(id);
  if (!s) return false;
  car = s->id;
  topSpeed = s->topSpeedKmh;
  zeroTo100 = s->zeroTo100;
  maxHealth = health = s->maxHealth;
  if (body_) body_->mass = s->mass;
  return true;
}

void CarController::awake() {
  body_ = getComponent<Rigidbody>();
  if (!body_) log::errorf("{}: CarController needs a Rigidbody on the same object; the car will not drive", gameObject().path());
  if (!car.empty() && !applySpec(car)) {
    log::errorf("{}: CarController.car: no car named \"{}\" (car_1 … car_5); using its own numbers", gameObject().path(), car);
  }
  // The curve's pull falls to nothing at top speed, so a car topping out at 100 km/h could never
  // meet a 0–100 time, however hard it launched.
  if (topSpeed < 110) {
    log::errorf("{}: CarController.topSpeed {} km/h is below 110; using 110", gameObject().path(), topSpeed);
    topSpeed = 110;
  }
  // Written as a negated test so that NaN is replaced too.
  if (!(zeroTo100 > 0.5f)) {
    log::errorf("{}: CarController.zeroTo100 must be above 0.5 s; using 5", gameObject().path());
    zeroTo100 = 5;
  }
  // The drive curve a(v) = a0 (1 − (v/vmax)³) reaches 100 km/h in zeroTo100.
  launchAccel_ = driving::launchAcceleration(topSpeed / kKmh, 100 / kKmh, zeroTo100);

  Transform& self = transform();
  std::vector<Ref<Transform>> nodes = wheels;
  // Only direct children are searched, and the names are tried only if neither the list nor this
  // search gave a node.
  if (nodes.empty())  // a dressed car: its wheel parts are its wheels
    for (int i = 0; i < self.childCount(); ++i)
      if (Transform* t = self.child(i); t->gameObject().getComponent<VehicleWheel>()) nodes.emplace_back(t);
  if (nodes.empty())
    for (const char* name : {"Wheel0", "Wheel1", "Wheel2", "Wheel3"})
      if (Transform* t = self.find(name)) nodes.emplace_back(t);
  // Undoing only the rotation gives offsets along the car's own axes but in world-sized metres,
  // whatever the object's scale.
  quat inv = glm::inverse(self.rotation());
  float frontZ = -1e9f, rearZ = 1e9f;
  for (auto& r : nodes) {
    Transform* t = r.get();
    if (!t) continue;
    Wheel w;
    w.node = t;
    w.restLocal = inv * (t->position() - self.position());
    w.baseRotation = inv * t->rotation();
    w.front = w.restLocal.z > 0;
    if (w.front) frontZ = std::max(frontZ, w.restLocal.z);
    else rearZ = std::min(rearZ, w.restLocal.z);
    wheelInfo_.push_back(w);
  }
  if (wheelInfo_.size() < 3)
    log::errorf("{}: CarController found {} wheels (list them in `wheels`, give children a VehicleWheel, or name them Wheel0 … Wheel3); the car will not drive",
                gameObject().path(), wheelInfo_.size());
  // Needs an axle on each side of the origin, else the default stays: wheels at z 1.3 and -1.2
  // give 2.5 m. The 1 m floor matters because the yaw control in step() divides by this.
  if (frontZ > -1e8f && rearZ < 1e8f) wheelBase_ = std::max(1.0f, frontZ - rearZ);
  // Starts at full grip; from 0 the rear tyres would slide until the easing in step() caught up.
  rearGrip_ = grip;
  CarSystem::add(this);
  roads::Traffic::add(body_.get());
}

void CarController::onDestroy() {
  CarSystem::remove(this);
  roads::Traffic::remove(body_.get());
  teardown();
}

// The vehicle goes first because it points at the raycaster. The chassis belongs to the Rigidbody,
// so its pointer is only cleared. A second call finds nothing left to free, which lets both
// onDestroy() and the destructor make it.
void CarController::teardown() {
  vehicle_.reset();
  raycaster_.reset();
  chassis_ = nullptr;
}

btRigidBody* CarController::findChassis() const { return body_ ? body_->body() : nullptr; }

// Makes the vehicle afresh for this chassis. The suspension's stiffness, damping, travel and force
// limit are read only here, so changing them on a running car has no effect until the next build;
// grip is written again each step.
void CarController::build(btRigidBody* chassis) {
  teardown();
  if (wheelInfo_.size() < 3) return;
  chassis_ = chassis;
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = suspensionStiffness;
  // Near critical damping for the stiffness: firm on landings, no bounce.
  float critical = std::sqrt(std::max(suspensionStiffness, 1.0f));
  // The default stiffness of 35 has a root of about 5.92, which gives 2.66 for compression and
  // 4.14 for relaxation.
  tuning.m_suspensionCompression = suspensionCompression > 0 ? suspensionCompression : 0.45f * critical;
  tuning.m_suspensionDamping = suspensionRelaxation > 0 ? suspensionRelaxation : 0.7f * critical;
  tuning.m_maxSuspensionTravelCm = suspensionTravel * 100;
  tuning.m_frictionSlip = grip;
  tuning.m_maxSuspensionForce = maxSuspensionForce;
  raycaster_ = std::make_unique<VehicleGroundRaycaster>(chassis, groundMask);
  vehicle_ = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster_.get());
  // Right, up and forward are x, y and z, the same columns step() reads from the chassis pose.
  vehicle_->setCoordinateSystem(0, 1, 2);
  for (const Wheel& w : wheelInfo_) {
    // The ray starts one rest length above the node, so a spring at rest length puts the wheel
    // where it was modelled: a node at y 0.1 hangs from 0.4 when the rest length is 0.3.
    btVector3 connection = bt::v(w.restLocal + vec3(0, suspensionRestLength, 0));
    btWheelInfo& info = vehicle_->addWheel(connection, btVector3(0, -1, 0), btVector3(-1, 0, 0), suspensionRestLength,
                                           wheelRadius, tuning, w.front);
    // Side forces act near the centre of mass: cornering does not lever the car over.
    info.m_rollInfluence = 0.1f;
  }
  // Bullet puts a still body to sleep, and the wheels' impulses would not wake it, so a parked car
  // would ignore its throttle.
  chassis->forceActivationState(DISABLE_DEACTIVATION);
  vehicle_->resetSuspension();
}

// The command stays in force until the next call; step() never clears it, so a driver that wants
// to let go must send an empty one.
void CarController::drive(const CarCommand& c) {
  command_.throttle = math::clamp01(c.throttle);
  command_.brake = math::clamp01(c.brake);
  command_.steer = std::clamp(c.steer, -1.0f, 1.0f);
  command_.handbrake = c.handbrake;
}

float CarController::yawRate() const {
  if (!chassis_) return 0;
  return bt::v(chassis_->getAngularVelocity()).y;
}

// Rolling backwards counts as standing still. With a 180 km/h top speed, 90 km/h is x = 0.5 and
// leaves 0.875 of the launch pull.
float CarController::driveAcceleration(float v) const {
  float x = std::max(v, 0.0f) / (topSpeed / kKmh);
  if (x >= 1) return 0;
  return launchAccel_ * (1 - x * x * x);
}

void CarController::readPlayerInput() {
  driving::DrivePedals p = driving::readDrivePedals(steerInput_, steerSpeed, steerReturnSpeed, Time::deltaTime());
  CarCommand c;
  c.throttle = p.throttle;
  c.brake = p.brake;
  c.steer = p.steer;
  c.handbrake = p.handbrake;
  drive(c);
}

void CarController::update() {
  // Leaves command_ untouched, so what another driver has sent is not overwritten.
  if (!readInput || driverAttached_) return;
  // Sends an empty command rather than just returning, since the last throttle would otherwise
  // keep acting. Clearing steerInput_ makes the steering start from the centre when the controls
  // come back.
  if (controls && !controls->activeInHierarchy()) {
    steerInput_ = 0;
    drive(CarCommand{});
    return;
  }
  readPlayerInput();
}

// Makes up gear and revs from speed alone; neither feeds back into the drive force. Forward speed
// is cut into five equal bands: 90 of 180 km/h is a share of 2.5, so third gear, half way through,
// aiming at 0.625 or 4675 rpm.
void CarController::computeRevs(float v, float throttleCmd, float dt) {
  float vmax = topSpeed / kKmh;
  float target;
  if (v < -0.5f) {
    gear_ = -1;
    target = 0.2f + 0.7f * math::clamp01(-v / (reverseSpeed / kKmh));
  } else if (std::abs(v) < 0.5f && throttleCmd < 0.05f) {
    gear_ = 0;
    target = 0;
  } else {
    float share = math::clamp01(v / vmax) * kGears;
    // At top speed the share is exactly 5, which would give a sixth gear; the cap keeps fifth, at
    // its red line.
    gear_ = std::min(kGears, 1 + static_cast<int>(share));
    float inGear = math::clamp01(share - static_cast<float>(gear_ - 1));
    target = 0.25f + 0.75f * inGear;
  }
  // Lets the engine answer the pedal at low speed: full throttle aims for at least 0.3, or 2660
  // rpm.
  target = std::max(target, throttleCmd * 0.3f);
  // At 3 per second, a sweep from idle to red line takes a third of a second.
  revsNorm_ = towards(revsNorm_, target, 3 * dt);
  revs_ = kIdleRpm + revsNorm_ * (kRedLineRpm - kIdleRpm);
}

void CarController::step(float dt) {
  Rigidbody* rb = body_.get();
  if (!rb || !rb->isActiveAndEnabled() || rb->isKinematic() || !gameObject().activeInHierarchy()) {
    // Held by the game (or hidden): nothing moves it, so nothing reads as moving.
    speedKmh_ = throttleOut_ = 0;
    braking_ = handbrakeOut_ = false;
    wheelsOnGround_ = 0;
    gear_ = 0;
    return;
  }
  btRigidBody* chassis = findChassis();
  if (!chassis) return;
  // Bullet's vehicle keeps a pointer to its chassis, so a body that was made again needs a new
  // vehicle. With fewer than three wheels build() leaves none, hence the check that follows.
  if (chassis != chassis_ || !vehicle_) build(chassis);
  if (!vehicle_) return;
  if (chassis->getActivationState() != DISABLE_DEACTIVATION) chassis->forceActivationState(DISABLE_DEACTIVATION);
  if (raw) {
    stepRaw(dt);
    return;
  }

  // A disabled or wrecked car still goes through the whole step with an empty command, because its
  // suspension has to keep holding it up.
  bool driven = isActiveAndEnabled() && !wrecked();
  CarCommand cmd = driven ? command_ : CarCommand{};
  const btTransform& pose = chassis->getWorldTransform();
  vec3 fwd = bt::v(pose.getBasis().getColumn(2));
  vec3 up = bt::v(pose.getBasis().getColumn(1));
  vec3 vel = bt::v(chassis->getLinearVelocity());
  float v = glm::dot(vel, fwd);
  // Bullet gives an immovable body an inverse mass of 0, which must not be divided by.
  float mass = chassis->getInvMass() > 0 ? 1 / chassis->getInvMass() : 1;

  // Steering: full lock at a standstill, a few degrees at top speed.
  // The lock that turns the car at `cornering` m/s² at this speed (v² tan(lock) / wheel base).
  float lock = std::atan(cornering * wheelBase_ / std::max(v * v, 1e-3f)) * math::kRad2Deg;
  // With the defaults, 5 m/s asks for 51 degrees and gets 34, 10 m/s gets about 17, and 50 m/s
  // asks for 0.7 and gets 2.5. The inner min keeps the lower bound from passing the upper one,
  // which std::clamp does not allow.
  lock = std::clamp(lock, std::min(highSpeedSteerAngle, maxSteerAngle), maxSteerAngle) * math::kDeg2Rad;
  steer_ = cmd.steer;
  for (int i = 0; i < vehicle_->getNumWheels(); ++i)
    vehicle_->setSteeringValue(wheelInfo_[static_cast<std::size_t>(i)].front ? steer_ * lock : 0, i);

  // Along the car: drive, brake, reverse, coast.
  float accel = 0;
  braking_ = false;
  bool pulling = false;
  // Slows the car in either direction, but by no more than would stop it within this step: at 0.01
  // m/s and dt 0.02 the limit is 0.5 m/s², so it does not start rolling the other way.
  auto stopBy = [&](float decel) { return -sign(v) * std::min(decel, std::abs(v) / dt); };
  if (!driven) {
    accel = stopBy(disabledDeceleration);
  } else if (cmd.brake > 0.01f && v > 0.5f) {
    // The same pedal reverses the car: it brakes only above 0.5 m/s forwards, and below that falls
    // through to the reverse branch.
    accel = -brakeDeceleration * cmd.brake;
    braking_ = true;
  } else if (cmd.throttle > 0.01f && v < -0.5f) {
    accel = brakeDeceleration * cmd.throttle;
    braking_ = true;
  } else if (cmd.throttle > 0.01f) {
    accel = cmd.throttle * driveAcceleration(v);
    pulling = true;
  } else if (cmd.brake > 0.01f) {
    float vr = reverseSpeed / kKmh;
    // Reverse pulls at 4 m/s² from rest and fades evenly to nothing at reverseSpeed, so half that
    // speed leaves 2. The clamp covers a car still creeping forwards.
    accel = -cmd.brake * 4 * math::clamp01(1 - (-v) / vr);
    pulling = true;
  } else {
    accel = stopBy(coastDeceleration);
  }
  if (cmd.handbrake && !pulling) accel += stopBy(2);
  // A stopping force that shrinks with speed cannot hold a car on a slope, so near standstill the
  // wheel brakes take over. The engine force must then be exactly 0, because Bullet uses a wheel's
  // brake only when it has no engine force.
  bool hold = !pulling && std::abs(v) < 0.3f;
  float perWheel = hold ? 0 : mass * accel / static_cast<float>(vehicle_->getNumWheels());
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
    vehicle_->applyEngineForce(perWheel, i);
    vehicle_->setBrake(hold ? mass * 0.05f : 0, i);
  }

  // Grip: the hand brake lets the rear tyres slide.
  rearGrip_ = towards(rearGrip_, cmd.handbrake ? handbrakeGrip : grip, 8 * grip * dt);
  for (int i = 0; i < vehicle_->getNumWheels(); ++i)
    vehicle_->getWheelInfo(i).m_frictionSlip = wheelInfo_[static_cast<std::size_t>(i)].front ? grip : rearGrip_;

  // Casts the wheel rays and applies the suspension and tyre impulses. It has to come after the
  // steering, forces, brakes and friction set above, and before the contacts read below.
  vehicle_->updateVehicle(dt);

  // Anti-roll bars: the axle's more compressed side is pushed up, the other pulled down.
  wheelsOnGround_ = 0;
  btVector3 com = pose.getOrigin();
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
    const btWheelInfo& a = vehicle_->getWheelInfo(i);
    if (a.m_raycastInfo.m_isInContact) ++wheelsOnGround_;
    for (int j = i + 1; j < vehicle_->getNumWheels(); ++j) {
      const btWheelInfo& b = vehicle_->getWheelInfo(j);
      if (a.m_bIsFrontWheel != b.m_bIsFrontWheel) continue;
      // A wheel in the air has no ground to push against, so its axle gets no correction.
      if (!a.m_raycastInfo.m_isInContact || !b.m_raycastInfo.m_isInContact) continue;
      float diff = b.m_raycastInfo.m_suspensionLength - a.m_raycastInfo.m_suspensionLength;  // a's extra compression
      // Spring lengths of 0.20 and 0.25 on a 1200 kg car with dt 0.02 give 14.4 N·s. The two
      // impulses are equal and opposite, so they roll the body without lifting it.
      btVector3 impulse = bt::v(up) * (antiRoll * mass * diff * dt);
      chassis->applyImpulse(impulse, a.m_raycastInfo.m_contactPointWS - com);
      chassis->applyImpulse(-impulse, b.m_raycastInfo.m_contactPointWS - com);
    }
  }

  // Yaw: the hand brake helps the tail round; otherwise a spin the steering did not ask for is caught.
  float yaw = glm::dot(bt::v(chassis->getAngularVelocity()), up);
  handbrakeOut_ = cmd.handbrake;
  // With fewer wheels down, a jumping or tipping car keeps the spin it has.
  if (wheelsOnGround_ >= 3) {
    float change = 0;
    // The slide's angle: from the nose to where the car is going, positive when it slides to the left
    // (the tail out to the right).
    vec3 side = bt::v(pose.getBasis().getColumn(0));
    // Taking v without its sign keeps straight reversing from reading as a half-turn slide, and
    // the 0.5 floor steadies the angle near standstill. At 10 m/s both forwards and sideways the
    // angle is 45 degrees, past the default limit of 40.
    float slip = std::atan2(-glm::dot(vel, side), std::max(std::abs(v), 0.5f));
    float slipLimit = maxDriftAngle * math::kDeg2Rad;
    if (std::abs(slip) > slipLimit && glm::length(vel) > 3) {
      // Past the drift's widest angle: the yaw that widens it is taken away.
      if (yaw * slip > 0) change = -yaw * std::min(1.0f, 10 * dt);
    } else if (cmd.handbrake && std::abs(v) > 3) {
      change = steer_ * driftAssist * dt;
    } else if (stability > 0) {
      // The turn rate the front wheels' angle would give without any sliding: 10 m/s at full
      // steer, with a lock of about 17 degrees and a 2.4 m base, is 1.3 rad/s.
      float wanted = v * std::tan(steer_ * lock) / wheelBase_;
      float excess = yaw - wanted;
      // The first 0.25 rad/s of difference is left alone. An excess of 0.45 leaves 0.2 to correct,
      // of which the defaults take 7.2 percent per step of 0.02 s. Capping the share at 1 stops
      // the correction from turning the spin round.
      if (std::abs(excess) > 0.25f) change = -(excess - sign(excess) * 0.25f) * std::min(1.0f, stability * 6 * dt);
    }
    // Acts about the car's own up axis, so roll and pitch stay as they were.
    if (change != 0) chassis->setAngularVelocity(chassis->getAngularVelocity() + bt::v(up) * change);
  }

  // On its side or roof and nearly still: count, then put it back on its wheels.
  if (up.y < 0.35f && glm::length(vel) < 4) {
    // An up.y of 0.35 is a lean of about 70 degrees. A single step more upright or faster than 4
    // m/s starts the count again.
    upsideDownFor_ += dt;
    if (upsideDownFor_ >= selfRightDelay) rightNow();
  } else {
    upsideDownFor_ = 0;
  }

  speedKmh_ = v * kKmh;
  // In reverse the brake pedal is what pulls, so the larger of the two is the engine's effort:
  // reversing at 0.8 brake reads as 0.8 throttle.
  throttleOut_ = pulling ? std::max(cmd.throttle, cmd.brake) : 0;
  computeRevs(v, driven ? cmd.throttle : 0, dt);
}

// Passes the commands to Bullet unscaled; step() returns right after it, so none of its handling
// applies. The readings are still filled in, with throttle shown as either 0 or 1.
void CarController::stepRaw(float dt) {
  bool driven = isActiveAndEnabled() && !wrecked();
  RawCarCommand cmd = driven ? rawCommand_ : RawCarCommand{};
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
    bool front = wheelInfo_[static_cast<std::size_t>(i)].front;
    vehicle_->setSteeringValue(front ? cmd.steering : 0, i);
    vehicle_->applyEngineForce(front ? 0 : cmd.engineForce, i);
    vehicle_->setBrake(cmd.brake, i);
    vehicle_->getWheelInfo(i).m_frictionSlip = grip;
  }
  vehicle_->updateVehicle(dt);
  wheelsOnGround_ = 0;
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) wheelsOnGround_ += vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;
  const btTransform& pose = chassis_->getWorldTransform();
  float v = glm::dot(bt::v(chassis_->getLinearVelocity()), bt::v(pose.getBasis().getColumn(2)));
  float lock = maxSteerAngle * math::kDeg2Rad;
  steer_ = lock > 0 ? std::clamp(cmd.steering / lock, -1.0f, 1.0f) : 0;
  speedKmh_ = v * kKmh;
  braking_ = cmd.brake > 0;
  handbrakeOut_ = false;
  throttleOut_ = cmd.engineForce != 0 ? 1.0f : 0.0f;
  computeRevs(v, throttleOut_, dt);
}

void CarController::rightNow() {
  Rigidbody* rb = body_.get();
  if (!rb || rb->isKinematic()) return;
  vec3 pos = rb->position();
  quat rot = rb->rotation();
  vec3 f = rot * math::kForward;
  f.y = 0;
  // A nose this close to vertical has too little level direction left to give a heading.
  if (glm::length(f) < 0.1f) {
    f = rot * math::kUp;  // nose straight up or down: face the way the roof pointed
    f.y = 0;
  }
  float yaw = glm::length(f) < 1e-3f ? 0 : std::atan2(f.x, f.z) * math::kRad2Deg;
  // Stand on whatever is below, wheels just touching.
  float ground = pos.y - 1.5f;
  RaycastHit hit;
  // Starts 3 m above the car and reaches 5 m below it. If it finds nothing, or strikes the car's
  // own body, the guess of 1.5 m below the origin stands.
  if (Physics::raycast(pos + vec3(0, 3, 0), {0, -1, 0}, hit, 8, groundMask, QueryTriggerInteraction::Ignore)) {
    if (hit.rigidbody != rb) ground = hit.point.y;
  }
  float lowest = 0;
  // The lowest tyre bottom relative to the origin: a node at y 0.1 with radius 0.35 gives -0.25,
  // so the origin ends up 0.35 m above the ground, with 0.1 m to spare.
  for (const Wheel& w : wheelInfo_) lowest = std::min(lowest, w.restLocal.y - wheelRadius);
  rb->moveRotation(math::angleAxis(yaw, math::kUp));
  rb->movePosition({pos.x, ground - lowest + 0.1f, pos.z});
  rb->setVelocity(vec3(0));
  rb->setAngularVelocity(vec3(0));
  // The springs still hold their lengths from the old pose, which could kick the car as it lands.
  if (vehicle_) vehicle_->resetSuspension();
  upsideDownFor_ = 0;
}

void CarController::Damage(float amount) {
  // Also turns away NaN, which would otherwise spread into the push below.
  if (!(amount > 0)) return;
  health = std::max(0.0f, health - amount);
  Rigidbody* rb = body_.get();
  if (!rb || rb->isKinematic()) return;
  // 50 points throw the car up at 2 m/s, and from 150 the cap of 6 applies. A kinematic car has
  // already lost the health but is not thrown.
  float lift = std::min(amount * pushPerDamage, 6.0f);
  rb->addForce(vec3(0, lift, 0), ForceMode::VelocityChange);
  rb->addTorque(rb->rotation() * math::kRight * (lift * 0.15f), ForceMode::VelocityChange);
}

void CarController::lateUpdate() {
  if (!vehicle_) return;
  // A car dressed with a look (the shipped cars) shows its driving through it: its wheel parts
  // roll and steer by themselves, its brake lamps light. Wheel nodes without a part are posed here.
  if (auto* look = gameObject().getComponent<VehicleLook>()) {
    look->speed = speedKmh_ / kKmh;
    look->steer = steer_;
    look->braking = braking_;
  }
  Transform& self = transform();
  vec3 pos = self.position();
  quat rot = self.rotation();
  for (int i = 0; i < vehicle_->getNumWheels() && i < static_cast<int>(wheelInfo_.size()); ++i) {
    const Wheel& w = wheelInfo_[static_cast<std::size_t>(i)];
    Transform* node = w.node.get();
    if (!node || node->gameObject().getComponent<VehicleWheel>()) continue;
    const btWheelInfo& info = vehicle_->getWheelInfo(i);
    // Positive when the spring is squeezed, so it raises the wheel: a length of 0.25 against a
    // rest of 0.3 moves it up 0.05.
    float drop = suspensionRestLength - info.m_raycastInfo.m_suspensionLength;
    node->setPosition(pos + rot * (w.restLocal + vec3(0, drop, 0)));
    // Applied from right to left: the modelled rotation, the roll about the axle, then the
    // steering. Steering before rolling would spin a turned wheel about the car's axle instead of
    // its own.
    quat local = math::angleAxis(info.m_steering * math::kRad2Deg, math::kUp) *
                 math::angleAxis(info.m_rotation * math::kRad2Deg, math::kRight) * w.baseRotation;
    node->setRotation(rot * local);
  }
}

}  // namespace platform::car

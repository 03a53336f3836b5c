/*
 * Drives a two-wheeled bike as a Bullet raycast vehicle with four rays, two per wheel, while the
 * rigid body is kept from rolling and the lean is only drawn. awake() settles the numbers and
 * finds the wheels; ride() stores a command, from the player through update() or from another
 * caller; step() builds the vehicle when needed, turns the command into wheel forces, then
 * corrects roll and pitch. lateUpdate() passes the result to the leaning child, the wheel nodes
 * and VehicleLook. The front-first order of wheelInfo_ ties wheels to rays throughout.
 */
#include "platform/packages/bike/bike_controller.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/packages/bike/bike_camera.h"
#include "platform/packages/bike/bike_stats.h"
#include "platform/packages/bike/bike_system.h"
#include "platform/packages/driving/drive_input.h"
#include "platform/packages/roads/traffic.h"
#include "platform/packages/vehicle_look/vehicle_look.h"
#include "platform/packages/vehicle_look/vehicle_wheel.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/vehicle_ground_raycaster.h"

namespace platform::bike {
namespace {

constexpr float kKmh = 3.6f;
constexpr float kGravity = 9.81f;

float towards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// Whether this child belongs with the drawn bike (it leans) or with the body (colliders) or
// the world (a camera hung under the bike).
bool leansWithTheBike(Transform& child) {
  GameObject& go = child.gameObject();
  return !go.getComponentInChildren<Collider>(true) && !go.getComponentInChildren<Rigidbody>(true) &&
         !go.getComponentInChildren<BikeCamera>(true);
}

}  // namespace

BikeController::BikeController() = default;
BikeController::~BikeController() { teardown(); }

void BikeController::describe(Describe<BikeController>& d) {
  d.field("bike", &BikeController::bike)
      .field("topSpeed", &BikeController::topSpeed)
      .field("zeroTo100", &BikeController::zeroTo100)
      .field("reverseSpeed", &BikeController::reverseSpeed)
      .field("brakeDeceleration", &BikeController::brakeDeceleration)
      .field("rearBrakeDeceleration", &BikeController::rearBrakeDeceleration)
      .field("coastDeceleration", &BikeController::coastDeceleration)
      .field("disabledDeceleration", &BikeController::disabledDeceleration)
      .field("maxSteerAngle", &BikeController::maxSteerAngle)
      .field("highSpeedSteerAngle", &BikeController::highSpeedSteerAngle)
      .field("cornering", &BikeController::cornering)
      .field("corneringSpeed", &BikeController::corneringSpeed)
      .field("steerSpeed", &BikeController::steerSpeed)
      .field("steerReturnSpeed", &BikeController::steerReturnSpeed)
      .field("maxLean", &BikeController::maxLean)
      .field("leanTime", &BikeController::leanTime)
      .field("wheelieAngle", &BikeController::wheelieAngle)
      .field("wheelieStartSpeed", &BikeController::wheelieStartSpeed)
      .field("wheelieEndSpeed", &BikeController::wheelieEndSpeed)
      .field("wheelieTime", &BikeController::wheelieTime)
      .field("maxPitch", &BikeController::maxPitch)
      .field("uprightRate", &BikeController::uprightRate)
      .field("wheelRadius", &BikeController::wheelRadius)
      .field("track", &BikeController::track)
      .field("suspensionRestLength", &BikeController::suspensionRestLength)
      .field("suspensionStiffness", &BikeController::suspensionStiffness)
      .field("suspensionTravel", &BikeController::suspensionTravel)
      .field("grip", &BikeController::grip)
      .field("readInput", &BikeController::readInput)
      .field("controls", &BikeController::controls)
      .field("leanBody", &BikeController::leanBody)
      .field("groundMask", &BikeController::groundMask)
      .field("wheels", &BikeController::wheels)
      .method("RightNow", &BikeController::rightNow);
}

// An unknown id changes nothing. awake() calls this after finding the body, so the mass lands on
// it, and before the range checks and launchAccel_, which work from the values set here.
bool BikeController::applySpec(std::string_view id) {
  const BikeStats* s = findBikeSpec(id);
  if (!s) return false;
  bike = s->id;
  topSpeed = s->topSpeedKmh;
  zeroTo100 = s->zeroTo100;
  wheelieAngle = s->wheelieAngle;
  if (body_) body_->mass = s->mass;
  return true;
}

void BikeController::awake() {
  const std::string path = gameObject().path();
  body_ = getComponent<Rigidbody>();
  if (!body_) log::errorf("{}: BikeController needs a Rigidbody on the same object; the bike will not ride", path);
  if (!bike.empty() && !applySpec(bike))
    log::errorf("{}: BikeController.bike: no bike named \"{}\" (bike_1 … bike_5); using its own numbers", path, bike);
  if (topSpeed < 60) {
    log::errorf("{}: BikeController.topSpeed {} km/h is below 60; using 60", path, topSpeed);
    topSpeed = 60;
  }
  // Written as a negated test so that NaN is caught too; a plain <= would let it through.
  if (!(zeroTo100 > 0.5f)) {
    log::errorf("{}: BikeController.zeroTo100 must be above 0.5 s; using 5", path);
    zeroTo100 = 5;
  }
  if (!(maxPitch > 5 && maxPitch < 80)) {
    log::errorf("{}: BikeController.maxPitch {} is outside 5 … 80 degrees; using 28", path, maxPitch);
    maxPitch = 28;
  }
  // Keeps a wheelie clear of the pitch limit in step(): with maxPitch 28 it is at most 22.4
  // degrees.
  wheelieAngle = std::clamp(wheelieAngle, 0.0f, maxPitch * 0.8f);
  // The drive curve a(v) = a0 (1 − (v/vmax)³) reaches 100 km/h in zeroTo100 (a bike slower
  // than 100 uses 90 % of its top).
  float vmax = topSpeed / kKmh;
  // The curve gives no acceleration at vmax, so the timed speed must lie below it: a top of 90
  // km/h is 25 m/s, timed to 22.5.
  launchAccel_ = driving::launchAcceleration(vmax, std::min(100 / kKmh, 0.9f * vmax), zeroTo100);

  Transform& self = transform();
  std::vector<Ref<Transform>> nodes = wheels;
  if (nodes.empty())  // a dressed bike: its wheel parts are its wheels
    for (int i = 0; i < self.childCount(); ++i)
      if (Transform* t = self.child(i); t->gameObject().getComponent<VehicleWheel>()) nodes.emplace_back(t);
  if (nodes.empty())
    for (const char* name : {"WheelFront", "WheelRear"})
      if (Transform* t = self.find(name)) nodes.emplace_back(t);
  quat inv = glm::inverse(self.rotation());
  for (auto& r : nodes) {
    Transform* t = r.get();
    if (!t) continue;
    Wheel w;
    w.node = t;
    // Only rotation is undone, so the offset stays in world metres whatever the object's scale,
    // which is what addWheel() gets in build().
    w.restLocal = inv * (t->position() - self.position());
    w.front = w.restLocal.z > 0;
    wheelInfo_.push_back(w);
  }
  // Front first: build() gives wheel 0 rays 0 and 1 and steers them, and step() and lateUpdate()
  // index by that order.
  std::stable_sort(wheelInfo_.begin(), wheelInfo_.end(), [](const Wheel& a, const Wheel& b) { return a.front > b.front; });
  if (wheelInfo_.size() != 2 || !wheelInfo_[0].front || wheelInfo_[1].front) {
    log::errorf("{}: BikeController needs a front and a rear wheel node (list them in `wheels`, give children a VehicleWheel, "
                "or name them WheelFront and WheelRear), found {}; the bike will not ride",
                path, wheelInfo_.size());
    wheelInfo_.clear();
  } else {
    wheelBase_ = std::max(0.6f, wheelInfo_[0].restLocal.z - wheelInfo_[1].restLocal.z);
  }
  // Must come before the loop below: moving the wheel nodes under Lean changes their parent, and
  // restNodeLocal has to be measured against the final one.
  makeLeanBody();
  for (Wheel& w : wheelInfo_)
    if (w.node) w.restNodeLocal = w.node->localPosition();
  BikeSystem::add(this);
  roads::Traffic::add(body_.get());
}

void BikeController::makeLeanBody() {
  if (leanBody) return;
  Transform& self = transform();
  std::vector<Transform*> parts;
  for (int i = 0; i < self.childCount(); ++i)
    if (leansWithTheBike(*self.child(i))) parts.push_back(self.child(i));
  GameObject* lean = GameObject::create("Lean", &self);
  lean->transform().setLocalPosition(vec3(0));
  lean->transform().setLocalRotation(quat(1, 0, 0, 0));
  lean->transform().setSiblingIndex(0);
  for (Transform* t : parts) t->setParent(&lean->transform(), true);
  leanBody = &lean->transform();
}

void BikeController::onEnable() {
  // Placed and shown again (mounted after a dismount): upright and calm, whatever it did before.
  lean_ = leanVelocity_ = 0;
  steerInput_ = steer_ = 0;
  wheelie_ = wheelieFor_ = 0;
  // A throttle already held when the bike appears must first drop below half before step() allows
  // a wheelie.
  wheelieUsed_ = true;
  tippedFor_ = 0;
  command_ = BikeCommand{};
  if (vehicle_) vehicle_->resetSuspension();
}

// placed_ waits for the next step() that has a body to clear its velocities. A component merely
// switched off keeps its motion and is slowed by disabledDeceleration instead.
void BikeController::onDisable() {
  // Hidden (dismounted) rather than only switched off: when shown again it has been placed.
  if (!gameObject().activeInHierarchy()) placed_ = true;
}

void BikeController::onDestroy() {
  BikeSystem::remove(this);
  roads::Traffic::remove(body_.get());
  teardown();
}

// The vehicle goes first because it holds a plain pointer to the raycaster.
void BikeController::teardown() {
  vehicle_.reset();
  raycaster_.reset();
  chassis_ = nullptr;
}

// Called from step() when the Bullet body is new or no vehicle exists. Stiffness, grip, radius and
// track are copied into the vehicle here, so later edits to those fields wait for the next build.
void BikeController::build(btRigidBody* chassis) {
  teardown();
  if (wheelInfo_.size() != 2) return;
  chassis_ = chassis;
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = suspensionStiffness;
  float critical = std::sqrt(std::max(suspensionStiffness, 1.0f));
  tuning.m_suspensionCompression = 0.45f * critical;
  tuning.m_suspensionDamping = 0.7f * critical;
  tuning.m_maxSuspensionTravelCm = suspensionTravel * 100;
  tuning.m_frictionSlip = grip;
  tuning.m_maxSuspensionForce = 1e6f;
  raycaster_ = std::make_unique<VehicleGroundRaycaster>(chassis, groundMask);
  vehicle_ = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster_.get());
  vehicle_->setCoordinateSystem(0, 1, 2);
  float half = std::max(0.02f, track * 0.5f);
  // The springs' sag under the bike's weight is built into the mounts, so the bike stands at its
  // drawn height on its wheels.
  sag_ = std::min(kGravity / (4 * std::max(suspensionStiffness, 1.0f)), suspensionRestLength * 0.8f);
  // Rays 0, 1 the front wheel (steered), 2, 3 the rear.
  for (const Wheel& w : wheelInfo_)
    for (float side : {-half, half}) {
      // The mount is one loaded spring length above the wheel centre. Four rays share the weight,
      // so stiffness 50 sags 9.81 / 200 = 0.049 m, and a standing wheel is drawn where it was
      // modelled.
      vec3 centre = vec3(side, w.restLocal.y, w.restLocal.z);
      btWheelInfo& info = vehicle_->addWheel(bt::v(centre + vec3(0, suspensionRestLength - sag_, 0)), btVector3(0, -1, 0),
                                             btVector3(-1, 0, 0), suspensionRestLength, wheelRadius, tuning, w.front);
      info.m_rollInfluence = 0;  // side forces at the centre of mass: they turn the bike, never tip it
    }
  chassis->forceActivationState(DISABLE_DEACTIVATION);
  vehicle_->resetSuspension();
}

// Stores the command for the steps to come; it stays in force until another ride() or onEnable()
// replaces it, so a caller must send an empty command to let go.
void BikeController::ride(const BikeCommand& c) {
  command_.throttle = math::clamp01(c.throttle);
  command_.brake = math::clamp01(c.brake);
  command_.steer = std::clamp(c.steer, -1.0f, 1.0f);
  command_.rearBrake = c.rearBrake;
}

float BikeController::driveAcceleration(float v) const {
  float x = std::max(v, 0.0f) / (topSpeed / kKmh);
  if (x >= 1) return 0;
  return launchAccel_ * (1 - x * x * x);
}

float BikeController::lockAt(float v) const {
  // A full lock asks for `cornering` m/s² at speed and proportionally less below `corneringSpeed`
  // (a third of it at least), so slow riding is gentle and fast sweeps lean deep.
  float speed = std::abs(v);
  float ask = cornering * std::clamp(speed / (corneringSpeed / kKmh), 0.35f, 1.0f);
  // Inverts the lean formula in step(), tan(lock) = a L / v²: asking 8 m/s² with a 1.4 m wheelbase
  // at 20 m/s gives 0.028, or 1.6 degrees. The floor on v² avoids a division by zero.
  float lock = std::atan(ask * wheelBase_ / std::max(speed * speed, 1e-3f)) * math::kRad2Deg;
  // The inner min keeps the lower bound from passing the upper, which std::clamp requires. The
  // fields are degrees, the result radians.
  return std::clamp(lock, std::min(highSpeedSteerAngle, maxSteerAngle), maxSteerAngle) * math::kDeg2Rad;
}

void BikeController::readPlayerInput() {
  driving::DrivePedals p = driving::readDrivePedals(steerInput_, steerSpeed, steerReturnSpeed, Time::deltaTime());
  BikeCommand c;
  c.throttle = p.throttle;
  c.brake = p.brake;
  c.steer = p.steer;
  c.rearBrake = p.handbrake;
  ride(c);
}

void BikeController::update() {
  if (!readInput) return;
  if (controls && !controls->activeInHierarchy()) {
    steerInput_ = 0;
    ride(BikeCommand{});
    return;
  }
  readPlayerInput();
}

void BikeController::step(float dt) {
  Rigidbody* rb = body_.get();
  if (!rb || !rb->isActiveAndEnabled() || rb->isKinematic() || !gameObject().activeInHierarchy()) {
    // Parked by the game (or hidden): nothing moves it, so nothing reads as moving.
    speedKmh_ = throttleOut_ = 0;
    braking_ = false;
    frontOnGround_ = rearOnGround_ = false;
    wheelie_ = 0;
    return;
  }
  btRigidBody* chassis = rb->body();
  if (!chassis) return;
  if (chassis != chassis_ || !vehicle_) build(chassis);
  if (!vehicle_) return;
  if (chassis->getActivationState() != DISABLE_DEACTIVATION) chassis->forceActivationState(DISABLE_DEACTIVATION);
  if (placed_) {
    // Put down where the game placed it: whatever it was doing before it was hidden is over.
    placed_ = false;
    chassis->setLinearVelocity(btVector3(0, 0, 0));
    chassis->setAngularVelocity(btVector3(0, 0, 0));
    vehicle_->resetSuspension();
  }

  // A disabled component on an active object does not end the step: it runs on with an empty
  // command, so the bike slows on its wheels.
  bool driven = isActiveAndEnabled();
  BikeCommand cmd = driven ? command_ : BikeCommand{};
  const btTransform& pose = chassis->getWorldTransform();
  vec3 fwd = bt::v(pose.getBasis().getColumn(2));
  vec3 right = bt::v(pose.getBasis().getColumn(0));
  vec3 vel = bt::v(chassis->getLinearVelocity());
  float v = glm::dot(vel, fwd);
  float mass = chassis->getInvMass() > 0 ? 1 / chassis->getInvMass() : 1;

  float lock = lockAt(v);
  steer_ = cmd.steer;
  for (int i = 0; i < 2; ++i) vehicle_->setSteeringValue(steer_ * lock, i);

  // Along the bike: drive (rear wheel), brake, paddle back, coast.
  float accel = 0;
  braking_ = false;
  bool pulling = false;
  // Capped so one step cannot carry the bike past zero: at 0.1 m/s and a 0.02 s step at most 5
  // m/s² is asked.
  auto stopBy = [&](float decel) { return -sign(v) * std::min(decel, std::abs(v) / dt); };
  if (!driven) {
    accel = stopBy(disabledDeceleration);
  } else if (cmd.brake > 0.01f && v > 0.5f) {
    // Pedals act by direction of travel. Above 0.5 m/s forwards the brake slows; below that the
    // later brake branch paddles back. The throttle likewise brakes a backward roll before it
    // drives.
    accel = -brakeDeceleration * cmd.brake;
    braking_ = true;
  } else if (cmd.throttle > 0.01f && v < -0.5f) {
    accel = brakeDeceleration * cmd.throttle;
    braking_ = true;
  } else if (cmd.throttle > 0.01f) {
    accel = cmd.throttle * driveAcceleration(v);
    pulling = true;
  } else if (cmd.brake > 0.01f) {
    accel = -cmd.brake * 2.5f * math::clamp01(1 - (-v) / (reverseSpeed / kKmh));
    pulling = true;
  } else {
    accel = stopBy(coastDeceleration);
  }
  if (cmd.rearBrake && driven) {
    float extra = stopBy(rearBrakeDeceleration);
    // The rear brake replaces engine drive but adds to the ordinary brake or coasting.
    accel = pulling ? extra : accel + extra;
    pulling = false;
    braking_ = braking_ || std::abs(v) > 0.5f;
  }
  // Nearly stopped with nothing pulling, the forces are dropped for a light wheel brake, which
  // keeps the bike from creeping.
  bool hold = !pulling && std::abs(v) < 0.3f;
  // These contacts are from the previous step, since updateVehicle() casts the rays further down.
  rearOnGround_ = vehicle_->getWheelInfo(2).m_raycastInfo.m_isInContact || vehicle_->getWheelInfo(3).m_raycastInfo.m_isInContact;
  frontOnGround_ = vehicle_->getWheelInfo(0).m_raycastInfo.m_isInContact || vehicle_->getWheelInfo(1).m_raycastInfo.m_isInContact;
  for (int i = 0; i < 4; ++i) {
    // The engine drives the rear wheel; the brakes slow on whichever wheels touch.
    bool rear = i >= 2;
    // The shares sum to 1: two rear rays at 0.5 when pulling, four at 0.25 when slowing. While
    // slowing with one wheel down, its two rays take 0.5 each; with both up there is no force.
    float share = pulling ? (rear ? 0.5f : 0.0f) : 0.25f;
    if (!pulling && !(frontOnGround_ && rearOnGround_)) share = 0.5f * (rear ? rearOnGround_ : frontOnGround_);
    vehicle_->applyEngineForce(hold ? 0 : mass * accel * share, i);
    vehicle_->setBrake(hold ? mass * 0.05f : 0, i);
  }

  // Needs this step's steering and forces set beforehand. The angular velocity is corrected after
  // it, so the corrections have the last word over the springs.
  vehicle_->updateVehicle(dt);

  // Wheelie: a full-throttle launch from low speed lifts the front, for a moment.
  float pitchNow = std::asin(std::clamp(fwd.y, -1.0f, 1.0f)) * math::kRad2Deg;
  float kmh = v * kKmh;
  if (cmd.throttle < 0.5f) wheelieUsed_ = false;
  bool lifting = false;
  if (wheelie_ > 0 || wheelieFor_ > 0) {
    wheelieFor_ += dt;
    lifting = driven && cmd.throttle >= 0.5f && !braking_ && kmh < wheelieEndSpeed && wheelieFor_ < wheelieTime && rearOnGround_;
    if (!lifting && wheelie_ <= 0) wheelieFor_ = 0;
  } else if (driven && cmd.throttle >= 0.9f && !wheelieUsed_ && kmh < wheelieStartSpeed && rearOnGround_ && wheelieAngle > 0.5f) {
    wheelieUsed_ = true;
    wheelieFor_ = dt;
    lifting = true;
  }
  // Full lift builds in 0.25 s at 4 per second and dies in 0.4 s at 2.5.
  wheelie_ = towards(wheelie_, lifting ? cmd.throttle : 0.0f, (lifting ? 4.0f : 2.5f) * dt);

  // Body attitude. Roll is always taken out; pitch follows a wheelie while one runs and is
  // otherwise the springs', held inside maxPitch while a wheel is down.
  vec3 w = bt::v(chassis->getAngularVelocity());
  float roll = std::asin(std::clamp(right.y, -1.0f, 1.0f));  // about +forward
  float rollRate = glm::dot(w, fwd);
  // Replaces the roll rate outright: a roll of 0.1 rad with uprightRate 8 leaves -0.8 rad/s,
  // whatever the springs gave.
  w += fwd * (-roll * uprightRate - rollRate);
  float noseUpRate = -glm::dot(w, right);  // rotating about +right dips the nose
  float wantedNoseUp = noseUpRate;
  if (wheelie_ > 0.001f && rearOnGround_) {
    float target = wheelie_ * wheelieAngle;
    // Turns the pitch error into a rate: 10 degrees short is 0.175 rad, times 8 gives 1.4 rad/s.
    // The limits let the nose rise faster than it drops.
    wantedNoseUp = std::clamp((target - pitchNow) * math::kDeg2Rad * 8, -1.5f, 2.5f);
  } else if (grounded() && std::abs(pitchNow) > maxPitch) {
    // Keeps motion that already brings the nose back, drops motion that takes it further, and adds
    // a pull: 33 degrees against 28 is 0.087 rad over, so 0.87 rad/s back.
    wantedNoseUp = std::min(noseUpRate, 0.0f) * (pitchNow > 0) + std::max(noseUpRate, 0.0f) * (pitchNow < 0) -
                   (pitchNow - sign(pitchNow) * maxPitch) * math::kDeg2Rad * 10;
  }
  // Swaps just the component about the right axis, so yaw from steering is untouched.
  w += right * -(wantedNoseUp - noseUpRate);
  chassis->setAngularVelocity(bt::v(w));
  pitch_ = pitchNow;

  // The drawn lean: what the turn asks for, atan(v² tan(lock) / (L g)), followed smoothly.
  float leanTarget = 0;
  if (v > 0.5f) {
    // At a sideways 9.81 m/s² the target is 45 degrees, before maxLean. This turns the drawing
    // alone; the body was levelled above.
    float lateral = v * v * std::tan(steer_ * lock) / wheelBase_;
    leanTarget = std::clamp(std::atan(lateral / kGravity) * math::kRad2Deg, -maxLean, maxLean);
  }
  if (!grounded()) leanTarget = lean_;  // in the air the lean holds
  lean_ = math::smoothDamp(lean_, leanTarget, leanVelocity_, std::max(leanTime, 0.01f), dt);

  // On its side or roof (a blast, a bad landing) and nearly still: stood back up.
  vec3 up = bt::v(pose.getBasis().getColumn(1));
  if (up.y < 0.5f && glm::length(vel) < 4) {
    tippedFor_ += dt;
    if (tippedFor_ >= 1.5f) rightNow();
  } else {
    tippedFor_ = 0;
  }

  speedKmh_ = kmh;
  throttleOut_ = pulling ? std::max(cmd.throttle, cmd.brake) : 0;
}

// Stands the bike up on the ground below it, keeping its heading and dropping its motion. A
// kinematic or missing body is left alone.
void BikeController::rightNow() {
  Rigidbody* rb = body_.get();
  if (!rb || rb->isKinematic()) return;
  vec3 pos = rb->position();
  quat rot = rb->rotation();
  vec3 f = rot * math::kForward;
  f.y = 0;
  // Nose straight up or down leaves hardly any level heading, so the bike's up axis is used
  // instead, and yaw 0 if that fails too.
  if (glm::length(f) < 0.1f) {
    f = rot * math::kUp;
    f.y = 0;
  }
  float yaw = glm::length(f) < 1e-3f ? 0 : std::atan2(f.x, f.z) * math::kRad2Deg;
  // Fallback for when the ray misses or meets the bike itself. The ray starts 2 m up and is 6 m
  // long, so it finds ground down to 4 m below.
  float ground = pos.y - 1;
  RaycastHit hit;
  if (Physics::raycast(pos + vec3(0, 2, 0), {0, -1, 0}, hit, 6, groundMask, QueryTriggerInteraction::Ignore))
    if (hit.rigidbody != rb) ground = hit.point.y;
  rb->moveRotation(math::angleAxis(yaw, math::kUp));
  rb->movePosition({pos.x, ground + 0.05f, pos.z});
  rb->setVelocity(vec3(0));
  rb->setAngularVelocity(vec3(0));
  if (vehicle_) vehicle_->resetSuspension();
  lean_ = leanVelocity_ = 0;
  tippedFor_ = 0;
}

void BikeController::lateUpdate() {
  if (auto* look = gameObject().getComponent<VehicleLook>()) {
    look->speed = speedKmh_ / kKmh;
    look->steer = steer_;
    look->braking = braking_;
  }
  // Positive lean is to the right: the top goes towards +x, a turn about −forward.
  if (Transform* l = leanBody.get()) l->setLocalRotation(math::angleAxis(-lean_, math::kForward));
  if (!vehicle_) return;
  // The wheels ride their springs (their parts turn them; here they only move up and down).
  for (std::size_t i = 0; i < wheelInfo_.size(); ++i) {
    Transform* node = wheelInfo_[i].node.get();
    if (!node) continue;
    // Wheel i owns rays 2i and 2i + 1, as added in build().
    const btWheelInfo& a = vehicle_->getWheelInfo(static_cast<int>(2 * i));
    const btWheelInfo& b = vehicle_->getWheelInfo(static_cast<int>(2 * i + 1));
    // The shorter spring belongs to the ray on higher ground, so the wheel is drawn on top of it
    // rather than sunk in.
    float length = std::min(a.m_raycastInfo.m_suspensionLength, b.m_raycastInfo.m_suspensionLength);
    float drop = (suspensionRestLength - sag_) - length;  // up from where it is drawn
    // Node positions are in the parent's units: a 0.03 m rise under a parent scaled by 2 is 0.015.
    // The floor avoids dividing by zero.
    float scale = node->parent() ? std::max(node->parent()->lossyScale().y, 1e-3f) : 1.0f;
    node->setLocalPosition(wheelInfo_[i].restNodeLocal + vec3(0, drop / scale, 0));
  }
}

}  // namespace platform::bike

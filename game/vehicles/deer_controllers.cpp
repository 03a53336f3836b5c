/*
 * Drives the companion cat: picks its model, moves and turns its body, and chooses its animation
 * clips. fixedUpdate reads the axes and runs the steps of the current state, while update picks
 * clips from the values those steps left behind. OnGround is more than a test, because it also
 * sets the cat down on the ground it finds. The chosen model and its Dog component are handed to
 * the level controller in awake, or in start if the controller was not there yet.
 */
#include "game/vehicles/deer_controllers.h"

#include <algorithm>
#include <cmath>

#include "game/mission/level_manager.h"
#include "game/state/game_manager.h"
#include "game/vehicles/dog.h"
#include "platform/anim/animation.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/on_screen_joystick.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/store.h"

namespace game {

namespace {
constexpr float kDegreesPerUnit = 0.017453292f;

// A clip the model does not have is skipped.
void setClipSpeed(platform::Animation& anim, const char* clip, float speed) {
  if (platform::AnimationState* s = anim.state(clip)) s->speed = speed;
}
}  // namespace

void DeerControllers::awake() {
  const int n = GameManager::Instance().CurrentBike;
  // CurrentBike counts from 1: with three dogs, 2 picks entry 1, while 0 or 4 falls back to entry
  // 0.
  const bool known = n >= 1 && n <= static_cast<int>(dogs.size()) && dogs[static_cast<std::size_t>(n - 1)];
  if (!known)
    platform::log::warn("DeerControllers on " + gameObject().path() + ": GameManager.CurrentBike " + std::to_string(n) +
                        " has no companion model among the " + std::to_string(dogs.size()) +
                        " of dogs; the first one comes instead");
  // A scene opened straight from a file has no bike chosen: a cat of the first skin beats no cat.
  const std::size_t pick = known ? static_cast<std::size_t>(n - 1) : 0;
  // Checked again because the fallback entry 0 may itself be absent or empty; CocOnAnim is then
  // not set here.
  if (pick < dogs.size() && dogs[pick]) {
    CocOnAnim = dogs[pick];
    CocOnAnim->gameObject().setActive(true);
  }
  mouthStuff = platform::GameObject::findWithTag("mouthstuff");
  // Done before the jaw is looked up, so a cat without a Dog or a jaw is still handed over.
  handOverToLevel();
  Dog* dog = CocOnAnim ? CocOnAnim->getComponent<Dog>() : nullptr;
  if (mouthStuff && dog)
    if (platform::Transform* jaw = dog->jaw()) {
      platform::Transform& t = mouthStuff->transform();
      t.setParent(jaw, false);
      // The local offset and rotation are cleared after the new parent is set, so the object sits
      // exactly on the jaw.
      t.setLocalPosition(platform::vec3(0));
      t.setLocalRotation(platform::quat(1, 0, 0, 0));
    }
}

// Without a cat this hands over nulls, and start then tries once more.
void DeerControllers::handOverToLevel() {
  LevelManager* lm = LevelManager::Instance();
  if (!lm) return;
  lm->playerAnimationComponent = CocOnAnim;
  lm->currentDog = CocOnAnim ? CocOnAnim->getComponent<Dog>() : nullptr;
}

void DeerControllers::start() {
  // A rig loaded before the level controller did not find it when it first loaded.
  if (LevelManager* lm = LevelManager::Instance(); lm && !lm->playerAnimationComponent) handOverToLevel();
}

void DeerControllers::onEnable() {
  // Clears the stored press, since a leftover 1 would make steering() report a touch nobody is
  // making.
  platform::Store::setInt(platform::OnScreenJoystick::kPressingKey, 0);
  rigid = getComponent<platform::Rigidbody>();
  runBtn = false;
}

void DeerControllers::InputHandle() {
  // A pull of -1 becomes 0.5 and -0.4 becomes 0.2, so `vertical` does not go below zero here.
  const float v = platform::Input::getAxis("Vertical");
  // Pulling back walks forwards at half strength: the cat does not back up.
  vertical = v < 0 ? -0.5f * v : v;
  horizontal = 0.25f * platform::Input::getAxis("Horizontal");
}

void DeerControllers::fixedUpdate() {
  // Read ahead of the dead check, so update still sees current axis values after death.
  InputHandle();
  if (isDead) return;
  // Set before the switch because DeerRotation and HandleAirtime use it.
  delta = platform::Time::deltaTime();
  switch (curState) {
    case DeerState::normal:
      // Must come before DeerMovement, which sets a velocity only when this is true.
      states.onGround = OnGround();
      DeerMovement();
      DeerRotation();
      ChangeRotation();
      break;
    // Within this file, only HandleGround enters this state.
    case DeerState::onAir:
      states.onGround = OnGround();
      HandleAirtime();
      break;
    // OnGround is left out because it would pull the cat down to the ground; DeerMovement goes by
    // the last stored onGround.
    case DeerState::flying:
      HandleFlying();
      DeerMovement();
      DeerRotation();
      break;
    case DeerState::vualting:
      break;
  }
}

bool DeerControllers::steering() const {
  // The touch stick says so through "prsssing"; keys and the pad only through the axes.
  if (platform::Store::getInt(platform::OnScreenJoystick::kPressingKey) == 1) return true;
  return platform::Input::getAxis("Vertical") != 0 || platform::Input::getAxis("Horizontal") != 0;
}

void DeerControllers::update() {
  const LevelManager* lm = LevelManager::Instance();
  const bool barking = lm && lm->isBarking;
  if (isJoystick && !barking && CocOnAnim) {
    platform::Animation& anim = *CocOnAnim;
    if (steering()) {
      // Pulling back gives at most 0.5, so it stays a walk.
      if (vertical <= 0.75f) {
        anim.crossFade("Walk");
        setClipSpeed(anim, "Walk", 0.55f);
      } else {
        anim.crossFade("run");
      }
      // Faster steering plays the clip faster: `vertical` 0.9 gives 0.75 and 1 gives 0.825.
      setClipSpeed(anim, "run", 0.75f * vertical + 0.075f);
    } else if (rotation == 0) {
      anim.crossFade("Idle01");
      setClipSpeed(anim, "Idle01", 0.55f);
    } else {
      // Not steering but still being turned by ChangeRotation: the cat steps instead of idling.
      anim.crossFade("Walk");
    }
  }
  if (!isDead) {
    delta = platform::Time::deltaTime();
    // Limited to the normal state because OnGround also moves the cat.
    if (curState == DeerState::normal) states.onGround = OnGround();
  }
}

// Casts a ray down from `lift` above the cat and reports the first hit, in the order raycastAll
// returns them, that is not part of the cat. On false, `distance` and `point` are left untouched.
bool DeerControllers::probeDown(float lift, float length, float& distance, platform::vec3& point) const {
  const platform::Transform& self = transform();
  const platform::vec3 from = self.position() + platform::math::kUp * lift;
  for (const platform::RaycastHit& hit :
       platform::Physics::raycastAll(from, -platform::math::kUp, length, platform::kAllLayers,
                                     platform::QueryTriggerInteraction::Ignore)) {
    // The cat's own body, hit boxes and whatever it carries are not ground.
    if (hit.transform && (hit.transform == &self || hit.transform->isChildOf(&self))) continue;
    // Measured from the lifted start, not from the cat's own position.
    distance = hit.distance;
    point = hit.point;
    return true;
  }
  return false;
}

bool DeerControllers::OnGround() {
  float distance = 0;
  platform::vec3 point{0};
  if (!probeDown(kGroundProbeLift, kGroundProbeLength, distance, point)) return false;
  // Snaps the cat to the hit point, so calling this in a state that should be off the ground ends
  // the height gained.
  transform().setPosition(point);
  return true;
}

void DeerControllers::DeerMovement() {
  if (!rigid) return;
  // Uses moveAmount from the previous step, as the new one is worked out below. Drag brakes a cat
  // that stands on the ground without input.
  rigid->drag = moveAmount > 0.05f || !states.onGround ? 0.0f : 4.0f;
  if (!states.onGround) return;
  // For example, `vertical` 0.6 with `horizontal` 0.25 gives 0.85; larger sums stop at 1.
  moveAmount = std::clamp(std::abs(vertical) + std::abs(horizontal), 0.0f, 1.0f);
  if (camHolder) move = camHolder->forward() * vertical + camHolder->right() * horizontal;
  else move = transform().forward() * vertical + transform().right() * horizontal;
  // Drops the camera's tilt, so looking up or down does not steer the cat off the level plane.
  move.y = 0;
  // Normalizing a zero vector would give NaN and spoil the velocity and the facing.
  if (glm::length(move) > 0) move = glm::normalize(move);
  // `vertical` counts twice, once through moveAmount: at moveSpeed 3, straight ahead at 1 gives 3,
  // but at 0.5 only 0.75. Sideways input alone gives zero velocity, yet still sets `move`, so the
  // cat turns on the spot.
  rigid->setVelocity(move * (moveSpeed * moveAmount) * vertical);
}

void DeerControllers::DeerRotation() {
  platform::vec3 facing(move.x, 0, move.z);
  // With no direction to go, the current facing is kept, since a zero vector has no look rotation.
  if (glm::length(facing) == 0) facing = transform().forward();
  platform::Transform& t = transform();
  t.setRotation(platform::math::slerp(t.rotation(), platform::math::lookRotation(facing), rotateSpeed * delta));
}

void DeerControllers::ChangeRotation() {
  // Kept in a field because update reads it to tell turning from standing. A Mouse X of 1 at
  // lionRotateSpeed 100 gives about 1.75, which the next line scales by the frame time.
  rotation = platform::Input::getAxis("Mouse X") * lionRotateSpeed * kDegreesPerUnit;
  transform().rotate(platform::vec3(0, rotation * platform::Time::deltaTime(), 0), false);
}

void DeerControllers::HandleAirtime() {
  airTime += delta;
  // A fixed 0.5 per physics step, not scaled by time, so the fall rate depends on the step length.
  if (rigid) rigid->setVelocity(rigid->velocity() - platform::vec3(0, 0.5f, 0));
  if (states.onGround) {
    curState = DeerState::normal;
    // Clears what the jump in state left over: the next DeerMovement starts with braking drag, and
    // the next fall counts airTime from zero.
    moveAmount = 0;
    if (rigid) rigid->setVelocity(platform::vec3(0));
    airTime = 0;
  }
}

// Toggles flight. Taking off needs ground underfoot, and the OnGround test also sets the cat down
// on it first; landing is allowed anywhere.
void DeerControllers::FlyBtnPress() {
  if (flyInput) {
    flyInput = false;
    curState = DeerState::normal;
  } else if (OnGround()) {
    flyInput = true;
    curState = DeerState::flying;
  }
}

void DeerControllers::HandleFlying() {
  float distance = 0;
  platform::vec3 point{0};
  // With no ground within reach there is no lift and the body is left to its other forces.
  // Otherwise lift falls evenly from kFlightLift at distance 0 to half at half the probe length
  // and none at its end.
  if (!rigid || !probeDown(kFlightProbeLift, kFlightProbeLength, distance, point)) return;
  // The nearer the ground, the stronger the lift.
  const float lift = kFlightLift * (kFlightProbeLength - distance) / kFlightProbeLength;
  rigid->addForce(platform::math::kUp * lift, platform::ForceMode::Acceleration);
}

void DeerControllers::HandleGround() {
  if (!states.onGround) curState = DeerState::onAir;
}

void DeerControllers::RunBtn() {
  runBtn = !runBtn;
  moveSpeed = runBtn ? 17.0f : 3.0f;
}

void DeerControllers::Jump() {
  if (CocOnAnim) CocOnAnim->crossFade("run");
}

void DeerControllers::Shoot(bool isShoot) { fireInput = isShoot; }

// `part` is taken by value because the routine outlives the call that started it.
platform::Routine DeerControllers::enableFor(platform::Ref<platform::GameObject> part, float seconds) {
  auto* box = part ? part->getComponent<platform::BoxCollider>() : nullptr;
  if (!box) co_return;
  box->setEnabled(true);
  co_await platform::seconds(seconds);
  // The object or its collider may have gone during the wait, so both are looked up afresh.
  if (part)
    if (auto* again = part->getComponent<platform::BoxCollider>()) again->setEnabled(false);
}

// Accepts exactly "Head", "Leg" or "Both"; other names do nothing. "Both" runs two independent
// routines with the same duration.
void DeerControllers::ColliderEnable(std::string partName) {
  if (partName == "Head") {
    startRoutine(enableFor(head, headColliderTime));
  } else if (partName == "Leg") {
    startRoutine(enableFor(leg, legColliderTime));
  } else if (partName == "Both") {
    startRoutine(enableFor(head, bothColliderTime));
    startRoutine(enableFor(leg, bothColliderTime));
  }
}

void DeerControllers::Die() {
  isDead = true;
  moveSpeed = 0;
  // Dead, the cat gets no more steps that set its speed: it would slide on for ever.
  if (rigid) {
    const platform::vec3 v = rigid->velocity();
    // The vertical part is kept so that a cat dying in the air still falls.
    rigid->setVelocity(platform::vec3(0, v.y, 0));
  }
}

void DeerControllers::Revive() {
  isDead = false;
  // Replaces the zero set by Die and holds until RunBtn next sets the speed to 17 or 3.
  moveSpeed = 33;
}

void DeerControllers::GetOut() {
  // Hides the whole rig when the cat sits under a parent, siblings included.
  if (platform::Transform* parent = transform().parent()) parent->gameObject().setActive(false);
  else gameObject().setActive(false);
}

void DeerControllers::describe(platform::Describe<DeerControllers>& d) {
  d.field("isJoystick", &DeerControllers::isJoystick)
      .field("moveSpeed", &DeerControllers::moveSpeed)
      .field("rotateSpeed", &DeerControllers::rotateSpeed)
      .field("camHolder", &DeerControllers::camHolder)
      .field("states", &DeerControllers::states)
      .field("lionRotateSpeed", &DeerControllers::lionRotateSpeed)
      .field("curState", &DeerControllers::curState)
      .field("rigid", &DeerControllers::rigid)
      .field("move", &DeerControllers::move)
      .field("vertical", &DeerControllers::vertical)
      .field("horizontal", &DeerControllers::horizontal)
      .field("moveAmount", &DeerControllers::moveAmount)
      .field("delta", &DeerControllers::delta)
      .field("airTime", &DeerControllers::airTime)
      .field("isDead", &DeerControllers::isDead)
      .field("runBtn", &DeerControllers::runBtn)
      .field("mouthStuff", &DeerControllers::mouthStuff)
      .field("head", &DeerControllers::head)
      .field("leg", &DeerControllers::leg)
      .field("headColliderTime", &DeerControllers::headColliderTime)
      .field("legColliderTime", &DeerControllers::legColliderTime)
      .field("bothColliderTime", &DeerControllers::bothColliderTime)
      .field("fireInput", &DeerControllers::fireInput)
      .field("flyInput", &DeerControllers::flyInput)
      .field("dogs", &DeerControllers::dogs)
      .field("CocOnAnim", &DeerControllers::CocOnAnim)
      .field("rotation", &DeerControllers::rotation)
      .method("RunBtn", &DeerControllers::RunBtn)
      .method("FlyBtnPress", &DeerControllers::FlyBtnPress)
      .method("Jump", &DeerControllers::Jump)
      .method("Shoot", &DeerControllers::Shoot)
      .method("HandleGround", &DeerControllers::HandleGround)
      .method("ColliderEnable", &DeerControllers::ColliderEnable)
      .method("Die", &DeerControllers::Die)
      .method("Revive", &DeerControllers::Revive)
      .method("GetOut", &DeerControllers::GetOut);
}

}  // namespace game

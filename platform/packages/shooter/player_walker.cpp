#include "platform/packages/shooter/player_walker.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/packages/shooter/shooter_layers.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/packages/shooter/weapon_set.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace platform {
namespace {
constexpr float kTwoPi = 6.2831853f;
constexpr float kStickSpeed = 1.0f;  // m/s down while grounded
// The view turned `up` degrees above the horizon.
quat pitchUp(float up) { return math::angleAxis(-up, math::kRight); }
vec3 flat(const vec3& v) { return {v.x, 0, v.z}; }
}  // namespace

CharacterMover* PlayerWalker::mover() const { return gameObject().getComponent<CharacterMover>(); }

float PlayerWalker::heightFor(Stance s) const {
  switch (s) {
    case Stance::Stand: return standHeight;
    case Stance::Crouch: return crouchHeight;
    case Stance::Prone: return proneHeight;
  }
  return standHeight;
}

float PlayerWalker::targetSpeed() const {
  switch (stance_) {
    case Stance::Stand: return sprinting_ ? sprintSpeed : walkSpeed;
    case Stance::Crouch: return crouchSpeed;
    case Stance::Prone: return proneSpeed;
  }
  return walkSpeed;
}

bool PlayerWalker::isGrounded() const {
  CharacterMover* m = mover();
  return m && m->isGrounded();
}

float PlayerWalker::speed() const { return glm::length(flat(velocity_)); }

void PlayerWalker::setLook(float yaw, float pitch) {
  yaw_ = math::repeat(yaw, 360);
  pitch_ = std::clamp(pitch, minPitch, maxPitch);
  transform().setRotation(math::angleAxis(yaw_, math::kUp));
}

void PlayerWalker::teleport(const vec3& feet, float yaw) {
  transform().setPosition(feet);
  velocity_ = vec3{0};
  setLook(yaw, 0);
  Physics::syncTransforms();
}

// The capsule stands on its bottom: a resize keeps the feet and moves the top only.
void PlayerWalker::setCapsule(float height) {
  CharacterMover* m = mover();
  if (!m) return;
  height = std::max(height, 2 * m->radius());
  m->setHeight(height);
  m->setCenter({0, height * 0.5f, 0});
}

bool PlayerWalker::roomToGrow(float toHeight) const {
  CharacterMover* m = mover();
  if (!m || toHeight <= m->height()) return true;
  vec3 bottom, top;
  m->capsuleEnds(bottom, top);
  // A slightly thinner ball than the capsule, so walls beside the head do not count as a ceiling.
  RaycastHit hit;
  return !Physics::sphereCast(top, m->radius() * 0.9f, math::kUp, hit, toHeight - m->height() + m->skinWidth, kShotMask,
                              QueryTriggerInteraction::Ignore);
}

void PlayerWalker::start() {
  gameObject().setLayer(kPlayerBodyLayer);
  if (leanCollider) {
    leanCollider->gameObject().setLayer(kLeanColliderLayer);
    // The head must not push its own body about.
    if (CharacterMover* m = mover())
      for (Collider* c : leanCollider->gameObject().getComponents<Collider>()) Physics::ignoreCollision(*m, *c, true);
  }
  setCapsule(standHeight);
  eye_ = standHeight - eyeBelowTop;
  yaw_ = transform().eulerAngles().y;
  placeView(0);
}

void PlayerWalker::update() {
  const float dt = Time::deltaTime();
  CharacterMover* m = mover();
  if (dt <= 0 || !m) return;
  ShooterPlayer* player = gameObject().getComponent<ShooterPlayer>();
  ShooterInput in = player && !player->isDead() ? player->input : ShooterInput{};
  WeaponSet* weapons = player ? player->weapons() : nullptr;
  const bool aiming = weapons && weapons->isAiming();
  const bool grounded = m->isGrounded();

  // Look.
  setLook(yaw_ + in.lookX * lookSensitivity, pitch_ + in.lookY * lookSensitivity);

  // Stance: prone over crouch over standing; growing needs head room, else the next size that fits.
  Stance want = in.proneHold ? Stance::Prone : in.crouchHold ? Stance::Crouch : Stance::Stand;
  bool jumpFromCrouch = in.jumpPress && grounded && want == Stance::Stand && stance_ != Stance::Stand;
  if (want != stance_) {
    if (heightFor(want) <= m->height() || roomToGrow(heightFor(want))) {
      stance_ = want;
    } else if (want == Stance::Stand && stance_ == Stance::Prone && roomToGrow(crouchHeight)) {
      stance_ = Stance::Crouch;
    }
    if (std::abs(heightFor(stance_) - m->height()) > 1e-4f) setCapsule(heightFor(stance_));
  }

  // Horizontal: accelerate towards what the stick asks, ease off when it lets go, steer a little
  // in the air.
  vec2 wish{in.moveX, in.moveY};
  if (float len = glm::length(wish); len > 1) wish /= len;
  sprinting_ = in.sprintHold && stance_ == Stance::Stand && wish.y > 0.1f && !aiming &&
               (grounded || sprinting_);
  const quat facing = math::angleAxis(yaw_, math::kUp);
  vec3 target = facing * vec3{wish.x, 0, wish.y} * targetSpeed();
  vec3 horizontal = flat(velocity_);
  float rate = glm::length(wish) > 0.01f ? acceleration : deceleration;
  if (!grounded) rate *= airControl;
  horizontal = math::moveTowards(horizontal, target, rate * dt);

  // Vertical.
  // On the ground a small downward push keeps the feet on stairs and slopes going down, and
  // finds out at once when the floor has gone (a ledge, a teleport).
  float vy = velocity_.y;
  if (grounded && vy <= 0) vy = -kStickSpeed;
  if (in.jumpPress && grounded && !jumpFromCrouch && stance_ == Stance::Stand &&
      Time::time() - lastLanding_ >= jumpInterval)
    vy = std::sqrt(2 * gravity * jumpHeight);
  else if (!grounded)
    vy -= gravity * dt;

  if (anchored) horizontal = vec3{0}, vy = 0;
  const float fallingAt = -vy;
  int flags = anchored ? 0 : m->move(vec3{horizontal.x, vy, horizontal.z} * dt);
  if ((flags & CollidedAbove) && vy > 0) vy = 0;
  // What the walls let through is the speed carried into the next frame.
  vec3 moved = anchored ? vec3{0} : m->velocity();
  velocity_ = {moved.x, vy, moved.z};
  const bool landed = m->isGrounded();
  if (landed && !wasGrounded_) {
    lastLanding_ = Time::time();
    dip_ = std::max(dip_, std::min(landingDip, landingDip * fallingAt / 8));
    velocity_.y = 0;
  }
  if (landed && velocity_.y < 0) velocity_.y = 0;
  wasGrounded_ = landed;

  // Lean only while standing or crouched still enough to peek, never sprinting.
  float leanWant = 0;
  if (!sprinting_ && stance_ != Stance::Prone) leanWant = (in.leanRightHold ? 1.0f : 0.0f) - (in.leanLeftHold ? 1.0f : 0.0f);
  lean_ = math::moveTowards(lean_, leanWant, leanSpeed * dt);

  // Bob with the stride while on the ground; settle when still.
  const float spd = speed();
  if (landed && spd > 0.1f) {
    bobPhase_ = math::repeat(bobPhase_ + spd * dt / bobStride * kTwoPi, kTwoPi);
    bob_ = std::sin(bobPhase_) * bobAmount * std::min(1.0f, spd / walkSpeed);
  } else {
    bob_ = math::moveTowards(bob_, 0, bobAmount * 4 * dt);
  }
  dip_ = math::smoothDamp(dip_, 0, dipVelocity_, 0.12f, dt);
  eye_ = math::moveTowards(eye_, heightFor(stance_) - eyeBelowTop, stanceSpeed * dt);
  placeView(dt);
}

void PlayerWalker::placeView(float dt) {
  (void)dt;
  float side = lean_ * leanDistance;
  // A wall beside the head shortens the lean so the view never goes into it.
  if (std::abs(side) > 1e-3f) {
    vec3 head = transform().position() + vec3{0, eye_, 0};
    vec3 dir = transform().rotation() * vec3{side > 0 ? 1.0f : -1.0f, 0, 0};
    RaycastHit hit;
    if (Physics::raycast(head, dir, hit, std::abs(side) + 0.2f, kShotMask, QueryTriggerInteraction::Ignore))
      side = std::copysign(std::max(0.0f, hit.distance - 0.2f), side);
  }
  vec3 local{side, eye_ + bob_ - dip_, 0};
  float kick = 0;
  vec2 sway{0};
  if (ShooterPlayer* p = gameObject().getComponent<ShooterPlayer>())
    if (WeaponSet* w = p->weapons()) {
      kick = w->recoilKick();
      sway = w->swayOffset();
    }
  quat view = math::angleAxis(sway.x, math::kUp) * pitchUp(pitch_ + kick + sway.y) *
              math::angleAxis(-lean_ * leanAngle, math::kForward);
  if (camera) {
    Transform& cam = camera->transform();
    if (cam.parent() == &transform()) {
      cam.setLocalPosition(local);
      cam.setLocalRotation(view);
    } else {
      cam.setPosition(transform().position() + transform().rotation() * local);
      cam.setRotation(transform().rotation() * view);
    }
  }
  if (leanCollider) leanCollider->setPosition(transform().position() + transform().rotation() * local);
}

void PlayerWalker::describe(Describe<PlayerWalker>& d) {
  d.field("camera", &PlayerWalker::camera)
      .field("leanCollider", &PlayerWalker::leanCollider)
      .field("walkSpeed", &PlayerWalker::walkSpeed)
      .field("sprintSpeed", &PlayerWalker::sprintSpeed)
      .field("crouchSpeed", &PlayerWalker::crouchSpeed)
      .field("proneSpeed", &PlayerWalker::proneSpeed)
      .field("standHeight", &PlayerWalker::standHeight)
      .field("crouchHeight", &PlayerWalker::crouchHeight)
      .field("proneHeight", &PlayerWalker::proneHeight)
      .field("eyeBelowTop", &PlayerWalker::eyeBelowTop)
      .field("jumpHeight", &PlayerWalker::jumpHeight)
      .field("jumpInterval", &PlayerWalker::jumpInterval)
      .field("gravity", &PlayerWalker::gravity)
      .field("acceleration", &PlayerWalker::acceleration)
      .field("deceleration", &PlayerWalker::deceleration)
      .field("airControl", &PlayerWalker::airControl)
      .field("lookSensitivity", &PlayerWalker::lookSensitivity)
      .field("minPitch", &PlayerWalker::minPitch)
      .field("maxPitch", &PlayerWalker::maxPitch)
      .field("bobAmount", &PlayerWalker::bobAmount)
      .field("bobStride", &PlayerWalker::bobStride)
      .field("landingDip", &PlayerWalker::landingDip)
      .field("leanAngle", &PlayerWalker::leanAngle)
      .field("leanDistance", &PlayerWalker::leanDistance)
      .field("leanSpeed", &PlayerWalker::leanSpeed)
      .field("stanceSpeed", &PlayerWalker::stanceSpeed);
}

}  // namespace platform

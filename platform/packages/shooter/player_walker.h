#pragma once
// First-person movement on the object's CharacterMover, read from the player's input snapshot:
// walk, sprint, crouch, prone, jump and lean, with acceleration, air control and a look with
// pitch limits. The view camera is a child it places at eye height, bobbing with the stride,
// dipping on landings and kicked by the weapon's recoil. The capsule's height follows the
// stance with the feet kept where they are; standing up waits for head room.
//
// Scene data (all optional):
//   - type: PlayerWalker
//     camera: "@view:Camera"      # the view; its Transform is placed and turned here
//     leanCollider: "@lean"       # a collider object kept at the head, on layer 20
//     walkSpeed: 4.5   sprintSpeed: 7.5   crouchSpeed: 2.2   proneSpeed: 1.0   # m/s
//     standHeight: 1.8 crouchHeight: 1.15 proneHeight: 0.75 # capsule height, m
//     eyeBelowTop: 0.12
//     jumpHeight: 1.0  jumpInterval: 0.25  gravity: 20
//     acceleration: 40 deceleration: 50  airControl: 0.25
//     lookSensitivity: 1  minPitch: -80  maxPitch: 80   # degrees per unit of look input
//     bobAmount: 0.035 bobStride: 2.2 landingDip: 0.15
//     leanAngle: 14  leanDistance: 0.35  leanSpeed: 4
//     stanceSpeed: 6   # m/s the eye moves between stance heights
#include <span>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {

class Camera;
class CharacterMover;
class ShooterPlayer;
class WeaponSet;

enum class Stance { Stand, Crouch, Prone };
inline std::span<const EnumName> enumNames(Stance) {
  static const EnumName names[] = {{"Stand", 0}, {"Crouch", 1}, {"Prone", 2}};
  return names;
}

class PlayerWalker final : public Behaviour {
 public:
  Ref<Camera> camera;
  Ref<Transform> leanCollider;
  float walkSpeed = 4.5f, sprintSpeed = 7.5f, crouchSpeed = 2.2f, proneSpeed = 1.0f;
  float standHeight = 1.8f, crouchHeight = 1.15f, proneHeight = 0.75f;
  float eyeBelowTop = 0.12f;
  float jumpHeight = 1.0f, jumpInterval = 0.25f, gravity = 20;
  float acceleration = 40, deceleration = 50, airControl = 0.25f;
  float lookSensitivity = 1, minPitch = -80, maxPitch = 80;
  float bobAmount = 0.035f, bobStride = 2.2f, landingDip = 0.15f;
  float leanAngle = 14, leanDistance = 0.35f, leanSpeed = 4;
  float stanceSpeed = 6;
  // Held where it stands (a marksman's post): it still looks, crouches and leans, but neither the
  // stick, a jump nor gravity moves it until this is cleared. Set by the game, not scene data.
  bool anchored = false;

  Stance stance() const { return stance_; }
  // The speed the stance and sprint allow now.
  float targetSpeed() const;
  bool isSprinting() const { return sprinting_; }
  bool isGrounded() const;
  // Horizontal speed now, m/s.
  float speed() const;
  float yaw() const { return yaw_; }
  float pitch() const { return pitch_; }
  void setLook(float yaw, float pitch);
  // -1 leaning left … 1 leaning right.
  float lean() const { return lean_; }
  // The eye's height above the feet (before bob and dip).
  float eyeHeight() const { return eye_; }
  // The view's vertical offset from bob and landing dip now.
  float viewOffset() const { return bob_ - dip_; }
  vec3 velocity() const { return velocity_; }
  // Puts the player somewhere at once (spawn points), standing still.
  void teleport(const vec3& feet, float yaw);

  CharacterMover* mover() const;

  void start() override;
  void update() override;
  static void describe(Describe<PlayerWalker>& d);

 private:
  float heightFor(Stance s) const;
  bool roomToGrow(float toHeight) const;
  void setCapsule(float height);
  void placeView(float dt);

  Stance stance_ = Stance::Stand;
  bool sprinting_ = false;
  vec3 velocity_{0};
  float yaw_ = 0, pitch_ = 0;
  float lean_ = 0;
  float eye_ = 0;
  float bobPhase_ = 0, bob_ = 0, dip_ = 0, dipVelocity_ = 0;
  float lastLanding_ = -1e9f;
  bool wasGrounded_ = true;
  float fallSpeed_ = 0;
};

}  // namespace platform

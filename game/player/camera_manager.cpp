/*
 * Moves a camera rig of three nested transforms: the root follows a target, the pivot tilts and
 * the camera slides along its local z. onEnable builds the default state and picks the starting
 * one. The three engine callbacks all go through phase, which runs rigStep only in the callback
 * that the active state names. rigStep moves the root by follow or by the manual branch with turn,
 * then eases the pivot and the camera distance, using collisionProbe to stay clear of walls.
 */
#include "game/player/camera_manager.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "game/npc/level_link.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

using namespace platform;

namespace game {

void CameraState::describe(Describe<CameraState>& d) {
  d.field("id", &CameraState::id)
      .field("minAngle", &CameraState::minAngle)
      .field("maxAngle", &CameraState::maxAngle)
      .field("useDefualtPosition", &CameraState::useDefualtPosition)
      .field("pivotPosition", &CameraState::pivotPosition)
      .field("useDefualtCameraZ", &CameraState::useDefualtCameraZ)
      .field("cameraZ", &CameraState::cameraZ)
      .field("useDefualtFov", &CameraState::useDefualtFov)
      .field("cameraFov", &CameraState::cameraFov)
      .field("updateType", &CameraState::updateType);
}

void CameraManager::awake() {
  singelton = this;
  if (auto* camera = gameObject().getComponentInChildren<Camera>(true)) cameraTrans = &camera->transform();
}

void CameraManager::onDestroy() {
  // A newer rig may have taken the pointer in its own awake, and destroying this one must not
  // clear it.
  if (singelton == this) singelton = nullptr;
}

void CameraManager::onEnable() {
  if (LevelLink* level = LevelLink::current())
    if (GameObject* player = level->PlayerMain()) target = &player->transform();
  if (!cameraTrans) log::warnf("{}: There is No Camera Taged as Main Camera", gameObject().path());
  pivot = cameraTrans ? cameraTrans->parent() : nullptr;
  defualtState = CameraState{};
  defualtState.id = "defualt";
  defualtState.minAngle = -5;
  defualtState.maxAngle = 60;
  // The camera's local z at this moment becomes the distance for every state that sets
  // useDefualtCameraZ.
  defualtState.cameraZ = cameraTrans ? cameraTrans->localPosition().z : 0;
  if (addDefualtAsNormal) {
    CameraState normal = defualtState;
    normal.id = "Normal";
    cameraStates.push_back(normal);
  }
  // The default goes in first so that a valid state is active even when the list holds no "Normal"
  // and the ChangeState call below finds nothing.
  activeState = defualtState;
  activeStateID = activeState.id;
  if (lockCursor) {
    Input::setCursorLocked(true);
    Input::setCursorVisible(false);
  }
  targetUpdate = 2;
  isController = true;
  // Makes the next follow step jump to the target instead of gliding from wherever the rig was
  // last shown.
  placed_ = false;
  ChangeState("Normal");
}

void CameraManager::ChangeState(const std::string& stateID) {
  // An unknown name keeps the current state. The state is copied, so later edits to cameraStates
  // do not reach the active one until another change selects it.
  if (stateID == activeState.id) return;
  if (const CameraState* s = GetState(stateID)) {
    activeState = *s;
    activeStateID = s->id;
  }
}
void CameraManager::ChangeState(const std::string& stateID, bool) { ChangeState(stateID); }
void CameraManager::ChangeState(const std::string& stateID, bool, bool iscontroller) {
  // Set before the lookup, so the turn speed switches even if the state is unknown or already
  // active.
  isController = iscontroller;
  ChangeState(stateID);
}

const CameraState* CameraManager::GetState(const std::string& stateID) const {
  // With duplicate ids the first entry wins. The pointer refers into cameraStates and must not be
  // kept across a change to that list.
  for (const CameraState& s : cameraStates)
    if (s.id == stateID) return &s;
  return nullptr;
}

// The three view methods form a cycle, main to left to right and back to main: each hides the
// button just pressed and shows the one for the next view.
void CameraManager::LeftCameraON() {
  if (l_CamButton) l_CamButton->setActive(false);
  if (r_CamButton) r_CamButton->setActive(true);
  target = left_Target;
}
void CameraManager::RightCameraON() {
  if (m_CamButton) m_CamButton->setActive(true);
  if (r_CamButton) r_CamButton->setActive(false);
  target = right_Target;
}
void CameraManager::MainCameraON() {
  if (l_CamButton) l_CamButton->setActive(true);
  if (m_CamButton) m_CamButton->setActive(false);
  target = main_Target;
}

void CameraManager::update() { phase(UpdateType::Update); }
void CameraManager::lateUpdate() { phase(UpdateType::LateUpdate); }
void CameraManager::fixedUpdate() { phase(UpdateType::FixedUpdate); }

void CameraManager::phase(UpdateType type) {
  // Runs in all three callbacks, so a target that is unset or inactive, including an empty side
  // view, is replaced by the tagged player before the rig moves.
  if (!target || !target->gameObject().activeInHierarchy())
    if (GameObject* player = GameObject::findWithTag("Player")) target = &player->transform();
  if (activeState.updateType == type) rigStep();
}

// The order matters: collisionProbe reads the pivot's world position and direction, so the root
// and the pivot must be placed before the camera distance is worked out.
void CameraManager::rigStep() {
  const float dt = Time::deltaTime();
  Transform& rig = transform();
  // Only the manual branch below uses this point; follow reads the target itself, so
  // targetPosOffset has no effect there. Without a target the last point is kept.
  if (target) targetPosition = target->position() + targetPosOffset;
  if (isSmoothFollow) {
    follow(dt);
  } else {
    // Covers a share of the remaining way: a step of 0.02 s at speed 5 moves a tenth of it. The
    // clamp keeps a long frame from overshooting.
    rig.setPosition(glm::mix(rig.position(), targetPosition, std::clamp(dt * moveSpeed, 0.0f, 1.0f)));
    if (!holdCamera) turn();
  }
  // Pivot offset and camera distance fall back to the default state independently, each by its own
  // flag.
  const CameraState& p = activeState.useDefualtPosition ? defualtState : activeState;
  if (pivot) pivot->setLocalPosition(glm::mix(pivot->localPosition(), p.pivotPosition, std::clamp(dt * 5, 0.0f, 1.0f)));
  const CameraState& z = activeState.useDefualtCameraZ ? defualtState : activeState;
  if (cameraTrans) {
    float allowed = collisionProbe(z.cameraZ);
    vec3 local = cameraTrans->localPosition();
    local.z = math::lerp(local.z, allowed, dt * 5);
    cameraTrans->setLocalPosition(local);
  }
  targetUpdate = static_cast<int>(activeState.updateType);
}

void CameraManager::follow(float dt) {
  Transform& rig = transform();
  // The facing comes from the target's step pose, not its drawn one: what the target does next
  // is steered by this rig's facing, and that must not depend on how the frame is drawn.
  vec3 f = target ? target->forward() : math::kForward;
  // Flattened so that slopes do not pitch the rig. A target facing straight up or down leaves a
  // zero vector, which cannot be normalised, hence the fallback direction.
  f.y = 0;
  f = glm::length(f) > 0 ? glm::normalize(f) : math::kForward;
  // The tilt is fixed at 10 degrees here; the state's tilt limits apply only in turn.
  if (pivot) pivot->setLocalRotation(math::euler(10, 0, 0));
  // Kept in a local because placed_ changes below, while the rotation at the end still needs the
  // earlier answer.
  const bool snap = !placed_;
  if (target) {
    const vec3 at = Physics::drawnPose(*target).position;
    if (snap || followSmoothTime <= 0 || glm::distance(rig.position(), at) > snapDistance) {
      rig.setPosition(at);
      // Drops the spring's speed from before the jump, which would otherwise push the root off the
      // target on the next step.
      followVelocity_ = vec3(0);
    } else {
      vec3 p = math::smoothDamp(rig.position(), at, followVelocity_, followSmoothTime, dt);
      const vec3 lag = p - at;
      // Keeps the direction of the lag but cuts its length: 1.5 behind with a limit of 1 becomes
      // exactly 1 behind.
      if (glm::length(lag) > maxFollowLag) p = at + glm::normalize(lag) * maxFollowLag;
      rig.setPosition(p);
    }
    // Set only once there was a target, so a rig shown without one still snaps when it appears.
    placed_ = true;
  }
  // Shown behind a target that faces anywhere, the view starts behind it rather than swinging
  // round to it once play begins.
  rig.setRotation(snap ? math::lookRotation(f) : math::slerp(rig.rotation(), math::lookRotation(f), dt * 5));
}

void CameraManager::turn() {
  x = Input::getAxis("Mouse X") + offsetX;
  // offsetY, which OnHit sets, is added on every step until it is set to something else.
  y = Input::getAxis("Mouse Y") + offsetY;
  const float s = isController ? turnSpeedController : turnSpeed;
  const float dt = Time::deltaTime();
  if (turnSmooth > 0) {
    smoothX = math::smoothDamp(smoothX, x, smoothXvelocity, turnSmooth, dt);
    smoothY = math::smoothDamp(smoothY, y, smoothYvelocity, turnSmooth, dt);
  } else {
    smoothX = x;
    smoothY = y;
  }
  lookAngle += smoothX * s;
  if (lookAngle > 360) {
    lookAngle = 0;
  } else if (lookAngle < -360) {
    lookAngle = 0;  // and no yaw this frame
  } else {
    transform().setRotation(math::slerp(transform().rotation(), math::euler(0, lookAngle, 0), dt * 5));
  }
  // The lower bound is the negated minAngle: the default state's -5 and 60 allow 5 to 60, while 5
  // and 40 allow -5 to 40. A state must keep -minAngle at or below maxAngle, as std::clamp
  // requires.
  tiltAngle = std::clamp(tiltAngle - smoothY * s, -activeState.minAngle, activeState.maxAngle);
  if (pivot) pivot->setLocalRotation(math::euler(tiltAngle, 0, 0));
}

float CameraManager::collisionProbe(float wantedZ) const {
  if (!pivot) return wantedZ;
  const float w = std::fabs(wantedZ);
  const vec3 o = pivot->position();
  const vec3 b = -pivot->forward();
  RaycastHit hit;
  // Trigger volumes (a level's zones, a prisoner's reach) are not walls.
  constexpr auto solid = QueryTriggerInteraction::Ignore;
  // A wall straight behind the pivot decides alone. Dividing by 1.5 leaves a margin: a hit 3 units
  // away gives a local z of -2, negative because the camera sits behind the pivot.
  if (Physics::raycast(o, b, hit, w, ignoreLayers, solid)) return -glm::distance(o, hit.point) / 1.5f;
  float allowed = wantedZ;
  const Transform& cam = cameraTrans ? *cameraTrans : transform();
  // Only the directions count, since each is normalised before its ray of length 1 is cast.
  const vec3 sides[] = {cam.right() / 4.0f, -cam.right() / 4.0f, cam.up() / 4.0f, -cam.up() / 4.0f};
  for (int i = 0; i < 5; ++i) {
    // Five points from the pivot to the wanted distance: for 4 units they lie at 0, 1, 2, 3 and 4.
    // A later hit overwrites an earlier one, so the farthest blocked point sets the result.
    vec3 probe = o + b * (i * w * 0.25f);
    for (const vec3& side : sides)
      if (Physics::raycast(probe, glm::normalize(side), 1, ignoreLayers, solid)) allowed = -glm::distance(o, probe) / 1.5f;
  }
  return allowed;
}

void CameraManager::describe(Describe<CameraManager>& d) {
  using C = CameraManager;
  // ChangeState is overloaded, so the scene-callable method of that name is bound to
  // changeStateByName, which has a single signature.
  d.field("holdCamera", &C::holdCamera)
      .field("addDefualtAsNormal", &C::addDefualtAsNormal)
      .field("target", &C::target)
      .field("main_Target", &C::main_Target)
      .field("left_Target", &C::left_Target)
      .field("right_Target", &C::right_Target)
      .field("activeStateID", &C::activeStateID)
      .field("moveSpeed", &C::moveSpeed)
      .field("turnSpeed", &C::turnSpeed)
      .field("turnSpeedController", &C::turnSpeedController)
      .field("turnSmooth", &C::turnSmooth)
      .field("isController", &C::isController)
      .field("isSmoothFollow", &C::isSmoothFollow)
      .field("followSmoothTime", &C::followSmoothTime)
      .field("maxFollowLag", &C::maxFollowLag)
      .field("snapDistance", &C::snapDistance)
      .field("lockCursor", &C::lockCursor)
      .field("l_CamButton", &C::l_CamButton)
      .field("r_CamButton", &C::r_CamButton)
      .field("m_CamButton", &C::m_CamButton)
      .field("pivot", &C::pivot)
      .field("cameraTrans", &C::cameraTrans)
      .field("ignoreLayers", &C::ignoreLayers)
      .field("targetPosition", &C::targetPosition)
      .field("targetPosOffset", &C::targetPosOffset)
      .field("lookAngle", &C::lookAngle)
      .field("tiltAngle", &C::tiltAngle)
      .field("offsetY", &C::offsetY)
      .field("offsetX", &C::offsetX)
      .field("cameraStates", &C::cameraStates)
      .field("targetUpdate", &C::targetUpdate)
      .method("ChangeState", &C::changeStateByName)
      .method("LeftCameraON", &C::LeftCameraON)
      .method("RightCameraON", &C::RightCameraON)
      .method("MainCameraON", &C::MainCameraON)
      .method("OnHit", &C::OnHit);
}

}  // namespace game

#pragma once
// The third-person rig of the companion big cat: the root follows the target and turns about
// the vertical, a pivot child tilts, and the camera below the pivot slides along its local z to
// keep its distance without cutting through walls. Named states (CameraState) set the tilt
// limits, pivot offset, distance and the update phase the rig runs in. In the automatic follow
// (`isSmoothFollow`, the default) it snaps to the target and turns to its flat facing; in manual
// mode "Mouse X" and "Mouse Y" turn it.
//
// The automatic follow goes after the target as it is drawn this frame (a body is drawn between
// its physics steps), so the two move together on screen. With `followSmoothTime` above 0 the
// root rides a critically damped spring to the target instead of sitting on it, never more than
// `maxFollowLag` metres behind: kerbs and the ground probe's steps do not jolt the view, and the
// target never drops out of the middle of it. Showing the rig, or a jump further than
// `snapDistance` in one step, puts it straight on the target, facing the target's way.
//
// Scene data:
//   - type: CameraManager
//     addDefualtAsNormal: true
//     ignoreLayers: 1            # what the distance probes hit
//     targetPosOffset: [0, 1, 0]
//     followSmoothTime: 0.06       # metres of lag per m/s the target runs
//     cameraStates: [{id: Close, minAngle: 5, maxAngle: 40, pivotPosition: [0, 1.4, 0], cameraZ: -3, updateType: LateUpdate}]
#include <string>
#include <vector>

#include "game/player/camera_state.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class CameraManager final : public platform::Behaviour {
 public:
  bool holdCamera = false;
  bool addDefualtAsNormal = false;
  platform::Ref<platform::Transform> target;
  platform::Ref<platform::Transform> main_Target, left_Target, right_Target;
  std::string activeStateID;
  float moveSpeed = 5;
  float turnSpeed = 1.5f;
  float turnSpeedController = 5.5f;
  float turnSmooth = 0.1f;
  bool isController = false;
  bool isSmoothFollow = true;
  float followSmoothTime = 0;  // 0: the root sits on the target
  float maxFollowLag = 1;
  float snapDistance = 8;
  bool lockCursor = false;
  platform::Ref<platform::GameObject> l_CamButton, r_CamButton, m_CamButton;
  platform::Ref<platform::Transform> pivot;
  platform::Ref<platform::Transform> cameraTrans;
  static inline CameraManager* singelton = nullptr;
  int ignoreLayers = 0;
  platform::vec3 targetPosition{0};
  platform::vec3 targetPosOffset{0};
  float x = 0, y = 0;
  float lookAngle = 0, tiltAngle = 0;
  float offsetY = 0, offsetX = 0;
  float smoothX = 0, smoothY = 0, smoothXvelocity = 0, smoothYvelocity = 0;
  std::vector<CameraState> cameraStates;
  CameraState activeState, defualtState;
  int targetUpdate = 0;

  void ChangeState(const std::string& stateID);
  void ChangeState(const std::string& stateID, bool doSmoothCam);
  void ChangeState(const std::string& stateID, bool doSmoothCam, bool iscontroller);
  const CameraState* GetState(const std::string& stateID) const;
  void LeftCameraON();
  void RightCameraON();
  void MainCameraON();
  void OnHit(float value) { offsetY = value; }
  // The camera's allowed local z for a wanted one: shortened when something is behind the pivot.
  float collisionProbe(float wantedZ) const;

  void awake() override;
  void onEnable() override;
  void onDestroy() override;
  void update() override;
  void lateUpdate() override;
  void fixedUpdate() override;
  static void describe(platform::Describe<CameraManager>& d);

 private:
  void phase(UpdateType type);
  void rigStep();
  void turn();
  void changeStateByName(const std::string& stateID) { ChangeState(stateID); }
  void follow(float dt);

  bool placed_ = false;  // the follow has put the root on the target since the rig was shown
  platform::vec3 followVelocity_{0};
};

}  // namespace game

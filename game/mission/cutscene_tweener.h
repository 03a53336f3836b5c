#pragma once
// A camera tour: flies the camera through a looping list of segments, each from a start node to
// an end node, holds a second between them, and turns the sky slowly while it runs.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"

namespace game {

struct TransitionTween {
  platform::Ref<platform::Transform> startingTransform;
  platform::Ref<platform::Transform> endingTransform;
  float tweenDuration = 3;
  static void describe(platform::Describe<TransitionTween>& d);
};

class CutsceneTweener : public platform::Behaviour {
 public:
  platform::Ref<platform::Transform> cameraObject;
  std::vector<TransitionTween> CameraTransform;
  int index = 0;

  void onEnable() override;
  void update() override;
  void ChangeCamera();
  platform::Routine NextCamera();

  static void describe(platform::Describe<CutsceneTweener>& d);

 private:
  void cutToStart();
  float shownAt_ = 0;
};

}  // namespace game

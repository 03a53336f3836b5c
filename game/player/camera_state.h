#pragma once
// One named mode of the companion's follow camera: tilt limits, pivot offset, camera distance
// and the update phase the rig runs in.
#include <span>
#include <string>

#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace game {

enum class UpdateType { Update = 0, LateUpdate = 1, FixedUpdate = 2 };
inline std::span<const platform::EnumName> enumNames(UpdateType) {
  static const platform::EnumName names[] = {{"Update", 0}, {"LateUpdate", 1}, {"FixedUpdate", 2}};
  return names;
}

struct CameraState {
  std::string id;
  float minAngle = 0, maxAngle = 0;  // the tilt stays in [-minAngle, maxAngle] degrees
  bool useDefualtPosition = false;
  platform::vec3 pivotPosition{0};
  bool useDefualtCameraZ = false;
  float cameraZ = 0;  // negative: behind the pivot
  bool useDefualtFov = false;
  float cameraFov = 0;
  UpdateType updateType = UpdateType::Update;

  static void describe(platform::Describe<CameraState>& d);
};

}  // namespace game

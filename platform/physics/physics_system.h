#pragma once
// Runs the physics world in the engine's frame: one Bullet step per engine physics step, the
// drawn poses of moving bodies between steps, the debug view (F3) and the world's reset when a
// scene loads.
//
// Drawing between steps: physics runs at fixedDeltaTime (50 Hz) while frames come at 60 Hz, so
// in the render phase each interpolated body and mover is put at the pose between its last two
// step poses that the time left in the step accumulator gives; at the end of the frame the step
// pose is put back. Game code (every phase before render) only ever sees step poses.
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace platform {

class Transform;

class PhysicsSystem final : public System {
 public:
  // Before every other render system (the renderer is at 1000).
  static constexpr int kOrder = -100;

  void physicsStep(float dt) override;
  void render() override;
  void endOfFrame() override;
  void sceneUnloading() override;

  // The debug view: colliders, triggers and contacts drawn over the scene.
  static bool debugView;
  // Whether the render phase draws moving bodies between steps (off: they draw at step poses).
  static bool interpolate;

  // Puts interpolated poses in place / back; render() and endOfFrame() call them.
  void applyRenderPoses();
  void restoreStepPoses();

 private:
  void drawDebug();
  struct Saved {
    Ref<Transform> transform;
    vec3 stepPosition, drawnPosition;
    quat stepRotation, drawnRotation;
  };
  std::vector<Saved> saved_;
};

}  // namespace platform

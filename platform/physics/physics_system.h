#pragma once
// Runs the physics world in the engine's frame: one Bullet step per engine physics step, the
// drawn poses of moving bodies between steps, the debug view (F3) and the world's reset when a
// scene loads.
//
// Drawing between steps: physics runs at fixedDeltaTime (50 Hz) while frames come at 60 Hz, so
// in the render phase each interpolated body and mover is put at the pose between its last two
// step poses that the time left in the step accumulator gives; after the renderer has drawn,
// the step pose is put back. Game code (every phase before render) only ever sees step poses.
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"

namespace platform {

class Transform;

class PhysicsSystem final : public System {
 public:
  // Before every other render system (the renderer is at 1000).
  static constexpr int kOrder = -100;
  // After every render system: puts step poses back before end-of-frame routines run.
  static constexpr int kRestoreOrder = 1 << 20;

  PhysicsSystem() { restorer_.owner = this; }
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  void physicsStep(float dt) override;
  void render() override;
  void endOfFrame() override;
  void sceneUnloading() override;
  void objectLayerChanged(GameObject& object) override;

  // The debug view: colliders, triggers and contacts drawn over the scene.
  static bool debugView;
  // Whether the render phase draws moving bodies between steps (off: they draw at step poses).
  static bool interpolate;
  // Physics::drawnPose: the pose render() gives `t` this frame.
  static DrawnPose drawnPose(const Transform& t);

  // Puts interpolated poses in place / back: render() puts them, the restorer (installed at
  // kRestoreOrder) takes them back at the end of the render phase; endOfFrame() does it when
  // the restorer is not installed.
  void applyRenderPoses();
  void restoreStepPoses();
  System& restorer() { return restorer_; }

 private:
  void drawDebug();
  struct Saved {
    Ref<Transform> transform;
    vec3 stepPosition, drawnPosition;
    quat stepRotation, drawnRotation;
  };
  std::vector<Saved> saved_;
  struct Restorer final : System {
    PhysicsSystem* owner = nullptr;
    void render() override { owner->restoreStepPoses(); }
  };
  Restorer restorer_;
};

}  // namespace platform

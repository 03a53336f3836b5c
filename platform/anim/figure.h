#pragma once
// A figure: a rig's bones as scene nodes under this object, each carrying its primitive limbs
// (rigid, no skinning). Each frame (presentation phase) the animation system poses the bones from
// the object's Animator when it runs a graph, otherwise from its Animation's clips, then applies
// the Animator's IK goals and look-at. With neither posing it, the bones keep what they were
// given (a ragdoll drives them itself).
//
// Scene data:
//   - type: Figure
//     rig: humanoid                                   # content/anims/humanoid.rig.yaml
//     paint: [{part: uniform, material: "material:gang_red"}, {part: skin, colour: [0.5, 0.35, 0.25]}]
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/pose.h"
#include "platform/core/assets.h"
#include "platform/core/component.h"

namespace platform {

class Animation;
class Animator;

// Repaints one part of the rig: `material` when set, otherwise `colour`.
struct FigurePaint {
  std::string part;
  Asset<Material> material;
  Colour colour;
  static void describe(Describe<FigurePaint>& d);
};

class Figure final : public Behaviour {
 public:
  std::string rig;
  std::vector<FigurePaint> paint;
  // Moves this object by the clips' root motion.
  bool applyRootMotion = false;

  // Null until the rig has loaded (at awake); a rig that did not load is logged once.
  const anim::RigDef* rigDef() const { return rig_; }
  // A bone's node by name (null when there is none).
  Transform* bone(std::string_view name) const;
  Transform* bone(int index) const;

  // Wears another paint set (a skin) from now on; a built figure is repainted at once.
  void repaint(std::vector<FigurePaint> newPaint);

  void awake() override;
  void onEnable() override;

  static void describe(Describe<Figure>& d);

 private:
  friend class AnimationSystem;
  bool build();
  void adoptOrCreate();
  void paintLimbs();
  // Samples the sources and writes the bones; false when nothing posed it this frame.
  void pose(Animator* animator, Animation* animation);

  const anim::RigDef* rig_ = nullptr;
  bool built_ = false;
  std::string builtFor_;  // the rig name the bones were built for
  bool enlisted_ = false;
  std::vector<Ref<Transform>> bones_;
  // Scratch kept between frames so posing allocates nothing.
  anim::PoseAccumulator accumulator_;
  anim::PoseDeltas deltas_;
  std::vector<quat> localRotation_;
  std::vector<vec3> localPosition_;
  anim::ModelPose model_;
};

}  // namespace platform

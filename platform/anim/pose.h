#pragma once
// Poses of one rig: the weighted sum of the clips that play on it, then inverse kinematics in
// figure space. Rotations blend by normalised weighted sums (all keys are deltas close to rest,
// so they sit in one hemisphere); keys interpolate by slerp.
#include <cstdint>
#include <vector>

#include "platform/anim/anim_data.h"

namespace platform::anim {

// Per bone: true where a layer may pose. Empty means every bone.
using BoneMask = std::vector<uint8_t>;
BoneMask buildMask(const RigDef& rig, const std::vector<std::string>& roots);

// The delta a clip gives one bone at a time (rest when it has no keys for it).
quat sampleRotation(const std::vector<RotationKey>& keys, float time, float length, bool loops);
vec3 samplePosition(const std::vector<PositionKey>& keys, float time, float length, bool loops);

class PoseAccumulator {
 public:
  void reset(std::size_t bones);
  // Adds `clip` at its own time `time` with `weight` on the bones it keys (inside `mask`).
  void add(const ClipDef& clip, float time, float weight, const BoneMask* mask = nullptr);
  std::size_t size() const { return rotationWeight_.size(); }
  float rotationWeight(std::size_t b) const { return rotationWeight_[b]; }
  float positionWeight(std::size_t b) const { return positionWeight_[b]; }
  // The blended delta; where the clips' weights sum below 1, rest fills the remainder.
  quat rotation(std::size_t b) const;
  vec3 position(std::size_t b) const;
  // The clips' blend alone, without rest (for layers drawn over another).
  quat rotationOnly(std::size_t b) const;
  vec3 positionOnly(std::size_t b) const;

 private:
  std::vector<vec4> rotation_;
  std::vector<float> rotationWeight_;
  std::vector<vec3> position_;
  std::vector<float> positionWeight_;
};

// Local deltas from rest for every bone.
struct PoseDeltas {
  std::vector<quat> rotation;
  std::vector<vec3> position;
  void reset(std::size_t bones);
  // This pose from a base layer's accumulator.
  void setFrom(const PoseAccumulator& acc);
  // Draws `acc` over this pose with `weight`, only where the layer's clips key bones.
  void overlay(const PoseAccumulator& acc, float weight, const BoneMask* mask);
};

// Placement of every bone in the figure's own space (its object's local axes).
struct ModelPose {
  std::vector<quat> rotation;
  std::vector<vec3> position;
  // Forward kinematics of local rotations and positions.
  void compute(const RigDef& rig, const std::vector<quat>& localRotation, const std::vector<vec3>& localPosition);
  // Local rotation of bone `b` from its model rotation and its parent's.
  quat localRotation(const RigDef& rig, int b) const;
};

struct IKTarget {
  vec3 position{0};
  quat rotation{1, 0, 0, 0};
  float positionWeight = 0;
  float rotationWeight = 0;
};

// Two-bone IK on `chain`: the end bone reaches the target if it can; a target out of reach
// straightens the limb and points it at the target. Updates the three bones' model placement.
void solveTwoBone(const IKChainDef& chain, const IKTarget& target, ModelPose& pose);
// Turns the head bone (its +Z) towards `point` by `weight`, at most `maxAngle` degrees.
void lookAt(int head, const vec3& point, float weight, float maxAngle, ModelPose& pose);

}  // namespace platform::anim

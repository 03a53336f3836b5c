#pragma once
// The parameter-driven animation controller: bool, float, int and trigger parameters, damped
// floats, a state graph (content/anims/<graph>.graph.yaml) and inverse-kinematics goals.
//
// Graph: layers of states, each state a clip or a 1-D blend of clips by a float parameter;
// transitions on parameter conditions with cross-fade times and exit times; transitions from any
// state; layers over the first one limited to a bone mask (an upper body that aims while the legs
// run) with a weight. A trigger stays set until a transition that names it is taken, which
// consumes it (or until resetTrigger). Without a graph nothing consumes triggers.
//
// Each frame (presentation phase): the graph advances by game time × speed and takes at most
// one transition per layer; then, with `ikPass`, every component of the object implementing
// AnimatorIKReceiver gets onAnimatorIK(0) and may set goals and weights; then a Figure on the
// object is posed from the graph and its limbs reach the goals (two-bone IK), the head turns to
// the look-at point.
//
// Scene data:
//   - type: Animator
//     graph: humanoid
//     parameters: [{name: Speed, kind: Float}, {name: Dead, kind: Bool}, {name: Fire, kind: Trigger}]
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

namespace anim {
struct ConditionDef;
struct GraphDef;
struct StateDef;
struct RigDef;
class PoseAccumulator;
struct PoseDeltas;
}  // namespace anim

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
inline std::span<const EnumName> enumNames(AnimatorParameterType) {
  static const EnumName names[] = {{"Float", 0}, {"Int", 1}, {"Bool", 2}, {"Trigger", 3}};
  return names;
}

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };
inline std::span<const EnumName> enumNames(AvatarIKGoal) {
  static const EnumName names[] = {{"LeftFoot", 0}, {"RightFoot", 1}, {"LeftHand", 2}, {"RightHand", 3}};
  return names;
}

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
  static void describe(Describe<AnimatorParameter>& d);
};

// Implemented by components that pose limbs in the animator's IK pass.
class AnimatorIKReceiver {
 public:
  virtual ~AnimatorIKReceiver() = default;
  virtual void onAnimatorIK(int layerIndex) = 0;
};

struct IKGoalState {
  vec3 position{0};
  quat rotation{1, 0, 0, 0};
  float positionWeight = 0;
  float rotationWeight = 0;
};

class Animator final : public Behaviour {
 public:
  std::vector<AnimatorParameter> parameters;  // the graph's own are added to these
  std::string graph;
  float speed = 1;
  bool ikPass = true;

  // A parameter that is not declared, or is declared with another type, is logged once and
  // left alone; reading it gives 0 / false.
  void setFloat(std::string_view name, float value);
  // Moves the parameter towards `value` with a critically damped spring of `dampTime` seconds,
  // by one step of `deltaTime` (the caller's frame time).
  void setFloat(std::string_view name, float value, float dampTime, float deltaTime);
  float getFloat(std::string_view name) const;
  void setInt(std::string_view name, int value);
  int getInt(std::string_view name) const;
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool getTrigger(std::string_view name) const;
  bool hasParameter(std::string_view name) const;

  void setIKPosition(AvatarIKGoal goal, vec3 position);
  void setIKRotation(AvatarIKGoal goal, quat rotation);
  // Weights are clamped to 0..1.
  void setIKPositionWeight(AvatarIKGoal goal, float weight);
  void setIKRotationWeight(AvatarIKGoal goal, float weight);
  vec3 getIKPosition(AvatarIKGoal goal) const { return goal_(goal).position; }
  quat getIKRotation(AvatarIKGoal goal) const { return goal_(goal).rotation; }
  float getIKPositionWeight(AvatarIKGoal goal) const { return goal_(goal).positionWeight; }
  float getIKRotationWeight(AvatarIKGoal goal) const { return goal_(goal).rotationWeight; }

  // Head look-at: the point (world) and how far the head turns to it (0..1).
  void setLookAtPosition(vec3 position) { lookAtPosition_ = position; }
  void setLookAtWeight(float weight) { lookAtWeight_ = math::clamp01(weight); }
  vec3 getLookAtPosition() const { return lookAtPosition_; }
  float getLookAtWeight() const { return lookAtWeight_; }

  // The graph (false when none is named or it did not load; that is logged once).
  bool hasGraph();
  int layerCount();
  int layerIndex(std::string_view name);  // -1 when there is none
  std::string currentStateName(int layer = 0);
  bool isInState(std::string_view state, int layer = 0);
  bool isInTransition(int layer = 0);
  // Of the current state: 0 at its start, 1 at the end of its first pass, 2.5 half-way in the third.
  float normalizedTime(int layer = 0);
  void setLayerWeight(int layer, float weight);
  float getLayerWeight(int layer);
  // Enters a state at once, or cross-fading over `blend` seconds, whatever the transitions say.
  void play(std::string_view state, int layer = 0);
  void crossFade(std::string_view state, float blend, int layer = 0);

  void awake() override;
  void onEnable() override;

  static void describe(Describe<Animator>& d);

 private:
  friend class AnimationSystem;
  friend class Figure;
  struct Slot {
    float f = 0;
    int i = 0;
    bool b = false;
    float velocity = 0;  // of the damped float
  };
  Slot* slot(std::string_view name, AnimatorParameterType type, const char* action);
  const Slot* slot(std::string_view name, AnimatorParameterType type) const;
  void ensureSlots() const;
  void runIKPass();
  // The graph's pose for `rig` into `deltas` (false without a graph); `root` gets the frame's
  // root motion.
  bool samplePose(const anim::RigDef& rig, anim::PoseAccumulator& scratch, anim::PoseDeltas& deltas, vec3& root);
  bool hasIKWork() const;

  struct ActiveState {
    int state = 0;
    double time = 0;      // normalised, unbounded
    double previous = 0;  // at the frame before
    float weight = 0;
    float target = 1;
    float rate = 0;  // weight per second; 0 = settled
  };
  struct LayerRun {
    std::vector<ActiveState> active;  // the last is the current state
    float weight = 1;
    std::vector<uint8_t> mask;
    const anim::RigDef* maskRig = nullptr;
  };
  bool bindGraph();
  void advanceGraph(float dt);
  bool conditionsHold(const std::vector<anim::ConditionDef>& conditions) const;
  void consumeTriggers(const std::vector<anim::ConditionDef>& conditions);
  void enter(std::size_t layer, int state, float blend);
  float stateLength(const anim::StateDef& state) const;
  void fireEvents(std::size_t layer);
  int stateIndex(std::size_t layer, std::string_view name) const;
  const IKGoalState& goal_(AvatarIKGoal g) const { return goals_[static_cast<std::size_t>(g)]; }
  IKGoalState& goal_(AvatarIKGoal g) { return goals_[static_cast<std::size_t>(g)]; }
  // Described wrappers for event and button bindings.
  void setTriggerByName(const std::string& name) { setTrigger(name); }
  void resetTriggerByName(const std::string& name) { resetTrigger(name); }
  void playByName(const std::string& state) { play(state); }

  mutable std::vector<Slot> slots_;  // filled from the declared defaults on first use
  std::array<IKGoalState, 4> goals_{};
  vec3 lookAtPosition_{0};
  float lookAtWeight_ = 0;
  std::vector<std::string> warned_;
  bool enlisted_ = false;
  const anim::GraphDef* graph_ = nullptr;
  std::string boundGraph_;  // the name graph_ was bound for
  bool graphTried_ = false;
  std::vector<int> parameterSlot_;  // graph parameter → index into `parameters`
  std::size_t parameterCount_ = 0;  // of `parameters` when bound
  std::vector<LayerRun> layers_;
};

}  // namespace platform

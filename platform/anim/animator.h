#pragma once
// The parameter-driven animation controller: bool, float, int and trigger parameters declared in
// scene data, damped floats, and inverse-kinematics goals. There is no state graph behind it, so
// nothing consumes a trigger: it stays set until resetTrigger.
//
// Each frame (presentation phase) an enabled animator with `ikPass` runs its IK pass: every
// component of its object that implements AnimatorIKReceiver gets onAnimatorIK(0), and may set
// goals and weights. The goals are kept for whoever poses the body (the renderer, the game).
//
// Scene data:
//   - type: Animator
//     parameters: [{name: Speed, kind: Float}, {name: Dead, kind: Bool}, {name: Fire, kind: Trigger}]
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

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
  std::vector<AnimatorParameter> parameters;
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

  void awake() override;
  void onEnable() override;

  static void describe(Describe<Animator>& d);

 private:
  friend class AnimationSystem;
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
  const IKGoalState& goal_(AvatarIKGoal g) const { return goals_[static_cast<std::size_t>(g)]; }
  IKGoalState& goal_(AvatarIKGoal g) { return goals_[static_cast<std::size_t>(g)]; }
  // Described wrappers for event and button bindings.
  void setTriggerByName(const std::string& name) { setTrigger(name); }
  void resetTriggerByName(const std::string& name) { resetTrigger(name); }

  mutable std::vector<Slot> slots_;  // filled from the declared defaults on first use
  std::array<IKGoalState, 4> goals_{};
  std::vector<std::string> warned_;
  bool enlisted_ = false;
};

}  // namespace platform

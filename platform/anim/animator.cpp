#include "platform/anim/animator.h"

#include <algorithm>

#include "platform/anim/animation_system.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace platform {
namespace {

const char* typeName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float: return "Float";
    case AnimatorParameterType::Int: return "Int";
    case AnimatorParameterType::Bool: return "Bool";
    case AnimatorParameterType::Trigger: return "Trigger";
  }
  return "?";
}

}  // namespace

void AnimatorParameter::describe(Describe<AnimatorParameter>& d) {
  d.field("name", &AnimatorParameter::name)
      .field("kind", &AnimatorParameter::type)
      .field("defaultFloat", &AnimatorParameter::defaultFloat)
      .field("defaultInt", &AnimatorParameter::defaultInt)
      .field("defaultBool", &AnimatorParameter::defaultBool);
}

void Animator::ensureSlots() const {
  if (slots_.size() == parameters.size()) return;
  std::size_t had = slots_.size();
  slots_.resize(parameters.size());
  for (std::size_t i = had; i < parameters.size(); ++i) {
    slots_[i].f = parameters[i].defaultFloat;
    slots_[i].i = parameters[i].defaultInt;
    slots_[i].b = parameters[i].defaultBool;
  }
}

Animator::Slot* Animator::slot(std::string_view name, AnimatorParameterType type, const char* action) {
  ensureSlots();
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name != name) continue;
    if (parameters[i].type == type) return &slots_[i];
    std::string key = std::string(name) + "#" + typeName(type);
    if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
      warned_.push_back(key);
      log::warnf("animator: {} cannot {} '{}': it is a {} parameter, not {}", gameObject().path(), action, name,
                 typeName(parameters[i].type), typeName(type));
    }
    return nullptr;
  }
  std::string key(name);
  if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
    warned_.push_back(key);
    log::warnf("animator: {} has no parameter '{}' to {}", gameObject().path(), name, action);
  }
  return nullptr;
}

const Animator::Slot* Animator::slot(std::string_view name, AnimatorParameterType type) const {
  ensureSlots();
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name && parameters[i].type == type) return &slots_[i];
  return nullptr;
}

void Animator::setFloat(std::string_view name, float value) {
  if (Slot* s = slot(name, AnimatorParameterType::Float, "set")) {
    s->f = value;
    s->velocity = 0;
  }
}

void Animator::setFloat(std::string_view name, float value, float dampTime, float deltaTime) {
  Slot* s = slot(name, AnimatorParameterType::Float, "set");
  if (!s) return;
  if (dampTime <= 0) {
    s->f = value;
    s->velocity = 0;
    return;
  }
  s->f = math::smoothDamp(s->f, value, s->velocity, dampTime, deltaTime);
}

float Animator::getFloat(std::string_view name) const {
  const Slot* s = slot(name, AnimatorParameterType::Float);
  return s ? s->f : 0.0f;
}

void Animator::setInt(std::string_view name, int value) {
  if (Slot* s = slot(name, AnimatorParameterType::Int, "set")) s->i = value;
}
int Animator::getInt(std::string_view name) const {
  const Slot* s = slot(name, AnimatorParameterType::Int);
  return s ? s->i : 0;
}
void Animator::setBool(std::string_view name, bool value) {
  if (Slot* s = slot(name, AnimatorParameterType::Bool, "set")) s->b = value;
}
bool Animator::getBool(std::string_view name) const {
  const Slot* s = slot(name, AnimatorParameterType::Bool);
  return s && s->b;
}
void Animator::setTrigger(std::string_view name) {
  if (Slot* s = slot(name, AnimatorParameterType::Trigger, "set")) s->b = true;
}
void Animator::resetTrigger(std::string_view name) {
  if (Slot* s = slot(name, AnimatorParameterType::Trigger, "reset")) s->b = false;
}
bool Animator::getTrigger(std::string_view name) const {
  const Slot* s = slot(name, AnimatorParameterType::Trigger);
  return s && s->b;
}
bool Animator::hasParameter(std::string_view name) const {
  return std::any_of(parameters.begin(), parameters.end(), [&](const AnimatorParameter& p) { return p.name == name; });
}

void Animator::setIKPosition(AvatarIKGoal goal, vec3 position) { goal_(goal).position = position; }
void Animator::setIKRotation(AvatarIKGoal goal, quat rotation) { goal_(goal).rotation = rotation; }
void Animator::setIKPositionWeight(AvatarIKGoal goal, float weight) { goal_(goal).positionWeight = math::clamp01(weight); }
void Animator::setIKRotationWeight(AvatarIKGoal goal, float weight) { goal_(goal).rotationWeight = math::clamp01(weight); }

void Animator::runIKPass() {
  GameObject& go = gameObject();
  std::vector<Ref<Component>> receivers;
  for (auto& c : go.components())
    if (dynamic_cast<AnimatorIKReceiver*>(c.get())) receivers.emplace_back(c.get());
  for (auto& ref : receivers) {
    Component* c = ref.get();
    if (!c) continue;
    // Like every per-frame hook, a disabled or hidden behaviour sits the pass out.
    if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
    auto* r = dynamic_cast<AnimatorIKReceiver*>(c);
    Engine::current().guard(c, "onAnimatorIK", [r] { r->onAnimatorIK(0); });
  }
}

void Animator::awake() { ensureSlots(); }

void Animator::onEnable() {
  if (!enlisted_) {
    enlisted_ = true;
    AnimationSystem::enlist(*this);
  }
}

void Animator::describe(Describe<Animator>& d) {
  d.field("parameters", &Animator::parameters)
      .field("speed", &Animator::speed)
      .field("ikPass", &Animator::ikPass)
      .method("setTrigger", &Animator::setTriggerByName)
      .method("resetTrigger", &Animator::resetTriggerByName);
}

}  // namespace platform

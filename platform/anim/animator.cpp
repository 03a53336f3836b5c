/*
 * Stores typed parameters and runs a layered state graph on them: each layer fades between its
 * active states, fires clip events and takes transitions whose conditions hold. bindGraph ties the
 * graph to the object on first need, adding the graph's parameters to the declared ones and
 * entering each layer's default state. Game code writes parameter slots; advanceGraph reads them
 * once a frame and moves the layers, and samplePose turns the active states into bone deltas and
 * root motion. These share a layer's `active` list: its last entry is the current state, the ones
 * before it are fading out.
 */
#include "platform/anim/animator.h"

#include <algorithm>

#include "platform/anim/anim_data.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/clip_events.h"
#include "platform/anim/pose.h"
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

// Keeps `slots_` parallel to `parameters`. Only the counts are compared: new entries at the end
// take their defaults, and slots already there keep their present values.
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

// Lookup for writers: a missing name or a wrong kind gives null and one log line. For a wrong kind
// the key carries the kind asked for, as in `speed#Bool`, so each mismatch is reported once. The
// pointer can go stale when `parameters` changes size.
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

// Lookup for readers is silent, so the getters fall back to 0 or false for an unknown name or
// another kind.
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
  // Works over repeated calls: each goes part of the way, and `velocity` carries the motion over
  // to the next.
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
// A trigger lives in the bool field and stays up until a transition that tests it is taken or
// resetTrigger lowers it.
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
  // Collected first because a handler may add or remove components, which would upset a walk over
  // the live list; the references are checked again before each call.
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

bool Animator::hasIKWork() const {
  if (lookAtWeight_ > 0) return true;
  return std::any_of(goals_.begin(), goals_.end(), [](const IKGoalState& g) { return g.positionWeight > 0 || g.rotationWeight > 0; });
}

// ---- the graph ----

bool Animator::bindGraph() {
  // Parameters replaced from code since the graph was bound move its slots: bind again.
  if (graph_ && boundGraph_ == graph && parameters.size() >= parameterCount_) return true;
  // Reached when `parameters` shrank after binding; clearing the flag lets the same graph name
  // through the check below.
  if (graph_ && boundGraph_ == graph) graphTried_ = false;
  if (graph.empty()) {
    graph_ = nullptr;
    return false;
  }
  // A graph that failed is not loaded again on every query; only another name gets a new try.
  if (graphTried_ && boundGraph_ == graph) return false;
  graphTried_ = true;
  boundGraph_ = graph;
  graph_ = nullptr;
  layers_.clear();
  const anim::GraphDef* g = anim::AnimLibrary::graph(graph);
  if (!g) {
    log::errorf("animator: {} runs no graph: '{}' did not load", gameObject().path(), graph);
    return false;
  }
  // The graph's parameters join the declared ones; one declared with another kind wins and
  // leaves the graph unused, since its conditions would read the wrong slot.
  std::vector<int> slots;
  // Maps the graph's parameter numbers to slots: if the graph's first parameter is declared third
  // here, slots[0] is 2. An undeclared one is appended with the graph's defaults.
  for (const AnimatorParameter& p : g->parameters) {
    auto it = std::find_if(parameters.begin(), parameters.end(), [&](const AnimatorParameter& q) { return q.name == p.name; });
    if (it == parameters.end()) {
      parameters.push_back(p);
      slots.push_back(static_cast<int>(parameters.size() - 1));
    } else if (it->type != p.type) {
      log::errorf("animator: {} runs no graph: parameter '{}' is a {} here and a {} in graph {}", gameObject().path(), p.name,
                  typeName(it->type), typeName(p.type), g->name);
      return false;
    } else {
      slots.push_back(static_cast<int>(it - parameters.begin()));
    }
  }
  ensureSlots();
  // Set only after the parameters have matched, so a failed bind leaves the graph null and the
  // queries give their empty answers.
  graph_ = g;
  parameterSlot_ = std::move(slots);
  parameterCount_ = parameters.size();
  layers_.resize(g->layers.size());
  for (std::size_t l = 0; l < g->layers.size(); ++l) {
    // The base layer runs at full weight whatever the graph gives; the blend of 0 starts the
    // default state alone at weight 1.
    layers_[l].weight = l == 0 ? 1.0f : g->layers[l].weight;
    enter(l, g->layers[l].defaultState, 0);
  }
  return true;
}

bool Animator::hasGraph() { return bindGraph(); }

int Animator::layerCount() { return bindGraph() ? static_cast<int>(layers_.size()) : 0; }

int Animator::layerIndex(std::string_view name) {
  if (!bindGraph()) return -1;
  for (std::size_t l = 0; l < graph_->layers.size(); ++l)
    if (graph_->layers[l].name == name) return static_cast<int>(l);
  return -1;
}

int Animator::stateIndex(std::size_t layer, std::string_view name) const { return graph_->layers[layer].stateIndex(name); }

// In a cross-fade this is the state fading in, as the newest entry is last.
std::string Animator::currentStateName(int layer) {
  if (!bindGraph() || layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return {};
  auto l = static_cast<std::size_t>(layer);
  return graph_->layers[l].states[static_cast<std::size_t>(layers_[l].active.back().state)].name;
}

bool Animator::isInState(std::string_view state, int layer) { return currentStateName(layer) == state; }

bool Animator::isInTransition(int layer) {
  if (!bindGraph() || layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return false;
  return layers_[static_cast<std::size_t>(layer)].active.size() > 1;
}

// Counted in cycles and not wrapped: 2.25 is a quarter into the third pass.
float Animator::normalizedTime(int layer) {
  if (!bindGraph() || layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return 0;
  return static_cast<float>(layers_[static_cast<std::size_t>(layer)].active.back().time);
}

void Animator::setLayerWeight(int layer, float weight) {
  if (!bindGraph() || layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return;
  layers_[static_cast<std::size_t>(layer)].weight = math::clamp01(weight);
}

float Animator::getLayerWeight(int layer) {
  if (!bindGraph() || layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return 0;
  return layers_[static_cast<std::size_t>(layer)].weight;
}

// Blend 0 drops the other states at once; playing the current state restarts it.
void Animator::play(std::string_view state, int layer) { crossFade(state, 0, layer); }

void Animator::crossFade(std::string_view state, float blend, int layer) {
  if (!bindGraph() || layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return;
  int s = stateIndex(static_cast<std::size_t>(layer), state);
  if (s < 0) {
    std::string key = "state " + std::string(state);
    if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
      warned_.push_back(key);
      log::warnf("animator: {} has no state '{}' in layer {}", gameObject().path(), state, layer);
    }
    return;
  }
  enter(static_cast<std::size_t>(layer), s, blend);
}

// The new state starts from its beginning and fades in while every other fades out.
void Animator::enter(std::size_t layer, int state, float blend) {
  LayerRun& run = layers_[layer];
  // An earlier run of the same state goes, so a state is in the list once at most. Re-entering the
  // only active one leaves the list empty, and it restarts at full weight even with a blend.
  std::erase_if(run.active, [&](const ActiveState& a) { return a.state == state; });
  if (blend <= 0) run.active.clear();
  float rate = blend > 0 ? 1.0f / blend : 0.0f;
  for (ActiveState& a : run.active) {
    a.target = 0;
    a.rate = rate;
  }
  ActiveState fresh;
  fresh.state = state;
  fresh.weight = blend > 0 && !run.active.empty() ? 0.0f : 1.0f;
  fresh.target = 1;
  fresh.rate = fresh.weight < 1 ? rate : 0.0f;
  run.active.push_back(fresh);
}

// The conditions must hold together; an empty list does. Triggers are only read here, so a
// transition held back by another condition leaves its trigger up.
bool Animator::conditionsHold(const std::vector<anim::ConditionDef>& conditions) const {
  for (const anim::ConditionDef& c : conditions) {
    const Slot& s = slots_[static_cast<std::size_t>(parameterSlot_[static_cast<std::size_t>(c.parameter)])];
    AnimatorParameterType type = parameters[static_cast<std::size_t>(parameterSlot_[static_cast<std::size_t>(c.parameter)])].type;
    float v = type == AnimatorParameterType::Int ? static_cast<float>(s.i) : s.f;
    bool ok = false;
    switch (c.test) {
      case anim::ConditionTest::True:
      case anim::ConditionTest::Trigger: ok = s.b; break;
      case anim::ConditionTest::False: ok = !s.b; break;
      case anim::ConditionTest::Greater: ok = v > c.value; break;
      case anim::ConditionTest::Less: ok = v < c.value; break;
      case anim::ConditionTest::Equals: ok = s.i == static_cast<int>(std::lround(c.value)); break;
      case anim::ConditionTest::NotEquals: ok = s.i != static_cast<int>(std::lround(c.value)); break;
    }
    if (!ok) return false;
  }
  return true;
}

// Layers run in order, so a trigger spent by one layer is already down when the next tests it in
// the same frame.
void Animator::consumeTriggers(const std::vector<anim::ConditionDef>& conditions) {
  for (const anim::ConditionDef& c : conditions)
    if (c.test == anim::ConditionTest::Trigger) slots_[static_cast<std::size_t>(parameterSlot_[static_cast<std::size_t>(c.parameter)])].b = false;
}

float Animator::stateLength(const anim::StateDef& st) const {
  if (st.clip) return st.clip->length;
  // A state with nothing to play gets a cycle of 1 s, so its time still moves and exit times work.
  if (st.motions.empty()) return 1;
  // A blend's cycle is its motions' lengths weighted as they blend, so their feet stay in step.
  float v = slots_[static_cast<std::size_t>(parameterSlot_[static_cast<std::size_t>(st.blendParameter)])].f;
  const auto& m = st.motions;
  auto cycle = [](const anim::MotionDef& d) { return d.clip->length / d.speed; };
  if (v <= m.front().threshold) return cycle(m.front());
  if (v >= m.back().threshold) return cycle(m.back());
  for (std::size_t i = 0; i + 1 < m.size(); ++i)
    if (v <= m[i + 1].threshold) {
      // The tests above put v past m[i]'s threshold, so the divisor is above 0. Thresholds 0 and
      // 2, cycles 1.0 and 0.6 s and v = 0.5 give f = 0.25 and a cycle of 0.9 s.
      float f = (v - m[i].threshold) / (m[i + 1].threshold - m[i].threshold);
      return glm::mix(cycle(m[i]), cycle(m[i + 1]), f);
    }
  return cycle(m.back());
}

void Animator::advanceGraph(float dt) {
  if (!bindGraph()) return;
  // The animator's speed scales fades as well as time: at speed 2 a 0.4 s blend takes 0.2 s.
  float step = dt * speed;
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    LayerRun& run = layers_[l];
    const anim::LayerDef& def = graph_->layers[l];
    for (ActiveState& a : run.active) {
      const anim::StateDef& st = def.states[static_cast<std::size_t>(a.state)];
      a.previous = a.time;
      float len = stateLength(st);
      // Time counts cycles: a 0.02 s step in a 2 s state at speed 1 adds 0.01. For a blend this
      // keeps the phase when the cycle length changes.
      if (len > 0) a.time += static_cast<double>(step * st.speed / len);
      if (a.rate > 0) {
        a.weight = a.weight < a.target ? std::min(a.target, a.weight + a.rate * step) : std::max(a.target, a.weight - a.rate * step);
        // A fade of n frames ends on its n-th, whatever the rounding of n steps of 1/n.
        if (std::abs(a.weight - a.target) < 1e-4f) a.weight = a.target;
        if (a.weight == a.target) a.rate = 0;
      }
    }
    // The current state has target 1 and survives this, so `active.back()` below is valid.
    std::erase_if(run.active, [](const ActiveState& a) { return a.target <= 0 && a.weight <= 0; });
    // Before the transitions, so a trigger raised by an event handler can be taken in this same
    // frame.
    fireEvents(l);
    // At most one transition a frame: from any state first, then from the current state once
    // it stands alone (a cross-fade in progress is not interrupted by its own state's exits).
    int current = run.active.back().state;
    const anim::TransitionDef* taken = nullptr;
    // `from` below 0 means any state. Leaving out the current state keeps a lasting condition from
    // restarting it each frame. In both loops the first match in the list wins.
    for (const anim::TransitionDef& t : def.transitions)
      if (t.from < 0 && t.to != current && conditionsHold(t.conditions)) {
        taken = &t;
        break;
      }
    if (!taken && run.active.size() == 1)
      for (const anim::TransitionDef& t : def.transitions) {
        if (t.from != current) continue;
        // Exit times are in cycles, 0.9 being 90 percent of the first pass; a negative one sets no
        // wait.
        if (t.exitTime >= 0 && run.active.back().time < t.exitTime) continue;
        if (!conditionsHold(t.conditions)) continue;
        taken = &t;
        break;
      }
    if (taken) {
      consumeTriggers(taken->conditions);
      enter(l, taken->to, taken->blend);
    }
  }
}

// Events of the current state's clip that its time passed this frame, each pass once.
void Animator::fireEvents(std::size_t layer) {
  // Only the current state fires; one fading out stays silent. Time that stood still or ran
  // backwards fires nothing.
  const ActiveState& a = layers_[layer].active.back();
  const anim::ClipDef* clip = graph_->layers[layer].states[static_cast<std::size_t>(a.state)].clip;
  if (!clip || clip->events.empty() || a.time <= a.previous) return;
  double len = clip->length;
  double from = a.previous * len, to = a.time * len;
  // Gathered before firing, since a handler may call play and change the list that `a` points
  // into.
  std::vector<const AnimationEvent*> due;
  for (const AnimationEvent& e : clip->events) {
    double at = e.time;
    int passes = 0;
    if (clip->loops()) {
      // Counts the event's occurrences in [from, to): length 1, event at 0.25, from 0.2 to 1.3
      // gives ceil(1.05) - ceil(-0.05) = 2, for 0.25 and 1.25. The small offset absorbs rounding
      // at the edges.
      passes = static_cast<int>(std::ceil((to - at) / len - 1e-9) - std::ceil((from - at) / len - 1e-9));
    } else {
      bool endEvent = at >= len - 1e-6;
      passes = (at >= from && at < to) || (endEvent && to >= len && from < len) ? 1 : 0;
    }
    // At most 8 calls per event in one frame, however many short passes went by.
    for (int i = 0; i < std::min(passes, 8); ++i) due.push_back(&e);
  }
  std::string name = clip->name;
  for (const AnimationEvent* e : due) anim::fireClipEvent(gameObject(), *e, name, warned_);
}

bool Animator::samplePose(const anim::RigDef& rig, anim::PoseAccumulator& acc, anim::PoseDeltas& deltas, vec3& root) {
  if (!bindGraph() || graph_->clips->rig != &rig) return false;
  std::size_t bones = rig.bones.size();
  deltas.reset(bones);
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    LayerRun& run = layers_[l];
    const anim::LayerDef& def = graph_->layers[l];
    if (l > 0 && run.weight <= 0) continue;
    // Built on first use and again only when another rig asks.
    if (run.maskRig != &rig) {
      run.mask = anim::buildMask(rig, def.mask);
      run.maskRig = &rig;
    }
    acc.reset(bones);
    // Weights are shared out by their sum: a fade cut short at 0.6 and 0.4 has 0.35, 0.15 and 0.25
    // a quarter of the way into the new blend, so the new state gets a third.
    float total = 0;
    for (const ActiveState& a : run.active) total += a.weight;
    if (total <= 0) continue;
    for (const ActiveState& a : run.active) {
      const anim::StateDef& st = def.states[static_cast<std::size_t>(a.state)];
      float w = a.weight / total;
      auto addClip = [&](const anim::ClipDef& clip, float cw) {
        // The same cycle count drives each blended clip, so they stay in phase: at 0.5, a 1.2 s
        // clip is at 0.6 and a 0.8 s one at 0.4.
        double play = a.time * clip.length;
        acc.add(clip, clip.localTime(play), w * cw, &run.mask);
        // Only the base layer adds root motion; upper layers change the pose alone. The times are
        // unbounded, so crossing a loop's end still gives a forward span.
        if (l == 0) root += clip.rootDelta(a.previous * clip.length, play) * (w * cw);
      };
      if (st.clip) {
        addClip(*st.clip, 1);
      } else if (!st.motions.empty()) {
        float v = slots_[static_cast<std::size_t>(parameterSlot_[static_cast<std::size_t>(st.blendParameter)])].f;
        const auto& m = st.motions;
        if (v <= m.front().threshold || m.size() == 1) {
          addClip(*m.front().clip, 1);
        } else if (v >= m.back().threshold) {
          addClip(*m.back().clip, 1);
        } else {
          for (std::size_t i = 0; i + 1 < m.size(); ++i)
            if (v <= m[i + 1].threshold) {
              float f = (v - m[i].threshold) / (m[i + 1].threshold - m[i].threshold);
              addClip(*m[i].clip, 1 - f);
              addClip(*m[i + 1].clip, f);
              break;
            }
        }
      }
    }
    if (l == 0) deltas.setFrom(acc);
    else deltas.overlay(acc, run.weight, &run.mask);
  }
  return true;
}

void Animator::awake() {
  ensureSlots();
  bindGraph();
}

void Animator::onEnable() {
  // The flag outlives a disable, so showing the object again does not list it twice and advance
  // its graph two times a frame.
  if (!enlisted_) {
    enlisted_ = true;
    AnimationSystem::enlist(*this);
  }
}

void Animator::describe(Describe<Animator>& d) {
  d.field("parameters", &Animator::parameters)
      .field("speed", &Animator::speed)
      .field("graph", &Animator::graph)
      .field("ikPass", &Animator::ikPass)
      .method("setTrigger", &Animator::setTriggerByName)
      .method("resetTrigger", &Animator::resetTriggerByName)
      .method("play", &Animator::playByName);
}

}  // namespace platform

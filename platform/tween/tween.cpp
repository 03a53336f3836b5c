/*
 * Builds tweens and sequences and hands out handles to them, while TweenSystem owns the state and
 * steps it. A factory such as move() wraps a getter and setter, or a plain setter, in a driver and
 * passes it to create(); the id of the Core it gets back becomes the handle. Drivers take the
 * start value in capture(), write the value for an eased progress in apply(), and shift their
 * range for a further pass in rebase(). Handle calls look the Core up by id each time, so a stale
 * handle does nothing. A sequence is itself a Core that lists member ids with their start times.
 */
#include "platform/tween/tween.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

namespace platform::tween {

namespace {

// Id 0 is the default-made handle. The engine is checked first, so a handle that outlives it never
// reaches TweenSystem::get().
Core* core(uint64_t id) { return Engine::exists() && id ? TweenSystem::get().find(id) : nullptr; }

float mix(float a, float b, float p) { return a + (b - a) * p; }
vec2 mix(const vec2& a, const vec2& b, float p) { return a + (b - a) * p; }
vec3 mix(const vec3& a, const vec3& b, float p) { return a + (b - a) * p; }
Colour mix(const Colour& a, const Colour& b, float p) { return Colour::lerp(a, b, p); }
// glm::slerp takes the shorter arc, and normalizing keeps rounding from building up into a
// non-unit rotation.
quat mix(const quat& a, const quat& b, float p) { return glm::normalize(glm::slerp(a, b, p)); }

// The end of a move as long as from -> to that starts at `now`.
float moved(float from, float to, float now) { return now + (to - from); }
vec2 moved(const vec2& from, const vec2& to, const vec2& now) { return now + (to - from); }
vec3 moved(const vec3& from, const vec3& to, const vec3& now) { return now + (to - from); }
Colour moved(const Colour& f, const Colour& t, const Colour& n) {
  return {n.r + (t.r - f.r), n.g + (t.g - f.g), n.b + (t.b - f.b), n.a + (t.a - f.a)};
}
// to * inverse(from) is the turn between the two, applied on top of `now`: a tween from 0 to 90
// degrees about one axis, rebased at 90, ends at 180.
quat moved(const quat& from, const quat& to, const quat& now) { return glm::normalize(to * glm::inverse(from) * now); }

// A property of a target, read at the start and written every step.
template <class T, class V, class Get, class Set>
class PropertyDriver final : public Driver {
 public:
  PropertyDriver(T& target, V to, Get get, Set set) : target_(&target), to_(to), get_(get), set_(set) {}
  // With the target gone, from_ keeps its default, which is never written because apply() then
  // returns false.
  void capture() override {
    if (T* t = target_.get()) from_ = get_(*t);
  }
  // False reports that the target has been destroyed and nothing was written.
  bool apply(float p) override {
    T* t = target_.get();
    if (!t) return false;
    set_(*t, mix(from_, to_, p));
    return true;
  }
  // Reads the live value, so the next pass continues from wherever the target is now: 0 to 10
  // standing at 10 becomes 10 to 20. to_ has to be worked out before from_ is overwritten, since
  // the length of the move comes from the old pair.
  void rebase() override {
    T* t = target_.get();
    if (!t) return;
    V now = get_(*t);
    to_ = moved(from_, to_, now);
    from_ = now;
  }

 private:
  Ref<T> target_;
  V from_{}, to_;
  Get get_;
  Set set_;
};

template <class T, class V, class Get, class Set>
Tween property(T& target, V to, float duration, Get get, Set set) {
  auto d = std::make_unique<PropertyDriver<T, V, Get, Set>>(target, to, get, set);
  return Tween(TweenSystem::get().create(duration, std::move(d), &target).id);
}

// There is no getter to ask for the current value, so last_ stands in for it. It starts as from_,
// which makes a rebase() before the first apply() keep the same range.
template <class V>
class ValueDriver final : public Driver {
 public:
  ValueDriver(V from, V to, std::function<void(V)> set) : from_(from), to_(to), last_(from), set_(std::move(set)) {}
  bool apply(float p) override {
    last_ = mix(from_, to_, p);
    if (set_) set_(last_);
    return true;
  }
  void rebase() override {
    to_ = moved(from_, to_, last_);
    from_ = last_;
  }

 private:
  V from_, to_, last_;
  std::function<void(V)> set_;
};

class IntegerDriver final : public Driver {
 public:
  IntegerDriver(int from, int to, std::function<void(int)> set) : from_(from), to_(to), set_(std::move(set)) {}
  bool apply(float p) override {
    // Worked in double because the int difference could overflow and float cannot hold every int,
    // such as 16777217. Halfway from 0 to 5 is 2.5, which rounds to 3.
    double v = from_ + (static_cast<double>(to_) - from_) * static_cast<double>(p);
    last_ = static_cast<int>(std::lround(v));
    if (set_) set_(last_);
    return true;
  }
  void rebase() override {
    to_ = last_ + (to_ - from_);
    from_ = last_;
  }

 private:
  // last_ is initialized from from_, so from_ must stay declared before it.
  int from_, to_, last_ = from_;
  std::function<void(int)> set_;
};

template <class V>
Tween valueTween(V from, V to, float duration, std::function<void(V)> set) {
  // The null target means killTweensOf() cannot find this tween until setTarget() gives it an
  // object.
  return Tween(TweenSystem::get().create(duration, std::make_unique<ValueDriver<V>>(from, to, std::move(set)), nullptr).id);
}

}  // namespace

// ---- handles

Tween& Tween::setEase(Ease ease) {
  if (Core* c = core(id_)) c->ease = ease;
  return *this;
}
Tween& Tween::setDelay(float seconds) {
  if (Core* c = core(id_)) c->delay = std::max(0.0f, seconds);
  return *this;
}
Tween& Tween::setLoops(int loops, LoopType type) {
  if (Core* c = core(id_)) c->loops = loops, c->loopType = type;
  return *this;
}
Tween& Tween::setUpdateRealTime(bool realTime) {
  if (Core* c = core(id_)) c->realTime = realTime;
  return *this;
}
Tween& Tween::onStart(std::function<void()> fn) {
  if (Core* c = core(id_)) c->onStart = std::move(fn);
  return *this;
}
Tween& Tween::onUpdate(std::function<void()> fn) {
  if (Core* c = core(id_)) c->onUpdate = std::move(fn);
  return *this;
}
Tween& Tween::onComplete(std::function<void()> fn) {
  if (Core* c = core(id_)) c->onComplete = std::move(fn);
  return *this;
}
Tween& Tween::setTarget(Object* target) {
  // This changes which object the tween is tied to, not what it writes: a property driver keeps
  // its own Ref to the original target. `linked` records that an object was given, which a Ref to
  // a destroyed one could not show. Null removes the tie, but `site` changes only when the target
  // is a component.
  if (Core* c = core(id_)) {
    c->key = TweenSystem::keyOf(target);
    c->link = target;
    c->linked = target != nullptr;
    if (auto* comp = dynamic_cast<Component*>(target)) c->site = comp;
  }
  return *this;
}
Tween& Tween::pause() {
  if (Core* c = core(id_)) c->paused = true;
  return *this;
}
Tween& Tween::play() {
  if (Core* c = core(id_)) c->paused = false;
  return *this;
}
void Tween::kill(bool complete) {
  Core* c = core(id_);
  if (!c) return;
  if (c->parent) return;  // members end with their sequence
  // Completion runs before the dead mark is set. The mark is all that happens here; the Core is
  // not removed by this call.
  if (complete) TweenSystem::get().complete(*c);
  c->dead = true;
}
bool Tween::isActive() const { return core(id_) != nullptr; }
bool Tween::isPlaying() const {
  Core* c = core(id_);
  // Not being paused is not enough: a tween that has not started yet also reads as not playing.
  return c && !c->paused && c->started;
}
float Tween::duration() const {
  Core* c = core(id_);
  return c ? static_cast<float>(c->duration) : 0;
}

// ---- sequences

namespace {
// Takes a tween into a sequence at `at`; returns whether it could.
bool adopt(Core& seq, const Tween& member, double at) {
  Core* m = core(member.id());
  if (!m || m == &seq || m->parent || m->started) return false;
  m->parent = seq.id;
  seq.members.push_back({m->id, at});
  seq.lastAt = at;
  seq.duration = std::max(seq.duration, at + m->span());
  return true;
}
}  // namespace

Sequence& Sequence::append(const Tween& member) {
  // Starts at the end of the whole sequence, not of the member added last: after a 5 s member
  // joined by a 3 s one, the next append starts at 5.
  if (Core* s = core(id_)) adopt(*s, member, s->duration);
  return *this;
}
Sequence& Sequence::join(const Tween& member) {
  if (Core* s = core(id_)) adopt(*s, member, s->lastAt);
  return *this;
}
Sequence& Sequence::insert(float at, const Tween& member) {
  if (Core* s = core(id_)) {
    // adopt() moves lastAt, so it is put back to keep join() lined up with the last append: append
    // at 3, insert at 1, and a following join still starts at 3.
    double last = s->lastAt;
    adopt(*s, member, std::max(0.0f, at));
    s->lastAt = last;
  }
  return *this;
}
Sequence& Sequence::appendInterval(float seconds) {
  if (Core* s = core(id_)) {
    // Set before the duration grows, so a join() after the gap starts together with it. With 2 s
    // so far and a 1 s interval, join starts at 2 and append at 3.
    s->lastAt = s->duration;
    s->duration += std::max(0.0f, seconds);
  }
  return *this;
}
Sequence& Sequence::appendCallback(std::function<void()> fn) {
  if (Core* s = core(id_)) {
    // The callback is a zero-length tween with `fn` as its onComplete, so it does not fire on a
    // yoyo sequence's backward passes. `s` is used again after a new Core is created, which relies
    // on create() leaving existing ones in place.
    Tween call = delayedCall(0, std::move(fn));
    adopt(*s, call, s->duration);
  }
  return *this;
}

// Begins with no length and no driver; adopt() and appendInterval() extend the duration as parts
// are added.
Sequence sequence() {
  Core& c = TweenSystem::get().create(0, nullptr, nullptr);
  c.isSequence = true;
  return Sequence(c.id);
}

// ---- scene nodes

Tween move(Transform& t, const vec3& to, float duration) {
  return property(t, to, duration, [](Transform& x) { return x.position(); }, [](Transform& x, vec3 v) { x.setPosition(v); });
}
Tween moveLocal(Transform& t, const vec3& to, float duration) {
  return property(t, to, duration, [](Transform& x) { return x.localPosition(); },
                  [](Transform& x, vec3 v) { x.setLocalPosition(v); });
}
Tween rotate(Transform& t, const vec3& eulerTo, float duration, RotateMode mode) {
  // As a quaternion, 0 to 270 degrees about one axis turns 90 the other way; the Euler branch
  // below passes through all 270, starting from whatever eulerAngles() reports.
  if (mode == RotateMode::Shortest)
    return property(t, math::euler(eulerTo), duration, [](Transform& x) { return x.rotation(); },
                    [](Transform& x, quat q) { x.setRotation(q); });
  return property(t, eulerTo, duration, [](Transform& x) { return x.eulerAngles(); },
                  [](Transform& x, vec3 e) { x.setEulerAngles(e); });
}
Tween rotateLocal(Transform& t, const vec3& eulerTo, float duration, RotateMode mode) {
  if (mode == RotateMode::Shortest)
    return property(t, math::euler(eulerTo), duration, [](Transform& x) { return x.localRotation(); },
                    [](Transform& x, quat q) { x.setLocalRotation(q); });
  return property(t, eulerTo, duration, [](Transform& x) { return x.localEulerAngles(); },
                  [](Transform& x, vec3 e) { x.setLocalEulerAngles(e); });
}
Tween scale(Transform& t, const vec3& to, float duration) {
  return property(t, to, duration, [](Transform& x) { return x.localScale(); }, [](Transform& x, vec3 v) { x.setLocalScale(v); });
}
Tween scale(Transform& t, float to, float duration) { return scale(t, vec3(to), duration); }

// ---- interface

Tween anchorPos(ui::RectTransform& r, const vec2& to, float duration) {
  // Layout runs before the read so that the start value is the one it leaves behind, and after
  // each write so that the new position takes effect in the same step.
  return property(r, to, duration, [](ui::RectTransform& x) { x.updateLayout(); return x.anchoredPosition; },
                  [](ui::RectTransform& x, vec2 v) { x.anchoredPosition = v; x.updateLayout(); });
}
Tween sizeDelta(ui::RectTransform& r, const vec2& to, float duration) {
  // Unlike anchorPos(), this sets the field without running layout.
  return property(r, to, duration, [](ui::RectTransform& x) { return x.sizeDelta; },
                  [](ui::RectTransform& x, vec2 v) { x.sizeDelta = v; });
}
Tween colour(ui::Graphic& g, const Colour& to, float duration) {
  return property(g, to, duration, [](ui::Graphic& x) { return x.colour; }, [](ui::Graphic& x, Colour c) { x.colour = c; });
}
Tween alpha(ui::Graphic& g, float to, float duration) {
  // Writes only the alpha channel, so the other three can change meanwhile. colour() writes all
  // four, so running both on one graphic makes them compete for alpha.
  return property(g, to, duration, [](ui::Graphic& x) { return x.colour.a; }, [](ui::Graphic& x, float a) { x.colour.a = a; });
}
Tween alpha(ui::CanvasGroup& g, float to, float duration) {
  return property(g, to, duration, [](ui::CanvasGroup& x) { return x.getAlpha(); },
                  [](ui::CanvasGroup& x, float a) { x.setAlpha(a); });
}
Tween fillAmount(ui::Image& image, float to, float duration) {
  return property(image, to, duration, [](ui::Image& x) { return x.fillAmount(); },
                  [](ui::Image& x, float v) { x.setFillAmount(v); });
}
Tween sliderValue(ui::Slider& slider, float to, float duration) {
  return property(slider, to, duration, [](ui::Slider& x) { return x.value(); }, [](ui::Slider& x, float v) { x.setValue(v); });
}

// ---- values

Tween value(float from, float to, float duration, std::function<void(float)> setter) {
  return valueTween(from, to, duration, std::move(setter));
}
Tween value(const vec2& from, const vec2& to, float duration, std::function<void(vec2)> setter) {
  return valueTween(from, to, duration, std::move(setter));
}
Tween value(const vec3& from, const vec3& to, float duration, std::function<void(vec3)> setter) {
  return valueTween(from, to, duration, std::move(setter));
}
Tween value(const Colour& from, const Colour& to, float duration, std::function<void(Colour)> setter) {
  return valueTween(from, to, duration, std::move(setter));
}
Tween integer(int from, int to, float duration, std::function<void(int)> setter) {
  return Tween(TweenSystem::get().create(duration, std::make_unique<IntegerDriver>(from, to, std::move(setter)), nullptr).id);
}

// With no duration and no driver, the delay is the whole wait and onComplete is the only effect.
// The handle is an ordinary one, so the call can still be paused, killed or switched to real time.
Tween delayedCall(float delay, std::function<void()> fn) {
  Tween t(TweenSystem::get().create(0, nullptr, nullptr).id);
  t.setDelay(delay).onComplete(std::move(fn));
  return t;
}

// ---- by target

int killTweensOf(const Object& target, bool complete) { return TweenSystem::get().killOf(target, complete); }
bool isTweening(const Object& target) { return TweenSystem::get().tweening(target); }
void killAll(bool complete) { TweenSystem::get().killAll(complete); }
int activeTweenCount() { return TweenSystem::get().activeCount(); }

}  // namespace platform::tween

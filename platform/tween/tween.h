#pragma once
// The tweening facility: a property of a scene object (or any value through a setter) moves
// from where it is to an end value over a duration, eased, after an optional delay, looped,
// on game time (default) or real time.
//
//   tween::moveLocal(t, {0, 2, 0}, 0.5f).setEase(Ease::OutBack).setDelay(1).onComplete([] {...});
//   tween::sequence().append(tween::move(cam, p, 3)).join(tween::rotate(cam, e, 3)).onComplete(...);
//
// Timing, frame by frame: a tween advances by each frame's delta (real delta with
// setUpdateRealTime) starting with the frame after it was made, so a 1 s tween made in a
// frame ends exactly 60 frames later at 1/60 s a frame. A game-time tween does not move at
// time scale 0. The start value is read when the delay has run out (that is when onStart
// fires); each frame then writes the value and calls onUpdate; the last frame writes the end
// value exactly, calls onUpdate, then onComplete. Callbacks run inside the engine's callback
// boundary: one that throws is logged and the tween goes on.
//
// Loops: setLoops(n, type) plays n passes; -1 (any negative) for ever; 0 and 1 once.
// Yoyo counts each direction as a pass. Sequence members play their loops once each pass of
// the sequence, and a member set to loop for ever plays once. A sequence's restart pass puts
// its members back at their start values; a yoyo sequence plays every other pass backwards
// (members write their values in reverse, their onUpdate fires, onStart and onComplete only
// going forwards); an incremental sequence starts each pass where the last one left them.
//
// Targets: a tween of a component or object keeps a Ref to it. It keeps running while the
// target is hidden, and dies (without completing) when the target is destroyed. A Transform,
// its RectTransform and its GameObject count as one target for killTweensOf.
#include <cstdint>
#include <functional>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/tween/ease.h"

namespace platform {
class Transform;
namespace ui {
class RectTransform;
class Graphic;
class CanvasGroup;
class Image;
class Slider;
}  // namespace ui
}  // namespace platform

namespace platform::tween {

// A handle to a running tween; copying it is cheap, and once the tween is over every call on
// it does nothing.
class Tween {
 public:
  Tween() = default;
  explicit Tween(uint64_t id) : id_(id) {}

  Tween& setEase(Ease ease);
  Tween& setDelay(float seconds);
  Tween& setLoops(int loops, LoopType type = LoopType::Restart);
  Tween& setUpdateRealTime(bool realTime = true);
  Tween& onStart(std::function<void()> fn);
  Tween& onUpdate(std::function<void()> fn);
  Tween& onComplete(std::function<void()> fn);
  // Ties the tween to an object: it dies with it and killTweensOf(object) reaches it.
  Tween& setTarget(Object* target);
  Tween& pause();
  Tween& play();

  // Ends the tween now; with `complete`, it first jumps to its end value and calls onComplete.
  void kill(bool complete = false);
  bool isActive() const;
  bool isPlaying() const;
  // One pass, without the delay.
  float duration() const;
  uint64_t id() const { return id_; }
  explicit operator bool() const { return isActive(); }

 protected:
  uint64_t id_ = 0;
};

// Tweens played one after another (append), alongside the previous one (join) or at a given
// time (insert). A member belongs to its sequence from then on.
class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(uint64_t id) : Tween(id) {}
  Sequence& append(const Tween& member);
  Sequence& join(const Tween& member);
  Sequence& insert(float atSeconds, const Tween& member);
  Sequence& appendInterval(float seconds);
  Sequence& appendCallback(std::function<void()> fn);
};

enum class RotateMode {
  Shortest,  // turns the short way to the end rotation
  Euler,     // interpolates the Euler angles as given, so 0 -> 360 is a full turn
};

// Scene nodes (world or local position, rotation and scale).
Tween move(Transform& t, const vec3& to, float duration);
Tween moveLocal(Transform& t, const vec3& to, float duration);
Tween rotate(Transform& t, const vec3& eulerTo, float duration, RotateMode mode = RotateMode::Shortest);
Tween rotateLocal(Transform& t, const vec3& eulerTo, float duration, RotateMode mode = RotateMode::Shortest);
Tween scale(Transform& t, const vec3& to, float duration);
Tween scale(Transform& t, float to, float duration);

// Interface elements.
Tween anchorPos(ui::RectTransform& r, const vec2& to, float duration);
Tween sizeDelta(ui::RectTransform& r, const vec2& to, float duration);
Tween colour(ui::Graphic& g, const Colour& to, float duration);
Tween alpha(ui::Graphic& g, float to, float duration);
Tween alpha(ui::CanvasGroup& g, float to, float duration);
Tween fillAmount(ui::Image& image, float to, float duration);
// Sets the value through Slider::setValue, so its change callback fires every step.
Tween sliderValue(ui::Slider& slider, float to, float duration);

// Any value through a setter; integers are rounded to the nearest (halves away from zero)
// and written every step.
Tween value(float from, float to, float duration, std::function<void(float)> setter);
Tween value(const vec2& from, const vec2& to, float duration, std::function<void(vec2)> setter);
Tween value(const vec3& from, const vec3& to, float duration, std::function<void(vec3)> setter);
Tween value(const Colour& from, const Colour& to, float duration, std::function<void(Colour)> setter);
Tween integer(int from, int to, float duration, std::function<void(int)> setter);

// Calls `fn` after `delay` seconds (game time unless set otherwise).
Tween delayedCall(float delay, std::function<void()> fn);

Sequence sequence();

// Kills the live tweens of a target (see above); returns how many.
int killTweensOf(const Object& target, bool complete = false);
bool isTweening(const Object& target);
void killAll(bool complete = false);
int activeTweenCount();

}  // namespace platform::tween

/*
 * Turns the name of a bound method into a press at the centre of its button, sent as pointer
 * events marked as coming from code. tap() and showing() share one search, which matches click
 * bindings and raycasts to see what lies on top. A successful tap() stores the point and the down
 * state, and the next lift() uses them to release the pointer; until then tap() refuses every
 * call.
 */
#include "game/autoplay/tap_finger.h"

#include "fmt/format.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/pointer_feed.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace game::autoplay {

namespace {
// The pilots' finger; the mouse and real fingers keep pointer 0, the front-end bot its own.
constexpr platform::ui::PointerId kPilotPointer = 8;

// An empty `argument` accepts a binding whatever its own argument is; otherwise the binding's must
// be set and equal.
bool boundTo(const platform::ui::Button& b, const std::string& method, const std::string& argument) {
  for (const platform::ui::Binding& binding : b.onClick.bindings)
    if (binding.method == method && (argument.empty() || (binding.argument.set && binding.argument.text == argument)))
      return true;
  return false;
}

// A transform counts as its own descendant, so a raycast hit on the button's own graphic passes as
// well as one on a child.
bool isDescendant(const platform::Transform* t, const platform::Transform& of) {
  for (; t; t = t->parent())
    if (t == &of) return true;
  return false;
}

// The button bound to `method` a finger can reach now, and where; null when there is none.
platform::ui::Button* reachable(const std::string& method, const std::string& argument, platform::vec2& at,
                                std::set<std::string>* coveredLogged) {
  for (platform::ui::Button* b : platform::findObjectsOfType<platform::ui::Button>(false)) {
    if (!b->isInteractable() || !boundTo(*b, method, argument)) continue;
    auto* rect = b->getComponent<platform::ui::RectTransform>();
    if (!rect) continue;
    // Written for each candidate, even one that turns out covered, so `at` means something only
    // when a button is returned.
    at = rect->screenRect().centre();
    platform::ui::Graphic* top = platform::ui::EventSystem::raycast(at);
    if (top && isDescendant(&top->transform(), b->transform())) return b;
    if (coveredLogged && coveredLogged->insert(b->gameObject().path()).second)
      platform::log::infof("autoplay: {} is covered by {} at ({:.0f}, {:.0f})", b->gameObject().path(),
                           top ? top->gameObject().path() : std::string("nothing"), at.x, at.y);
  }
  return nullptr;
}
}  // namespace

void TapFinger::lift() {
  if (!down_) return;
  platform::PointerFeed::up(kPilotPointer, at_, platform::InputSource::Code);
  down_ = false;
}

bool TapFinger::showing(const std::string& method) {
  platform::vec2 at{0};
  return reachable(method, {}, at, nullptr) != nullptr;
}

bool TapFinger::tap(const std::string& method, const std::string& argument) {
  // Unscaled time keeps the pause between taps independent of the game's time scale: a tap at 10.0
  // s blocks the next until 10.5 s.
  if (down_ || platform::Time::unscaledTime() < nextTapAt_) return false;
  platform::vec2 at{0};
  if (!reachable(method, argument, at, &coveredLogged_)) return false;
  platform::PointerFeed::down(kPilotPointer, at, platform::InputSource::Code);
  down_ = true;
  at_ = at;
  nextTapAt_ = platform::Time::unscaledTime() + kInterval;
  return true;
}

}  // namespace game::autoplay

/*
 * Turns pointer positions into calls on interface components. A down hit-tests the canvases and
 * stores the handler it finds in the pointer's entry; moves go to that stored handler without a
 * new hit test, and an up tests again to decide whether the release is also a click. The observer
 * hears an outside event before any state changes, listeners after the handlers have run. Without
 * an engine the positions, held flags and listeners still work, but no handler is looked up or
 * called.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <map>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"

namespace platform::ui {

namespace {

struct Pointer {
  vec2 position{0};
  vec2 pressPosition{0};
  bool held = false;
  uint64_t downFrame = 0;
  uint64_t upFrame = 0;
  // The handler that took the press; null while nothing is pressed, or when the press landed on
  // nothing or on a handler held by another pointer.
  Ref<Component> pressed;
};

using Listener = std::function<void(PointerPhase, vec2, PointerId)>;

struct PointerState {
  std::map<PointerId, Pointer> pointers;
  std::vector<std::pair<int, Listener>> listeners;
  int nextToken = 0;
};

PointerState& state() {
  static PointerState s;
  return s;
}

// Made on first use; entries are never erased outside reset, so references stay good while
// handlers run.
Pointer& pointer(PointerId id) { return state().pointers[id]; }

const Pointer* findPointer(PointerId id) {
  auto it = state().pointers.find(id);
  return it == state().pointers.end() ? nullptr : &it->second;
}

// Whether a pointer other than `id` holds this handler now.
bool heldByAnother(PointerId id, const Component* handler) {
  for (auto& [other, p] : state().pointers)
    if (other != id && p.held && p.pressed.get() == handler) return true;
  return false;
}

// Without an engine this is 0, the same value the frame queries give for a pointer that was never
// pressed.
uint64_t frameNow() { return Engine::exists() ? Engine::current().clock().frameCount : 0; }

struct Target {
  Graphic* graphic;
  Rect screen;
  bool clipped;
  Rect clip;  // where the masks above it let it take the pointer
};

// Raycast targets in draw order, bottom first, with where they are on the screen.
std::vector<Target> drawOrder() {
  std::vector<Canvas*> roots;
  for (Canvas* c : Canvas::enabledCanvases())
    if (c->isRootCanvas()) roots.push_back(c);
  // Sorted bottom to top: when only b is an overlay, a goes first, so a world canvas with
  // sortingOrder 50 still lies under an overlay with 0. The sort must be stable, as ties keep the
  // order of enabledCanvases.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) {
    bool ao = a->renderMode == RenderMode::ScreenSpaceOverlay, bo = b->renderMode == RenderMode::ScreenSpaceOverlay;
    if (ao != bo) return bo;
    return a->sortingOrder < b->sortingOrder;
  });
  std::vector<Target> out;
  for (Canvas* c : roots) {
    RectTransform* rt = c->getComponent<RectTransform>();
    if (!rt) continue;
    rt->walkActive([&](const RectTransform& e, const Rect& screen, const Rect* clip) {
      static const TypeInfo& graphicType = typeInfoOf<Graphic>();
      // An object may carry several graphics; each becomes a target with the same rectangle and
      // clip. The isA test is what makes the static_cast valid.
      for (auto& comp : e.gameObject().components())
        if (comp->typeInfo().isA(graphicType))
          out.push_back({static_cast<Graphic*>(comp.get()), screen, clip != nullptr, clip ? *clip : Rect{}});
    });
  }
  return out;
}

bool takesRaycast(const Target& t, vec2 p) {
  const Graphic& g = *t.graphic;
  if (!g.raycastTarget || !g.enabled() || !t.screen.contains(p)) return false;
  if (t.clipped && !t.clip.contains(p)) return false;
  // The walk up the groups comes last, after the cheaper tests. A refusal only skips this target,
  // so the search goes on to whatever lies beneath.
  return CanvasGroup::groupsBlockRaycasts(g.gameObject());
}

// The handler on the hit object or the nearest one above it that wants the pointer.
Component* handlerFor(GameObject* hit) {
  // A handler that declines does not end the climb: a press on a disabled widget can still reach a
  // willing handler on a parent. A null hit gives null.
  for (GameObject* o = hit; o; o = o->parentObject())
    for (auto& c : o->components())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && h->acceptsPointer()) return c.get();
  return nullptr;
}

// Component and PointerHandler are separate bases, hence the dynamic_cast across. Callers check
// Engine::exists() first, because the guard is taken from the current engine.
template <class F>
void deliver(Component* c, const char* site, F&& f) {
  if (!c) return;
  auto* h = dynamic_cast<PointerHandler*>(c);
  if (!h) return;
  Engine::current().guard(c, site, [&] { f(*h); });
}

void notify(PointerPhase phase, vec2 p, PointerId id) {
  // Iterates over a copy so that a listener may add or remove listeners while it runs. One removed
  // during the round is still called in that round.
  auto copy = state().listeners;
  for (auto& [token, fn] : copy) {
    if (Engine::exists()) Engine::current().guard(nullptr, "pointer listener", [&] { fn(phase, p, id); });
    else fn(phase, p, id);
  }
}

PointerEvent eventAt(PointerId id, vec2 p, GameObject* hit, vec2 delta = vec2(0)) {
  PointerEvent e;
  e.position = p;
  e.pressPosition = pointer(id).pressPosition;
  e.delta = delta;
  e.hit = hit;
  e.pointerId = id;
  return e;
}

}  // namespace

std::vector<Graphic*> EventSystem::raycastAll(vec2 p) {
  std::vector<Target> order = drawOrder();
  std::vector<Graphic*> hits;
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (takesRaycast(*it, p)) hits.push_back(it->graphic);
  return hits;
}

Graphic* EventSystem::raycast(vec2 p) {
  std::vector<Target> order = drawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (takesRaycast(*it, p)) return it->graphic;
  return nullptr;
}

namespace {
EventSystem::PointerObserver& pointerObserver() {
  static EventSystem::PointerObserver o;
  return o;
}
// Events the event system sends itself while handling one are not the outside's.
int pointerDepth = 0;
// Counts how deep event handling is nested and reports only the outermost event. An up made by a
// second down, a move made by an up, or an event fed from inside a handler runs at depth 1 or more
// and stays unreported, so a replay does not get it twice.
struct ObservedEvent {
  ObservedEvent(EventSystem::PointerEventKind kind, PointerId id, vec2 p) {
    if (pointerDepth++ == 0 && pointerObserver()) pointerObserver()(kind, id, p);
  }
  ~ObservedEvent() { --pointerDepth; }
};
}  // namespace

void EventSystem::setPointerObserver(PointerObserver observer) { pointerObserver() = std::move(observer); }

void EventSystem::pointerDown(PointerId id, vec2 p) {
  ObservedEvent observed(PointerEventKind::Down, id, p);
  // A down without the up before it (a lost release): let the earlier press go first, or its
  // handler would stay held.
  if (pointer(id).held) pointerUp(id, pointer(id).position);
  Pointer& s = pointer(id);
  s.position = s.pressPosition = p;
  s.held = true;
  s.downFrame = frameNow();
  s.pressed.reset();
  if (Engine::exists()) {
    Graphic* g = raycast(p);
    GameObject* hit = g ? &g->gameObject() : nullptr;
    Component* h = handlerFor(hit);
    // A control another finger holds stays with that finger.
    if (h && heldByAnother(id, h)) h = nullptr;
    // Stored before delivery, so pressedObject already answers correctly inside onPointerDown. If
    // h was dropped, the pointer still counts as held, but its drags and release reach no handler.
    s.pressed = h;
    deliver(h, "onPointerDown", [&](PointerHandler& x) { x.onPointerDown(eventAt(id, p, hit)); });
  }
  notify(PointerPhase::Down, p, id);
}

void EventSystem::pointerMove(PointerId id, vec2 p) {
  ObservedEvent observed(PointerEventKind::Move, id, p);
  Pointer& s = pointer(id);
  // Must be taken before the position is overwritten: from (100, 50) to (110, 45) the delta is
  // (10, -5).
  vec2 delta = p - s.position;
  s.position = p;
  if (s.held && Engine::exists())
    if (Component* h = s.pressed.get())
      deliver(h, "onDrag", [&](PointerHandler& x) { x.onDrag(eventAt(id, p, nullptr, delta)); });
  notify(PointerPhase::Move, p, id);
}

void EventSystem::pointerUp(PointerId id, vec2 p) {
  ObservedEvent observed(PointerEventKind::Up, id, p);
  // A release at a new place is first played as a move, so the handler gets a last onDrag and
  // listeners a Move before the Up.
  if (p != pointer(id).position) pointerMove(id, p);
  Pointer& s = pointer(id);
  s.position = p;
  bool wasHeld = s.held;
  s.held = false;
  s.upFrame = frameNow();
  // The press is moved to a local and cleared before any handler runs: inside onPointerUp the
  // pointer already reads as not held and pressedObject is null.
  Ref<Component> pressed = s.pressed;
  s.pressed.reset();
  if (wasHeld && Engine::exists()) {
    // Hit-tested before onPointerUp, so the up and the click both report what was under the
    // pointer before that handler changed anything.
    Graphic* g = raycast(p);
    GameObject* hit = g ? &g->gameObject() : nullptr;
    Component* under = handlerFor(hit);
    if (Component* h = pressed.get()) {
      deliver(h, "onPointerUp", [&](PointerHandler& x) { x.onPointerUp(eventAt(id, p, hit)); });
      // The up handler may have hidden or destroyed it; a click needs it still there.
      if (pressed.get() == under && under && dynamic_cast<PointerHandler*>(under)->acceptsPointer())
        deliver(under, "onPointerClick", [&](PointerHandler& x) { x.onPointerClick(eventAt(id, p, hit)); });
    }
  }
  notify(PointerPhase::Up, p, id);
}

vec2 EventSystem::pointerPosition(PointerId id) {
  const Pointer* p = findPointer(id);
  return p ? p->position : vec2(0);
}
bool EventSystem::pointerHeld(PointerId id) {
  const Pointer* p = findPointer(id);
  return p && p->held;
}
std::vector<PointerId> EventSystem::heldPointers() {
  std::vector<PointerId> out;
  // The map is ordered by id, which gives the ascending result.
  for (auto& [id, p] : state().pointers)
    if (p.held) out.push_back(id);
  return out;
}
uint64_t EventSystem::pointerDownFrame(PointerId id) {
  const Pointer* p = findPointer(id);
  return p ? p->downFrame : 0;
}
uint64_t EventSystem::pointerUpFrame(PointerId id) {
  const Pointer* p = findPointer(id);
  return p ? p->upFrame : 0;
}
bool EventSystem::isPointerOverGameObject(PointerId id) {
  // Tests afresh at the last fed position, so the answer follows changes in the interface even
  // when the pointer has not moved.
  return Engine::exists() && raycast(pointerPosition(id)) != nullptr;
}
GameObject* EventSystem::pressedObject(PointerId id) {
  const Pointer* p = findPointer(id);
  Component* c = p ? p->pressed.get() : nullptr;
  return c ? &c->gameObject() : nullptr;
}

int EventSystem::addListener(std::function<void(PointerPhase, vec2)> fn) {
  // Wrapped as an all-pointer listener, so both kinds share one list and one run of tokens.
  return addListener([fn = std::move(fn)](PointerPhase phase, vec2 p, PointerId id) {
    if (id == kPrimaryPointer) fn(phase, p);
  });
}
int EventSystem::addListener(std::function<void(PointerPhase, vec2, PointerId)> fn) {
  // Tokens start at 1 and are not reused, so 0 can stand for no listener.
  state().listeners.push_back({++state().nextToken, std::move(fn)});
  return state().nextToken;
}
void EventSystem::removeListener(int token) {
  std::erase_if(state().listeners, [token](auto& l) { return l.first == token; });
}

// Only the pointers go; listeners, their tokens and the observer stay in place.
void EventSystem::reset() { state().pointers.clear(); }

}  // namespace platform::ui

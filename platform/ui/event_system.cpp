#include "platform/ui/event_system.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"

namespace platform::ui {

namespace {

struct PointerState {
  vec2 position{0};
  vec2 pressPosition{0};
  bool held = false;
  uint64_t downFrame = 0;
  uint64_t upFrame = 0;
  Ref<Component> pressed;
  std::vector<std::pair<int, std::function<void(PointerPhase, vec2)>>> listeners;
  int nextToken = 0;
};

PointerState& state() {
  static PointerState s;
  return s;
}

uint64_t frameNow() { return Engine::exists() ? Engine::current().clock().frameCount : 0; }

struct Target {
  Graphic* graphic;
  Rect screen;
};

// Raycast targets in draw order, bottom first, with where they are on the screen.
std::vector<Target> drawOrder() {
  std::vector<Canvas*> roots;
  for (Canvas* c : Canvas::enabledCanvases())
    if (c->isRootCanvas()) roots.push_back(c);
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) {
    bool ao = a->renderMode == RenderMode::ScreenSpaceOverlay, bo = b->renderMode == RenderMode::ScreenSpaceOverlay;
    if (ao != bo) return bo;
    return a->sortingOrder < b->sortingOrder;
  });
  std::vector<Target> out;
  for (Canvas* c : roots) {
    RectTransform* rt = c->getComponent<RectTransform>();
    if (!rt) continue;
    rt->walkActive([&](const RectTransform& e, const Rect& screen) {
      static const TypeInfo& graphicType = typeInfoOf<Graphic>();
      for (auto& comp : e.gameObject().components())
        if (comp->typeInfo().isA(graphicType)) out.push_back({static_cast<Graphic*>(comp.get()), screen});
    });
  }
  return out;
}

bool takesRaycast(const Target& t, vec2 p) {
  const Graphic& g = *t.graphic;
  if (!g.raycastTarget || !g.enabled() || !t.screen.contains(p)) return false;
  return CanvasGroup::groupsBlockRaycasts(g.gameObject());
}

// The handler on the hit object or the nearest one above it that wants the pointer.
Component* handlerFor(GameObject* hit) {
  for (GameObject* o = hit; o; o = o->parentObject())
    for (auto& c : o->components())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && h->acceptsPointer()) return c.get();
  return nullptr;
}

template <class F>
void deliver(Component* c, const char* site, F&& f) {
  if (!c) return;
  auto* h = dynamic_cast<PointerHandler*>(c);
  if (!h) return;
  Engine::current().guard(c, site, [&] { f(*h); });
}

void notify(PointerPhase phase, vec2 p) {
  auto copy = state().listeners;
  for (auto& [token, fn] : copy) {
    if (Engine::exists()) Engine::current().guard(nullptr, "pointer listener", [&] { fn(phase, p); });
    else fn(phase, p);
  }
}

PointerEvent eventAt(vec2 p, GameObject* hit, vec2 delta = vec2(0)) {
  PointerEvent e;
  e.position = p;
  e.pressPosition = state().pressPosition;
  e.delta = delta;
  e.hit = hit;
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

void EventSystem::pointerDown(vec2 p) {
  PointerState& s = state();
  s.position = s.pressPosition = p;
  s.held = true;
  s.downFrame = frameNow();
  s.pressed.reset();
  if (Engine::exists()) {
    Graphic* g = raycast(p);
    GameObject* hit = g ? &g->gameObject() : nullptr;
    Component* h = handlerFor(hit);
    s.pressed = h;
    deliver(h, "onPointerDown", [&](PointerHandler& x) { x.onPointerDown(eventAt(p, hit)); });
  }
  notify(PointerPhase::Down, p);
}

void EventSystem::pointerMove(vec2 p) {
  PointerState& s = state();
  vec2 delta = p - s.position;
  s.position = p;
  if (s.held && Engine::exists())
    if (Component* h = s.pressed.get()) deliver(h, "onDrag", [&](PointerHandler& x) { x.onDrag(eventAt(p, nullptr, delta)); });
  notify(PointerPhase::Move, p);
}

void EventSystem::pointerUp(vec2 p) {
  PointerState& s = state();
  if (p != s.position) pointerMove(p);
  s.position = p;
  bool wasHeld = s.held;
  s.held = false;
  s.upFrame = frameNow();
  Ref<Component> pressed = s.pressed;
  s.pressed.reset();
  if (wasHeld && Engine::exists()) {
    Graphic* g = raycast(p);
    GameObject* hit = g ? &g->gameObject() : nullptr;
    Component* under = handlerFor(hit);
    if (Component* h = pressed.get()) {
      deliver(h, "onPointerUp", [&](PointerHandler& x) { x.onPointerUp(eventAt(p, hit)); });
      // The up handler may have hidden or destroyed it; a click needs it still there.
      if (pressed.get() == under && under && dynamic_cast<PointerHandler*>(under)->acceptsPointer())
        deliver(under, "onPointerClick", [&](PointerHandler& x) { x.onPointerClick(eventAt(p, hit)); });
    }
  }
  notify(PointerPhase::Up, p);
}

vec2 EventSystem::pointerPosition() { return state().position; }
bool EventSystem::pointerHeld() { return state().held; }
uint64_t EventSystem::pointerDownFrame() { return state().downFrame; }
uint64_t EventSystem::pointerUpFrame() { return state().upFrame; }
bool EventSystem::isPointerOverGameObject() { return Engine::exists() && raycast(state().position) != nullptr; }
GameObject* EventSystem::pressedObject() {
  Component* c = state().pressed.get();
  return c ? &c->gameObject() : nullptr;
}

int EventSystem::addListener(std::function<void(PointerPhase, vec2)> fn) {
  state().listeners.push_back({++state().nextToken, std::move(fn)});
  return state().nextToken;
}
void EventSystem::removeListener(int token) {
  std::erase_if(state().listeners, [token](auto& l) { return l.first == token; });
}

void EventSystem::reset() {
  PointerState& s = state();
  s.position = s.pressPosition = vec2(0);
  s.held = false;
  s.downFrame = s.upFrame = 0;
  s.pressed.reset();
}

}  // namespace platform::ui

#include "platform/ui/rect_transform.h"

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_mask.h"

namespace platform::ui {

namespace {
bool isDrivenRoot(const RectTransform& rt) {
  Canvas* c = rt.getComponent<Canvas>();
  return c && c->renderMode != RenderMode::WorldSpace && c->isRootCanvas();
}
}  // namespace

RectTransform* RectTransform::parentRect() const {
  GameObject* p = gameObject().parentObject();
  return p ? p->getComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const { return gameObject().getComponentInParent<Canvas>(true); }

Canvas* RectTransform::rootCanvas() const {
  Canvas* c = canvas();
  return c ? c->rootCanvas() : nullptr;
}

vec2 RectTransform::size() const {
  if (isDrivenRoot(*this)) {
    updateLayout();
    return sizeDelta;
  }
  vec2 parentSize{0};
  if (RectTransform* p = parentRect()) parentSize = p->size();
  return parentSize * (anchorMax - anchorMin) + sizeDelta;
}

Rect RectTransform::rect() const {
  vec2 s = size();
  Rect r;
  r.min = -pivot * s;
  r.max = r.min + s;
  return r;
}

void RectTransform::syncSelf() const {
  if (Canvas* c = getComponent<Canvas>(); c && c->isRootCanvas()) {
    c->driveRoot(*const_cast<RectTransform*>(this));
    return;
  }
  RectTransform* p = parentRect();
  syncWith(p ? p->rect() : Rect{});
}

void RectTransform::syncWith(const Rect& parentLocal) const {
  auto* self = const_cast<RectTransform*>(this);
  Transform& t = transform();
  vec3 current = t.localPosition();
  vec2 placed{current.x, current.y};
  uint64_t under = t.parent() ? t.parent()->instanceId() : 0;
  vec2 anchorPoint = parentLocal.min + (anchorMin + (anchorMax - anchorMin) * pivot) * parentLocal.size();
  if (hasWritten_ && under == writtenUnder_) {
    // Someone moved the Transform itself since the last layout: that move is the new placement.
    if (placed != vec2(written_)) self->anchoredPosition += placed - vec2(written_);
  } else if (hasWritten_ || placed != vec2(0)) {
    // A new parent, or a Transform placed before any layout: the element stays where it is.
    self->anchoredPosition = placed - anchorPoint - drivenOffset;
  }
  vec3 wanted{anchorPoint + anchoredPosition + drivenOffset, current.z};
  t.setLocalPosition(wanted);
  written_ = wanted;
  writtenUnder_ = under;
  hasWritten_ = true;
}

namespace {
mat4 localMatrixOf(const Transform& t) {
  mat4 m = glm::translate(mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation());
  return glm::scale(m, t.localScale());
}
}  // namespace

// World matrices and the masks' clip are carried down the walk, so each element costs one
// local matrix.
struct LayoutWalk {
  Camera* camera;
  const RectTransform::Visit& visit;

  Rect screenOf(const mat4& m, const Rect& local) const {
    const vec2 corners[4] = {{local.min.x, local.min.y}, {local.min.x, local.max.y}, {local.max.x, local.max.y}, {local.max.x, local.min.y}};
    Rect out;
    for (int i = 0; i < 4; ++i) {
      vec3 w = vec3(m * vec4(corners[i], 0, 1));
      vec2 p = camera ? vec2(camera->worldToScreenPoint(w)) : vec2(w);
      out.min = i == 0 ? p : glm::min(out.min, p);
      out.max = i == 0 ? p : glm::max(out.max, p);
    }
    return out;
  }
  void element(const RectTransform& rt, const Rect& local, const mat4& world, bool clipped, Rect clip) const {
    Rect screen = screenOf(world, local);
    visit(rt, screen, clipped ? &clip : nullptr);
    RectMask::narrow(rt.gameObject(), screen, clipped, clip);
    children(rt.gameObject(), local, world, clipped, clip);
  }
  void children(const GameObject& o, const Rect& parentLocal, const mat4& parentWorld, bool clipped, const Rect& clip) const {
    static const TypeInfo& rectType = typeInfoOf<RectTransform>();
    for (Transform* child : o.transform().children()) {
      const GameObject& g = child->gameObject();
      if (!g.activeInHierarchy()) continue;
      const RectTransform* rt = nullptr;
      for (auto& c : g.components())
        if (&c->typeInfo() == &rectType) {
          rt = static_cast<const RectTransform*>(c.get());
          break;
        }
      if (!rt) {
        // A plain node: a point at its origin.
        children(g, Rect{}, parentWorld * localMatrixOf(*child), clipped, clip);
        continue;
      }
      rt->syncWith(parentLocal);
      vec2 size = parentLocal.size() * (rt->anchorMax - rt->anchorMin) + rt->sizeDelta;
      Rect local;
      local.min = -rt->pivot * size;
      local.max = local.min + size;
      element(*rt, local, parentWorld * localMatrixOf(*child), clipped, clip);
    }
  }
};

void RectTransform::walkActive(const Visit& visit) const {
  if (!gameObject().activeInHierarchy()) return;
  updateLayout();
  Canvas* root = rootCanvas();
  LayoutWalk walk{root ? root->eventCamera() : nullptr, visit};
  // Masks above the starting element clip it too.
  bool clipped = false;
  Rect clip;
  std::vector<const GameObject*> above;
  for (const GameObject* o = gameObject().parentObject(); o; o = o->parentObject()) above.push_back(o);
  for (auto it = above.rbegin(); it != above.rend(); ++it)
    if (auto* r = (*it)->getComponent<RectTransform>()) RectMask::narrow(**it, r->screenRect(), clipped, clip);
  walk.element(*this, rect(), transform().localToWorldMatrix(), clipped, clip);
}

void RectTransform::updateLayout() const {
  // Parents first: a child's place depends on its parent's rectangle.
  const RectTransform* chain[64];
  int n = 0;
  for (const RectTransform* r = this; r && n < 64; r = r->parentRect()) chain[n++] = r;
  for (int i = n - 1; i >= 0; --i) chain[i]->syncSelf();
}

namespace {
// Every live element, in no particular order: layOutAll starts its walks from the outermost
// ones instead of looking through every object of the city for them.
std::vector<RectTransform*>& liveElements() {
  static std::vector<RectTransform*> list;
  return list;
}
// The object's first element, one going at the end of the frame included.
const Component* firstRectTransform(const GameObject& o) {
  for (auto& c : o.components())
    if (&c->typeInfo() == &typeInfoOf<RectTransform>()) return c.get();
  return nullptr;
}
}  // namespace

RectTransform::RectTransform() {
  ++alive_;
  liveIndex_ = liveElements().size();
  liveElements().push_back(this);
}

RectTransform::~RectTransform() {
  --alive_;
  auto& list = liveElements();
  list[liveIndex_] = list.back();
  list[liveIndex_]->liveIndex_ = liveIndex_;
  list.pop_back();
}

void RectTransform::layOutAll() {
  // Every element's rectangle comes from its parent's, so a walk from each outermost element
  // down sizes and places each once; updateLayout per element would climb (and re-place) its
  // whole chain. Separate interface trees do not read each other, so the order of the walks
  // does not matter; within one, parents come first as in scene order.
  static std::vector<const GameObject*> outermost;
  outermost.clear();
  Engine& engine = Engine::current();
  const GameObject* lastRoot = nullptr;
  bool lastLoaded = false;
  for (RectTransform* rt : liveElements()) {
    const GameObject& o = rt->gameObject();
    if (firstRectTransform(o) != rt) continue;  // one walk per object
    bool nested = false;
    const GameObject* root = &o;
    for (const GameObject* p = o.parentObject(); p; p = p->parentObject()) {
      root = p;
      if (firstRectTransform(*p)) {
        nested = true;
        break;
      }
    }
    if (nested) continue;
    if (root != lastRoot) {
      lastRoot = root;
      lastLoaded = engine.isLoadedRoot(*root);
    }
    if (lastLoaded) outermost.push_back(&o);
  }
  for (const GameObject* o : outermost) layOutUnder(*o, nullptr);
}

// The values are those of syncSelf and size(): the same operations in the same order, with the
// parent's size taken from this walk.
void RectTransform::layOutUnder(const GameObject& o, const RectTransform* parent) {
  const RectTransform* first = nullptr;
  for (auto& c : o.components()) {
    if (&c->typeInfo() != &typeInfoOf<RectTransform>() || c->destroyPending()) continue;
    const auto& rt = static_cast<const RectTransform&>(*c);
    if (!first) first = &rt;
    Canvas* canvas = o.getComponent<Canvas>();
    bool rootCanvas = canvas && canvas->isRootCanvas();
    if (rootCanvas) {
      canvas->driveRoot(const_cast<RectTransform&>(rt));
    } else {
      vec2 parentSize = parent ? parent->walkSize_ : vec2(0);
      Rect parentLocal;
      if (parent) {
        parentLocal.min = -parent->pivot * parentSize;
        parentLocal.max = parentLocal.min + parentSize;
      }
      rt.syncWith(parentLocal);
    }
    if (rootCanvas && canvas->renderMode != RenderMode::WorldSpace)
      rt.walkSize_ = rt.sizeDelta;
    else
      rt.walkSize_ = (parent ? parent->walkSize_ : vec2(0)) * (rt.anchorMax - rt.anchorMin) + rt.sizeDelta;
  }
  for (Transform* child : o.transform().children()) layOutUnder(child->gameObject(), first);
}

void RectTransform::worldCorners(vec3 out[4]) const {
  updateLayout();
  Rect r = rect();
  mat4 m = transform().localToWorldMatrix();
  const vec2 local[4] = {{r.min.x, r.min.y}, {r.min.x, r.max.y}, {r.max.x, r.max.y}, {r.max.x, r.min.y}};
  for (int i = 0; i < 4; ++i) out[i] = vec3(m * vec4(local[i], 0, 1));
}

Rect RectTransform::screenRect() const {
  vec3 corners[4];
  worldCorners(corners);
  Canvas* root = rootCanvas();
  Rect out;
  for (int i = 0; i < 4; ++i) {
    vec2 p = root ? root->worldToScreen(corners[i]) : vec2(corners[i]);
    out.min = i == 0 ? p : glm::min(out.min, p);
    out.max = i == 0 ? p : glm::max(out.max, p);
  }
  return out;
}

void RectTransform::setSizeWithCurrentAnchors(int axis, float wanted) {
  if (axis < 0 || axis > 1) return;
  vec2 parentSize{0};
  if (RectTransform* p = parentRect()) parentSize = p->size();
  sizeDelta[axis] = wanted - parentSize[axis] * (anchorMax[axis] - anchorMin[axis]);
}

void RectTransform::describe(Describe<RectTransform>& d) {
  d.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace platform::ui

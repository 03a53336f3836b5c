/*
 * Keeps a list of arcs, each with an age, an angle and a node holding a row of small images. Both
 * kinds of hit go through add(), which renews an arc at a close angle or appends a new one.
 * lateUpdate() then ages the arcs, drops the expired ones, aims those with a world point again and
 * redraws what is left.
 */
#include "platform/packages/overlays/damage_indicator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace platform {
namespace {
constexpr int kSegments = 9;
constexpr float kMergeDegrees = 20;
}  // namespace

Transform* DamageIndicator::viewerNode() const {
  if (viewer) return viewer.get();
  GameObject* cam = GameObject::findWithTag("MainCamera");
  return cam ? &cam->transform() : nullptr;
}

// Turns the point into the viewer's own axes and drops the height. A local (1, 0, 0) gives
// atan2(1, 0) = 90, the right of the screen. With no viewer, or a point straight above or below
// it, the answer is 0.
float DamageIndicator::angleTo(const vec3& point) const {
  Transform* v = viewerNode();
  if (!v) return 0;
  vec3 local = glm::inverse(v->rotation()) * (point - v->position());
  if (std::abs(local.x) < 1e-6f && std::abs(local.z) < 1e-6f) return 0;
  return glm::degrees(std::atan2(local.x, local.z));
}

void DamageIndicator::showHit(const vec3& from) { add(true, from, angleTo(from)); }

void DamageIndicator::showDirection(float degrees) {
  // A NaN or infinite angle would spoil both the merge test and the node's rotation.
  if (!std::isfinite(degrees)) return;
  add(false, vec3(0), degrees);
}

void DamageIndicator::add(bool fromPoint, const vec3& point, float angle) {
  for (Arc& a : arcs_)
    if (std::abs(math::deltaAngle(a.angle, angle)) <= kMergeDegrees) {
      // The node is carried over, so the images are used again while source, angle and age start
      // afresh. The arc also keeps its place in the list.
      a = {fromPoint, point, angle, 0, a.node};
      draw(a);
      return;
    }
  // The limit is at least 1 even when maxArcs is 0 or negative, so front() has an element whenever
  // this branch runs.
  if (static_cast<int>(arcs_.size()) >= std::max(1, maxArcs)) {
    if (arcs_.front().node) destroy(arcs_.front().node.get());
    arcs_.erase(arcs_.begin());
  }
  arcs_.push_back({fromPoint, point, angle, 0, makeArc()});
  draw(arcs_.back());
}

GameObject* DamageIndicator::makeArc() {
  GameObject* arc = GameObject::create("Arc", &transform());
  auto* rt = arc->addComponent<ui::RectTransform>();
  rt->sizeDelta = {0, 0};
  for (int i = 0; i < kSegments; ++i) {
    GameObject* seg = GameObject::create("Segment", &arc->transform());
    seg->addComponent<ui::RectTransform>();
    seg->addComponent<ui::Image>()->raycastTarget = false;
  }
  return arc;
}

void DamageIndicator::clear() {
  for (Arc& a : arcs_)
    if (a.node) {
      // Hidden first, so the arc is gone from view whenever the destruction itself takes effect.
      a.node->setActive(false);
      destroy(a.node.get());
    }
  arcs_.clear();
}

float DamageIndicator::arcAngle(int i) const { return i >= 0 && i < arcCount() ? arcs_[static_cast<std::size_t>(i)].angle : 0; }

float DamageIndicator::arcAlpha(int i) const {
  // Written as a negation so that a NaN duration also gives 0 instead of reaching the division.
  if (i < 0 || i >= arcCount() || !(duration > 0)) return 0;
  return colour.a * std::clamp(1 - arcs_[static_cast<std::size_t>(i)].age / duration, 0.0f, 1.0f);
}

void DamageIndicator::awake() {
  if (!getComponent<ui::RectTransform>()) log::warnf("{}: DamageIndicator needs an interface element (a rect)", gameObject().path());
}

void DamageIndicator::lateUpdate() {
  float dt = realTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  for (Arc& a : arcs_) a.age += dt;
  // Runs after ageing and before drawing, so an expired arc is not drawn again. A duration of 0
  // removes arcs on the next update.
  std::erase_if(arcs_, [this](const Arc& a) {
    if (a.age < duration) return false;
    if (a.node) destroy(a.node.get());
    return true;
  });
  for (Arc& a : arcs_) {
    // Arcs made by showDirection() have no source point, so their angle stays fixed as the viewer
    // turns.
    if (a.fromPoint) a.angle = angleTo(a.point);
    draw(a);
  }
}

void DamageIndicator::draw(Arc& arc) {
  if (!arc.node) return;
  auto* own = getComponent<ui::RectTransform>();
  vec2 screen = own ? own->size() : vec2(0);
  float r = std::max(0.0f, radius) * std::min(screen.x, screen.y);
  // Arc angles run clockwise while a positive turn about z runs the other way, hence the minus
  // sign.
  arc.node->transform().setLocalRotation(math::angleAxis(-arc.angle, {0, 0, 1}));
  float alpha = duration > 0 ? std::clamp(1 - arc.age / duration, 0.0f, 1.0f) : 0;
  float span = glm::radians(std::clamp(arcDegrees, 1.0f, 180.0f));
  float step = span / kSegments;
  int i = 0;
  for (Transform* t : arc.node->transform().children()) {
    // Thickest in the middle, so the arc reads as pointing.
    float u = (i + 0.5f) / kSegments * 2 - 1;  // -1..1 along the arc
    // With nine segments u runs from about -0.89 through 0 to 0.89, so at 50 degrees the outer
    // segment centres lie about 22 degrees either side of the middle.
    float phi = u * span * 0.5f;
    auto* rt = t->gameObject().getComponent<ui::RectTransform>();
    rt->anchoredPosition = {r * std::sin(phi), r * std::cos(phi)};
    // The width is the segment's share of the arc's length plus 8 percent, so neighbours overlap
    // without gaps. At the ends u * u is about 0.79, which leaves about 53 percent of the
    // thickness.
    rt->sizeDelta = {r * step * 1.08f, std::max(1.0f, thickness) * (1 - 0.6f * u * u)};
    t->setLocalRotation(math::angleAxis(-glm::degrees(phi), {0, 0, 1}));
    auto* img = t->gameObject().getComponent<ui::Image>();
    img->colour = {colour.r, colour.g, colour.b, colour.a * alpha * (1 - 0.5f * u * u)};
    ++i;
  }
}

void DamageIndicator::describe(Describe<DamageIndicator>& d) {
  d.field("viewer", &DamageIndicator::viewer)
      .field("duration", &DamageIndicator::duration)
      .field("radius", &DamageIndicator::radius)
      .field("arcDegrees", &DamageIndicator::arcDegrees)
      .field("thickness", &DamageIndicator::thickness)
      .field("colour", &DamageIndicator::colour)
      .field("realTime", &DamageIndicator::realTime)
      .field("maxArcs", &DamageIndicator::maxArcs)
      .method("showDirection", &DamageIndicator::showDirection)
      .method("clear", &DamageIndicator::clear);
}

}  // namespace platform

/*
 * Draws a round map from the scene's static boxes and planes and lays marker icons over it. The
 * layout is built once in world metres, under nested elements that shift, scale and turn it, so
 * following the target or zooming moves only those parents. Icons live in a separate branch and
 * are placed one by one through mapPoint(), which must apply the same shift, scale and turn as the
 * parents or icons and streets drift apart. awake() has to create the elements before start()
 * fills them; place() then runs every late update.
 */
#include "platform/packages/minimap/mini_map.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/packages/minimap/mini_map_marker.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitive_mesh.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"

namespace platform {
namespace {

ui::RectTransform* addRect(GameObject& o, vec2 anchorMin, vec2 anchorMax, vec2 size) {
  auto* rt = o.getComponent<ui::RectTransform>();
  if (!rt) rt = o.addComponent<ui::RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = {0, 0};
  rt->sizeDelta = size;
  return rt;
}

GameObject& child(Transform& parent, const char* name, bool stretch) {
  GameObject* o = GameObject::create(name, &parent);
  // Stretched, the child fills its parent: anchors at opposite corners and no extra size.
  // Otherwise it is a point of zero size at the parent's centre, which the caller may size.
  addRect(*o, stretch ? vec2(0) : vec2(0.5f), stretch ? vec2(1) : vec2(0.5f), stretch ? vec2(0) : vec2(0));
  return *o;
}

// Degrees clockwise from north (+Z) of a direction on the ground.
float headingOf(const vec3& forward) {
  // A vertical direction has no heading; it counts as north.
  if (std::abs(forward.x) < 1e-6f && std::abs(forward.z) < 1e-6f) return 0;
  return glm::degrees(std::atan2(forward.x, forward.z));
}

// Rotates a map vector counter-clockwise by `degrees`.
vec2 turned(vec2 v, float degrees) {
  // Turning by the target's heading brings its forward direction to the top of the map: facing
  // east (90), a point to the east at (1, 0) lands at (0, 1).
  float a = glm::radians(degrees), c = std::cos(a), s = std::sin(a);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

const char* iconSpriteOf(MarkerKind k) {
  switch (k) {
    case MarkerKind::Player: return "minimap_player";
    case MarkerKind::Enemy: return "minimap_enemy";
    case MarkerKind::Objective: return "minimap_objective";
    case MarkerKind::Vehicle: return "minimap_vehicle";
    case MarkerKind::Custom: break;
  }
  return nullptr;
}

// Without the shipped sprites (a bare test scene) each kind still shows in its own colour.
Colour fallbackColourOf(MarkerKind k) {
  switch (k) {
    case MarkerKind::Player: return {0.25f, 0.66f, 1, 1};
    case MarkerKind::Enemy: return {0.9f, 0.15f, 0.12f, 1};
    case MarkerKind::Objective: return {1, 0.8f, 0.15f, 1};
    case MarkerKind::Vehicle: return {0.6f, 0.85f, 1, 1};
    case MarkerKind::Custom: break;
  }
  return {1, 1, 1, 1};
}

}  // namespace

// Values below 1 m become 1, and NaN or infinity keeps the current range.
void MiniMap::setRange(float metres) { range = std::max(1.0f, std::isfinite(metres) ? metres : range); }

float MiniMap::radius() const {
  auto* rt = getComponent<ui::RectTransform>();
  if (!rt) return 0;
  vec2 s = rt->size();
  // The shorter side decides, so the circle fits inside a rect that is not square.
  return 0.5f * std::min(s.x, s.y);
}

float MiniMap::heading() const {
  if (northUp || !target) return 0;
  return headingOf(target->forward());
}

vec2 MiniMap::mapPoint(const vec3& world) const {
  // When the target is gone the map stays centred on its last recorded position.
  vec3 centre = target ? target->position() : centre_;
  // `range` is a plain field that can be set without setRange(), so it is limited again here to
  // avoid dividing by zero. A radius of 100 and a range of 50 give 2 map units per metre.
  float scale = radius() / std::max(range, 1.0f);
  return turned(vec2(world.x - centre.x, world.z - centre.z) * scale, heading());
}

GameObject* MiniMap::iconOf(const MiniMapMarker& marker) const {
  for (const Icon& i : icons_)
    if (i.marker == &marker) return i.object.get();
  return nullptr;
}

void MiniMap::awake() {
  if (!getComponent<ui::RectTransform>()) {
    log::warnf("{}: MiniMap needs an interface element (a rect); it draws nothing", gameObject().path());
    // The child elements stay unset, which makes rebuildLayout() and place() return at once.
    return;
  }
  makeChildren();
}

void MiniMap::makeChildren() {
  if (layout_) return;
  // Pieces go under Layout, Turn and Offset, in that nesting. Markers sits beside Layout, outside
  // the ellipse mask and the scaling, so rim icons are not cut off and keep their size at every
  // range.
  GameObject& layout = child(transform(), "Layout", true);
  auto* mask = layout.addComponent<ui::RectMask>();
  mask->shape = ui::MaskShape::Ellipse;
  GameObject& turn = child(layout.transform(), "Turn", false);
  GameObject& offset = child(turn.transform(), "Offset", false);
  GameObject& markers = child(transform(), "Markers", true);
  layout_ = &layout;
  turn_ = &turn;
  offset_ = &offset;
  markers_ = &markers;
}

void MiniMap::start() {
  if (target) centre_ = target->position();
  rebuildLayout();
  place();
}

// Takes a snapshot of the scene: pieces do not follow later changes to renderers or materials
// until this runs again. It replaces all earlier pieces, so it can be called repeatedly.
void MiniMap::rebuildLayout() {
  if (!offset_) return;
  const auto& children = offset_->transform().children();
  // Walks a copy of the child list, so destroying a child cannot disturb the loop.
  for (Transform* c : std::vector<Transform*>(children.begin(), children.end())) destroy(&c->gameObject());
  pieces_ = 0;
  const std::vector<std::string>* lists[] = {&groundMaterials, &waterMaterials, &blockMaterials, &roadMaterials, &buildingMaterials};
  const Colour colours[] = {groundColour, waterColour, blockColour, roadColour, buildingColour};
  // One pass over the scene sorts the pieces into their layers; the layers then draw in order.
  struct Piece {
    vec2 centre, size;
    float angle;
  };
  std::vector<Piece> layers[5];
  for (MeshRenderer* r : findObjectsOfType<MeshRenderer>()) {
    if (!r->isStatic || !r->enabled() || (r->mesh != PrimitiveMesh::Box && r->mesh != PrimitiveMesh::Plane)) continue;
    Asset<Material> m = r->material();
    if (!m) continue;
    int layer = -1;
    // The first list holding the material's name wins: a name in both the road and building lists
    // is drawn as road. A material in no list leaves its mesh off the map.
    for (int k = 0; k < 5 && layer < 0; ++k)
      if (std::find(lists[k]->begin(), lists[k]->end(), m->name) != lists[k]->end()) layer = k;
    if (layer < 0) continue;
    // The mesh's footprint: its box's X and Z edges as they lie on the ground.
    const MeshData& mesh = primitiveMesh(r->mesh);
    mat4 w = r->transform().localToWorldMatrix();
    vec3 mid = (mesh.boundsMin + mesh.boundsMax) * 0.5f, half = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
    vec3 c = vec3(w * vec4(mid, 1));
    // A w of 0 drops the translation, leaving each half edge as a direction with the object's
    // rotation and scale. A half extent of 0.5 scaled by 4 has length 2 and gives a 4 m edge. Only
    // X and Z are measured, so a tilted edge appears foreshortened.
    vec3 ax = vec3(w * vec4(half.x, 0, 0, 0)), az = vec3(w * vec4(0, 0, half.z, 0));
    vec2 size{2 * glm::length(vec2(ax.x, ax.z)), 2 * glm::length(vec2(az.x, az.z))};
    // Leaves out meshes that are no more than 1 cm wide as seen from above.
    if (size.x <= 0.01f || size.y <= 0.01f) continue;
    layers[layer].push_back({{c.x, c.z}, size, glm::degrees(std::atan2(ax.z, ax.x))});
  }
  for (int k = 0; k < 5; ++k)
    for (const Piece& p : layers[k]) {
      GameObject& o = child(offset_->transform(), "Piece", false);
      auto* rt = o.getComponent<ui::RectTransform>();
      // Position and size stay in world metres; the Offset and Turn parents convert them to map
      // units.
      rt->anchoredPosition = p.centre;
      rt->sizeDelta = p.size;
      o.transform().setLocalRotation(math::angleAxis(p.angle, {0, 0, 1}));
      auto* img = o.addComponent<ui::Image>();
      img->colour = colours[k];
      img->raycastTarget = false;
      ++pieces_;
    }
}

// Makes the marker's icon the first time it is asked for and returns the same one afterwards.
// Sprite and colour are read only at creation; place() refreshes size, position, angle and
// visibility.
GameObject* MiniMap::iconFor(MiniMapMarker& marker) {
  if (GameObject* o = iconOf(marker)) return o;
  GameObject& o = child(markers_->transform(), "Icon", false);
  auto* img = o.addComponent<ui::Image>();
  img->raycastTarget = false;
  img->preserveAspect = true;
  Asset<Sprite> sprite = marker.sprite;
  if (!sprite)
    if (const char* name = iconSpriteOf(marker.kind)) sprite = Assets::sprite(name);
  img->sprite = sprite;
  img->colour = marker.colour;
  if (!sprite) {
    Colour k = fallbackColourOf(marker.kind);
    // Multiplied, so a white marker colour leaves the kind's colour unchanged.
    img->colour = {k.r * marker.colour.r, k.g * marker.colour.g, k.b * marker.colour.b, k.a * marker.colour.a};
  }
  icons_.push_back({&marker, &o});
  marker.icons_.push_back(Ref<GameObject>(&o));
  return &o;
}

void MiniMap::lateUpdate() { place(); }

void MiniMap::place() {
  if (!turn_ || !offset_ || !markers_) return;
  if (target) centre_ = target->position();
  float r = radius();
  float scale = r / std::max(range, 1.0f);
  float turn = heading();
  // Layout: centre + R(turn) * scale * (p - centre).
  turn_->transform().setLocalRotation(math::angleAxis(turn, {0, 0, 1}));
  turn_->transform().setLocalScale({scale, scale, 1});
  // The shift is in metres because Turn scales it afterwards. With the centre at x = 100 and a
  // scale of 2, a piece at x = 110 sits 10 from the middle and is drawn at 20, just where
  // mapPoint() puts an icon.
  offset_->getComponent<ui::RectTransform>()->anchoredPosition = {-centre_.x, -centre_.z};

  std::erase_if(icons_, [](const Icon& i) {
    // An empty marker reference means the marker is gone, so its icon goes too.
    if (i.marker) return false;
    if (i.object) destroy(i.object.get());
    return true;
  });
  for (MiniMapMarker* m : MiniMapMarker::enabledMarkers()) {
    GameObject* icon = iconFor(*m);
    auto* rt = icon->getComponent<ui::RectTransform>();
    float size = m->size > 0 ? m->size : markerSize;
    rt->sizeDelta = {size, size};
    vec2 p = mapPoint(m->transform().position());
    float d = glm::length(p);
    bool show = m->shown();
    if (show && d > r) {
      // Pulls the icon in until its outer edge meets the rim: with r = 100, size = 20 and d = 250,
      // p is scaled by 90/250 to length 90. An icon wider than the map ends up at the centre. d
      // exceeds r here, so it is not zero.
      if (m->clampToRim) p *= std::max(0.0f, r - 0.5f * size) / d;
      else show = false;
    }
    rt->anchoredPosition = p;
    // Headings run clockwise and interface angles counter-clockwise, hence the subtraction. On a
    // map with north up, a marker facing east gets -90; one facing the same way as the target on a
    // turning map gets 0 and points up.
    float angle = m->turnsWithObject() ? turn - headingOf(m->transform().forward()) : 0;
    icon->transform().setLocalRotation(math::angleAxis(angle, {0, 0, 1}));
    // Switches only on a change. This also brings back icons that onDisable() hid, once the map is
    // placed again.
    if (icon->activeSelf() != show) icon->setActive(show);
  }
}

void MiniMap::onDisable() {
  for (const Icon& i : icons_)
    if (i.object) i.object->setActive(false);
}

void MiniMap::describe(Describe<MiniMap>& d) {
  d.field("target", &MiniMap::target)
      .field("northUp", &MiniMap::northUp)
      .field("range", &MiniMap::range)
      .field("markerSize", &MiniMap::markerSize)
      .field("groundMaterials", &MiniMap::groundMaterials)
      .field("waterMaterials", &MiniMap::waterMaterials)
      .field("blockMaterials", &MiniMap::blockMaterials)
      .field("roadMaterials", &MiniMap::roadMaterials)
      .field("buildingMaterials", &MiniMap::buildingMaterials)
      .field("groundColour", &MiniMap::groundColour)
      .field("waterColour", &MiniMap::waterColour)
      .field("blockColour", &MiniMap::blockColour)
      .field("roadColour", &MiniMap::roadColour)
      .field("buildingColour", &MiniMap::buildingColour)
      .method("setRange", &MiniMap::setRange)
      .method("rebuildLayout", &MiniMap::rebuildLayout);
}

}  // namespace platform

/*
 * Keeps a list of enabled canvases and fits a root canvas to the screen or to a camera's view.
 * Scale and camera are answered by the outermost canvas, so nested ones follow its settings.
 * driveRoot brings these together: it divides the pixel size by the scale factor to size the rect,
 * then puts the factor back through the transform's scale.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/app/app.h"
#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace platform::ui {

namespace {
std::vector<Ref<Canvas>>& enabledList() {
  static std::vector<Ref<Canvas>> list;
  return list;
}
}  // namespace

void Canvas::onEnable() { enabledList().emplace_back(this); }

void Canvas::onDisable() {
  std::erase_if(enabledList(), [this](const Ref<Canvas>& c) { return !c || c.get() == this; });
}

std::vector<Canvas*> Canvas::enabledCanvases() {
  std::vector<Canvas*> out;
  // Entries whose canvas is gone are dropped first, so the loop below can dereference each one.
  std::erase_if(enabledList(), [](const Ref<Canvas>& c) { return !c; });
  for (auto& c : enabledList())
    if (c->isActiveAndEnabled()) out.push_back(c.get());
  return out;
}

void Canvas::awake() {
  if (!getComponent<RectTransform>()) gameObject().addComponent<RectTransform>();
}

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  // The walk doesn't stop at the first canvas found: each higher one replaces it, and a canvas
  // with none above is its own root.
  for (GameObject* o = gameObject().parentObject(); o; o = o->parentObject())
    if (Canvas* c = o->getComponent<Canvas>()) root = c;
  return root;
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

float Canvas::effectiveScaleFactor() const {
  const Canvas* root = rootCanvas();
  // Recurses once at most, since the root's root is itself.
  if (root != this) return root->effectiveScaleFactor();
  if (renderMode == RenderMode::WorldSpace) return 1;
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  Screen s = App::screen();
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || s.width <= 0 || s.height <= 0) return 1;
  // Blend in log space so a screen twice as wide and half as tall lands at 1 with match 0.5.
  float w = std::log2(static_cast<float>(s.width) / referenceResolution.x);
  float h = std::log2(static_cast<float>(s.height) / referenceResolution.y);
  float m = math::clamp01(matchWidthOrHeight);
  // With a reference of 800x600 and a screen of 1600x600, w is 1 and h is 0: match 0 gives 2,
  // match 1 gives 1, and match 0.5 gives about 1.41.
  return std::exp2(w + (h - w) * m);
}

Camera* Canvas::eventCamera() const {
  const Canvas* root = rootCanvas();
  switch (root->renderMode) {
    case RenderMode::ScreenSpaceOverlay: return nullptr;
    // May be null, in which case worldToScreen and driveRoot treat the canvas like an overlay.
    case RenderMode::ScreenSpaceCamera: return root->worldCamera.get();
    case RenderMode::WorldSpace: return root->worldCamera ? root->worldCamera.get() : Camera::main();
  }
  return nullptr;
}

vec2 Canvas::worldToScreen(const vec3& world) const {
  Camera* cam = eventCamera();
  if (!cam) return {world.x, world.y};
  vec3 s = cam->worldToScreenPoint(world);
  return {s.x, s.y};
}

void Canvas::driveRoot(RectTransform& rt) const {
  if (renderMode == RenderMode::WorldSpace) return;
  Transform& t = transform();
  Camera* cam = eventCamera();
  Screen s = App::screen();
  vec2 pixels = cam ? cam->pixelSize() : vec2(static_cast<float>(s.width), static_cast<float>(s.height));
  float k = effectiveScaleFactor();
  rt.anchorMin = rt.anchorMax = vec2(0);
  rt.pivot = vec2(0.5f);
  rt.anchoredPosition = vec2(0);
  // At 1600 pixels and a factor of 2 the rect is 800 units wide, and the transform's scale makes
  // it 1600 again.
  rt.sizeDelta = pixels / k;
  if (!cam) {
    // Centred on half the pixel size, an overlay's world x and y are screen pixels, which
    // worldToScreen relies on when there is no camera.
    t.setPosition({pixels.x * 0.5f, pixels.y * 0.5f, 0});
    t.setRotation(quat(1, 0, 0, 0));
    t.setLocalScale(vec3(k));
    return;
  }
  // A plane at planeDistance that exactly fills the camera's view.
  float d = planeDistance > cam->nearClipPlane ? planeDistance : cam->nearClipPlane * 2;
  float worldHeight = 2 * d * std::tan(glm::radians(std::clamp(cam->fieldOfView, 0.01f, 179.0f)) * 0.5f);
  const Transform& ct = cam->transform();
  t.setPosition(ct.position() + ct.forward() * d);
  t.setRotation(ct.rotation());
  // With a 90 degree view and d = 10, worldHeight is 20. For 1000 pixels and k = 2 the rect is 500
  // units high and the scale 0.04, which gives 20 again.
  t.setLocalScale(vec3(worldHeight * k / pixels.y));
}

void Canvas::describe(Describe<Canvas>& d) {
  d.field("renderMode", &Canvas::renderMode)
      .field("worldCamera", &Canvas::worldCamera)
      .field("planeDistance", &Canvas::planeDistance)
      .field("sortingOrder", &Canvas::sortingOrder)
      .field("uiScaleMode", &Canvas::uiScaleMode)
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("scaleFactor", &Canvas::scaleFactor);
}

}  // namespace platform::ui

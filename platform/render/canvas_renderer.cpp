/*
 * Draws the interface by walking each root canvas's object tree and turning images and text into
 * quads in one shared batch. render() picks and orders the canvases; drawCanvas() then carries
 * clip and parent size down a stack, computes each element's rectangle and queues what it shows.
 * The batch is drawn with one clip state and one glyph atlas at a time, so queued quads are
 * flushed before either changes. init() must succeed before render(), because atlas 0 is the
 * fallback for the other font styles.
 */
#include "platform/render/canvas_renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace platform {
namespace {

const char* fontFileFor(int style) {
  switch (static_cast<ui::FontStyle>(style)) {
    case ui::FontStyle::Bold: return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    case ui::FontStyle::Italic: return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";
    case ui::FontStyle::BoldAndItalic: return "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf";
    case ui::FontStyle::Normal: break;
  }
  return nullptr;
}

FillMethod fillOf(ui::FillMethod m) {
  switch (m) {
    case ui::FillMethod::Horizontal: return FillMethod::Horizontal;
    case ui::FillMethod::Vertical: return FillMethod::Vertical;
    case ui::FillMethod::Radial90: return FillMethod::Radial90;
    case ui::FillMethod::Radial180: return FillMethod::Radial180;
    case ui::FillMethod::Radial360: return FillMethod::Radial360;
  }
  return FillMethod::None;
}

Colour times(const Colour& a, const Colour& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Local units of an element to world, for points of its rect().
struct ElementSpace {
  mat4 m;
  vec3 at(vec2 p) const { return vec3(m * vec4(p, 0, 1)); }
  // Corner order is bottom left, top left, top right, bottom right. drawCanvas() relies on it,
  // measuring the bottom edge from corner 0 to corner 3.
  void corners(vec2 min, vec2 max, vec3 out[4]) const {
    out[0] = at(min), out[1] = at({min.x, max.y}), out[2] = at(max), out[3] = at({max.x, min.y});
  }
};

// Reads the anchor's number as a cell of a three-by-three grid, row by row from the upper left: 5
// gives 5 % 3 = 2, right, and 5 / 3 = 1, middle.
void layoutAnchor(ui::TextAnchor a, TextLayoutOptions& o) {
  int i = static_cast<int>(a);
  o.horizontal = i % 3 == 0 ? TextAnchorH::Left : i % 3 == 1 ? TextAnchorH::Centre : TextAnchorH::Right;
  o.vertical = i / 3 == 0 ? TextAnchorV::Upper : i / 3 == 1 ? TextAnchorV::Middle : TextAnchorV::Lower;
}

}  // namespace

CanvasRenderer::CanvasRenderer() = default;
CanvasRenderer::~CanvasRenderer() = default;

bool CanvasRenderer::init(std::string& error) {
  if (!batch_.init(error)) return false;
  auto normal = std::make_unique<FontAtlas>();
  if (!normal->init(FontAtlas::defaultFontFile())) {
    error = normal->error();
    return false;
  }
  atlases_[0] = std::move(normal);
  return true;
}

// Loads a style's atlas on first use and keeps it. A style that falls back is not remembered, so
// the next request for it goes through the lookup again.
FontAtlas& CanvasRenderer::atlasFor(int style) {
  if (auto it = atlases_.find(style); it != atlases_.end()) return *it->second;
  auto atlas = std::make_unique<FontAtlas>();
  const char* file = fontFileFor(style);
  if (!file || !atlas->init(file)) {
    if (file) log::warnf("text style {} falls back to the regular font: {}", style, atlas->error());
    atlases_[style] = nullptr;
    atlases_.erase(style);
    return *atlases_.at(0);
  }
  return *(atlases_[style] = std::move(atlas));
}

void CanvasRenderer::render(int width, int height) {
  elements_ = 0;
  batch_.resetStats();
  std::vector<ui::Canvas*> roots;
  for (ui::Canvas* c : findObjectsOfType<ui::Canvas>())
    if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
  // Scene order is kept among equals by the stable sort.
  std::stable_sort(roots.begin(), roots.end(), [](ui::Canvas* a, ui::Canvas* b) {
    // A canvas without an event camera counts as an overlay and sorts after those with one, so
    // overlays paint on top whatever their sortingOrder.
    bool aOver = a->eventCamera() == nullptr, bOver = b->eventCamera() == nullptr;
    if (aOver != bOver) return !aOver;
    return a->sortingOrder < b->sortingOrder;
  });
  for (ui::Canvas* c : roots) drawCanvas(*c, width, height);
}

void CanvasRenderer::drawCanvas(ui::Canvas& canvas, int width, int height) {
  Camera* cam = canvas.eventCamera();
  if (canvas.renderMode == ui::RenderMode::WorldSpace && !cam) return;  // nothing to see it through
  // Without a camera one unit is one pixel, with the origin at the bottom left; the wide depth
  // range leaves room for elements with a z offset.
  mat4 viewProjection = cam ? cam->projectionMatrix() * cam->viewMatrix()
                            : glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -100000.0f, 100000.0f);
  batch_.begin(viewProjection, cam != nullptr);
  FontAtlas* lastAtlas = atlasFor(0).texture() ? &atlasFor(0) : nullptr;

  // The whole canvas is laid out once, parents first, and each entry carries its parent's
  // size down: asking every element for its own layout and rectangle would walk its chain of
  // parents again and again (thousands of component look-ups a frame on a busy screen).
  vec2 rootParentSize(0);
  if (auto* rootRect = canvas.gameObject().getComponent<ui::RectTransform>()) {
    rootRect->walkActive([](const ui::RectTransform&, const ui::Rect&, const ui::Rect*) {});
    if (ui::RectTransform* above = rootRect->parentRect()) rootParentSize = above->size();
  }
  // Depth first in hierarchy order; hidden subtrees draw nothing. Each entry carries the clip
  // the masks above it set; the batch is flushed whenever the clip changes.
  struct Entry {
    GameObject* object;
    bool clipped;
    ui::Rect clip;
    bool shaped;  // an ellipse mask above shapes the clip too
    ui::ClipEllipse ellipse;
    vec2 parentSize;  // the parent's size when it is an element, else zero
  };
  std::vector<Entry> stack{{&canvas.gameObject(), false, {}, false, {}, rootParentSize}};
  bool scissored = false, ovalled = false;
  ScissorBox scissor;
  ClipOval oval;
  while (!stack.empty()) {
    auto [o, clipped, clip, shaped, ellipse, parentSize] = stack.back();
    stack.pop_back();
    // Children are pushed further down, so skipping here drops the whole subtree.
    if (!o->activeInHierarchy()) continue;
    auto* rt = o->getComponent<ui::RectTransform>();
    // What rect(), worldCorners() and screenRect() give, from the size carried down.
    vec2 elementSize(0);
    ui::Rect local;
    mat4 world(1);
    ui::Rect onScreen;
    if (rt) {
      bool drivenRoot = o == &canvas.gameObject() && canvas.renderMode != ui::RenderMode::WorldSpace;
      // Anchors take a share of the parent and sizeDelta adds to it: a parent 800 wide, anchors 0
      // to 1 and a sizeDelta of -20 give 780. With a pivot of 0.5, local.min.x is then -390. The
      // root of a screen canvas takes its sizeDelta as the full size.
      elementSize = drivenRoot ? rt->sizeDelta : parentSize * (rt->anchorMax - rt->anchorMin) + rt->sizeDelta;
      local.min = -rt->pivot * elementSize;
      local.max = local.min + elementSize;
      world = o->transform().localToWorldMatrix();
      vec3 box[4];
      ElementSpace{world}.corners(local.min, local.max, box);
      // Axis-aligned bounds of the four projected corners, so a rotated element gets a box that
      // encloses it.
      for (int i = 0; i < 4; ++i) {
        vec2 p = canvas.worldToScreen(box[i]);
        onScreen.min = i == 0 ? p : glm::min(onScreen.min, p);
        onScreen.max = i == 0 ? p : glm::max(onScreen.max, p);
      }
    }
    bool childClipped = clipped, childShaped = shaped;
    ui::Rect childClip = clip;
    ui::ClipEllipse childEllipse = ellipse;
    // A mask narrows only the clip handed to its children; the masking element itself is drawn
    // with the clip it inherited.
    if (rt && ui::RectMask::clips(*o)) ui::RectMask::narrow(*o, onScreen, childClipped, childClip, childShaped, childEllipse);
    const auto& kids = o->transform().children();
    // Pushed in reverse so that the first child is popped first and later siblings paint over it.
    // This comes before the skips below, so children of an object without a rectangle, or of one
    // clipped away, are still visited.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      stack.push_back({&(*it)->gameObject(), childClipped, childClip, childShaped, childEllipse, elementSize});
    if (!rt) continue;
    // An inverted ellipse shows what lies outside it, so its box cannot be used to rule an element
    // out.
    if (clipped || (shaped && !ellipse.inverted)) {
      ui::Rect seen = onScreen;
      if (clipped) seen = ui::intersect(clip, seen);
      if (shaped && !ellipse.inverted) seen = ui::intersect(ellipse.box, seen);
      if (seen.width() <= 0 || seen.height() <= 0) continue;  // wholly clipped away
    }
    ScissorBox box;
    if (clipped) {
      // Both edges are rounded and the size is their difference, so neighbouring clips meet
      // without a gap: 10.4 to 20.6 becomes x 10 and width 11.
      int x0 = static_cast<int>(std::lround(clip.min.x)), y0 = static_cast<int>(std::lround(clip.min.y));
      box = {x0, y0, static_cast<int>(std::lround(clip.max.x)) - x0, static_cast<int>(std::lround(clip.max.y)) - y0};
    }
    ClipOval wantedOval;
    if (shaped)
      wantedOval = {ellipse.box.min.x, ellipse.box.min.y, ellipse.box.max.x, ellipse.box.max.y, ellipse.softness, ellipse.inverted};
    // Boxes and ovals are compared only while in force, so leftover values from an earlier clip
    // cause no extra flush.
    if (clipped != scissored || (clipped && !(box == scissor)) || shaped != ovalled || (shaped && !(wantedOval == oval))) {
      batch_.flush(lastAtlas);
      batch_.setScissor(clipped ? &box : nullptr);
      batch_.setClipEllipse(shaped ? &wantedOval : nullptr);
      scissored = clipped;
      scissor = box;
      ovalled = shaped;
      oval = wantedOval;
    }

    if (auto* img = o->getComponent<ui::Image>(); img && img->isActiveAndEnabled()) {
      ui::Rect r = local;
      ElementSpace space{world};
      vec3 corners[4];
      const Sprite* sprite = img->sprite.get();
      Colour colour = img->drawColour();
      if (sprite) colour = times(colour, sprite->colour);
      vec2 min = r.min, max = r.max;
      if (sprite && img->preserveAspect && sprite->size.x > 0 && sprite->size.y > 0) {
        float aspect = sprite->size.x / sprite->size.y;
        vec2 size = r.size();
        // Fits the sprite's proportions inside the element: an aspect of 2 in a 100 by 100 box
        // gives 100 by 50, which is then centred.
        vec2 fit = size.x / size.y > aspect ? vec2(size.y * aspect, size.y) : vec2(size.x, size.x / aspect);
        min = r.centre() - fit * 0.5f;
        max = r.centre() + fit * 0.5f;
      }
      space.corners(min, max, corners);
      vec2 size = max - min;
      if (sprite && sprite->shape == "glyph") {
        // Icons are DejaVu symbols centred in the element.
        batch_.flush(lastAtlas);
        FontAtlas& atlas = atlasFor(0);
        // Icons come from atlas 0 whatever font the last text used, so later flushes have to be
        // given this one.
        lastAtlas = &atlas;
        TextLayoutOptions opt;
        opt.fontSize = std::min(size.x, size.y) * 0.8f;
        // World length of the bottom edge per local unit: an element 100 wide that spans 200 gives
        // 2. In an overlay a world unit is a pixel; through a camera it is not, hence the floor of
        // 1 below.
        opt.pixelsPerUnit = std::max(1e-3f, glm::length(vec2(corners[3] - corners[0])) / std::max(size.x, 1e-3f));
        if (cam) opt.pixelsPerUnit = std::max(1.0f, opt.pixelsPerUnit);
        opt.wrap = false;
        opt.horizontal = TextAnchorH::Centre;
        opt.vertical = TextAnchorV::Middle;
        for (const GlyphQuad& q : layoutText(atlas, sprite->glyph, min, max, opt)) {
          vec3 gc[4];
          space.corners(q.min, q.max, gc);
          batch_.glyph(gc, q.uvMin, q.uvMax, colour);
        }
      } else {
        ShapeStyle style;
        style.colour = colour;
        if (sprite && sprite->shape == "circle") style.circle = true;
        if (sprite && sprite->shape == "rounded") {
          // A 100 by 50 sprite stretched to 200 by 200 gets min(2, 4) = 2, so a corner radius of 8
          // becomes 16.
          float k = 1;
          // Sliced images keep their corners; stretched ones scale them with the image.
          if (img->type != ui::ImageType::Sliced && sprite->size.x > 0 && sprite->size.y > 0)
            k = std::min(size.x / sprite->size.x, size.y / sprite->size.y);
          style.cornerRadius = sprite->cornerRadius * k;
        }
        if (img->type == ui::ImageType::Filled) {
          style.fill = fillOf(img->fillMethod);
          style.fillAmount = img->fillAmount();
          style.fillOrigin = img->fillOrigin;
          style.fillClockwise = img->fillClockwise;
        }
        batch_.shape(corners, size, style);
      }
      ++elements_;
    }

    // Tested separately from the image, so an object with both draws its text over its image and
    // counts twice in elements_.
    if (auto* text = o->getComponent<ui::Text>(); text && text->isActiveAndEnabled() && !text->text().empty()) {
      ui::Rect r = local;
      ElementSpace space{world};
      vec3 corners[4];
      space.corners(r.min, r.max, corners);
      FontAtlas& atlas = atlasFor(static_cast<int>(text->fontStyle));
      // One flush draws with one atlas, so glyphs from another font cannot join the quads already
      // queued.
      if (&atlas != lastAtlas) {
        batch_.flush(lastAtlas);
        lastAtlas = &atlas;
      }
      TextLayoutOptions opt;
      opt.fontSize = static_cast<float>(text->fontSize);
      // Screen pixels per unit, so the glyphs are rasterised near the size they appear.
      vec4 a = viewProjection * vec4(corners[0], 1), b = viewProjection * vec4(corners[3], 1);
      vec2 pa = vec2(a) / std::max(std::abs(a.w), 1e-6f), pb = vec2(b) / std::max(std::abs(b.w), 1e-6f);
      // Normalised coordinates span 2 across the screen, hence the half: a bottom edge from -0.5
      // to 0.5 on a 1920 wide screen is 960 pixels, and a rectangle 480 units wide then gets 2
      // pixels per unit.
      float pixels = glm::length((pb - pa) * vec2(width, height) * 0.5f);
      opt.pixelsPerUnit = r.width() > 0 ? pixels / r.width() : 1;
      opt.lineSpacing = text->lineSpacing;
      layoutAnchor(text->alignment, opt);
      Colour colour = text->drawColour();
      for (const GlyphQuad& q : layoutText(atlas, text->text(), r.min, r.max, opt)) {
        vec3 gc[4];
        space.corners(q.min, q.max, gc);
        batch_.glyph(gc, q.uvMin, q.uvMax, colour);
      }
      ++elements_;
    }
  }
  // Flushed while the last clip still holds; the clip is then cleared because the next canvas
  // starts out assuming none is set.
  batch_.flush(lastAtlas);
  batch_.setScissor(nullptr);
  batch_.setClipEllipse(nullptr);
}

}  // namespace platform

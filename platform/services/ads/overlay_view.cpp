/*
 * Draws the advertising service's overlays as interface objects and keeps them in line with what
 * the service reports. Each sync takes a fresh list of overlays, drops the objects of ads that
 * have left it, builds objects for ads seen on screen for the first time, and then places them
 * all. Everything hangs under one canvas root, made on first need and kept across scene loads.
 * Control flows back at one point: the close button asks the service to close its ad, and the
 * drawn object goes in a later sync, once the ad is off the list.
 */
#include "platform/services/ads/overlay_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace platform::ads {
namespace {

// Sizes of the drawn parts, in density-independent units.
constexpr float kCloseSize = 48;
constexpr float kCloseMargin = 16;
constexpr float kTitleSize = 28;
constexpr float kCountdownSize = 22;
constexpr float kBannerTextSize = 14;

const Colour kBannerBack{0.93f, 0.93f, 0.93f, 1};
const Colour kBannerText{0.25f, 0.25f, 0.25f, 1};
const Colour kFullBack{0.06f, 0.06f, 0.08f, 1};
const Colour kFullText{1, 1, 1, 1};
const Colour kCloseBack{0.2f, 0.2f, 0.22f, 0.9f};

// Anchors at the parent's two opposite corners with a zero size delta make the object fill its
// parent and follow its size, so nothing has to resize it later.
ui::RectTransform& stretched(GameObject& o) {
  auto* rt = o.addComponent<ui::RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = {0, 0};
  rt->sizeDelta = {0, 0};
  return *rt;
}

ui::Text& label(GameObject& parent, const char* name, std::string text, float sizeUnits, Colour colour,
                ui::TextAnchor alignment = ui::TextAnchor::MiddleCenter) {
  GameObject* o = GameObject::create(name, &parent.transform());
  stretched(*o);
  auto* t = o->addComponent<ui::Text>();
  t->setText(std::move(text));
  // Rounded to whole pixels, never below 1: 14 units at 1.5 pixels per unit give 21.
  t->fontSize = std::max(1, static_cast<int>(std::lround(sizeUnits * pixelsPerUnit())));
  t->alignment = alignment;
  t->colour = colour;
  return *t;
}

// Rounds up, so the countdown reaches 0 only when the time is out: 4.2 shows 5. The small
// subtraction keeps floating-point noise from adding a second, so 3.0000001 shows 3, not 4.
// Negative times count as 0.
int secondsShown(double remaining) { return static_cast<int>(std::ceil(std::max(0.0, remaining) - 1e-6)); }

std::string countdownText(int seconds) { return "Reward in " + std::to_string(seconds) + " s"; }

}  // namespace

OverlayView::OverlayView(std::weak_ptr<Service> service) : service_(std::move(service)) {}

OverlayView::~OverlayView() = default;

GameObject* OverlayView::root() const { return root_.get(); }

// Null for an ad that has not been drawn yet as well as for one whose object is gone.
GameObject* OverlayView::objectFor(uint64_t id) const {
  for (const Item& i : items_)
    if (i.id == id) return i.object.get();
  return nullptr;
}

// Safe to call with nothing drawn. The root handle is reset too, so the next ad drawn builds a new
// canvas.
void OverlayView::clear() {
  for (Item& i : items_)
    if (GameObject* o = i.object.get()) destroy(o);
  items_.clear();
  if (GameObject* r = root_.get()) destroy(r);
  root_.reset();
}

GameObject& OverlayView::ensureRoot() {
  if (GameObject* r = root_.get()) return *r;
  GameObject* r = GameObject::create(kRootName);
  r->addComponent<ui::RectTransform>();
  auto* canvas = r->addComponent<ui::Canvas>();
  canvas->renderMode = ui::RenderMode::ScreenSpaceOverlay;
  // One canvas unit is one pixel, which lets place() use the service's pixel rects without
  // scaling.
  canvas->uiScaleMode = ui::ScaleMode::ConstantPixelSize;
  canvas->scaleFactor = 1;
  canvas->sortingOrder = kSortingOrder;
  dontDestroyOnLoad(r);
  root_ = r;
  return *r;
}

// Builds the objects only; visibility, a banner's rect and the countdown text are left to place(),
// which sync() calls right after.
OverlayView::Item OverlayView::make(const Overlay& overlay) {
  GameObject& root = ensureRoot();
  Item item;
  item.id = overlay.id;
  item.format = overlay.format;
  std::weak_ptr<Service> service = service_;
  uint64_t id = overlay.id;
  Format format = overlay.format;

  if (overlay.format == Format::Banner) {
    GameObject* o = GameObject::create("Banner" + std::to_string(overlay.id), &root.transform());
    auto* rt = o->addComponent<ui::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    // The strip takes the taps that land on it, as an ad does; nothing under it is pressed.
    o->addComponent<ui::Image>()->colour = kBannerBack;
    label(*o, "Label", "Advertisement", kBannerTextSize, kBannerText);
    item.object = o;
    item.rect = rt;
    return item;
  }

  bool rewarded = overlay.format == Format::Rewarded;
  GameObject* o = GameObject::create(rewarded ? "RewardedVideo" : "Interstitial", &root.transform());
  item.rect = &stretched(*o);
  o->addComponent<ui::Image>()->colour = kFullBack;  // covers the game and takes every tap
  label(*o, "Title", rewarded ? "Rewarded video" : "Advertisement", kTitleSize, kFullText);
  if (rewarded) {
    ui::Text& t = label(*o, "Countdown", "", kCountdownSize, kFullText, ui::TextAnchor::LowerCenter);
    t.rectTransform()->anchoredPosition = {0, kCloseMargin * pixelsPerUnit()};
    item.countdown = &t;
  }

  float s = pixelsPerUnit();
  GameObject* close = GameObject::create("Close", &o->transform());
  auto* crt = close->addComponent<ui::RectTransform>();
  crt->anchorMin = crt->anchorMax = {1, 1};
  crt->pivot = {1, 1};
  // The anchor and pivot are the top-right corner, so negative offsets move the control inwards.
  // At 2 pixels per unit it is 96 pixels square, 32 from each edge.
  crt->anchoredPosition = {-kCloseMargin * s, -kCloseMargin * s};
  crt->sizeDelta = {kCloseSize * s, kCloseSize * s};
  close->addComponent<ui::Image>()->colour = kCloseBack;  // before the button: it tints this image
  auto* button = close->addComponent<ui::Button>();
  label(*close, "Label", "\u00d7", kCloseSize * 0.6f, kFullText);
  // Captures copies and a weak pointer, not the view or the item, so a press never reaches into
  // either and does not keep the service alive. Closing by id means a late press cannot close a
  // different ad that has since opened.
  button->onClick.addListener([service, id, format] {
    auto svc = service.lock();
    if (!svc) return;
    log::infof("ads: close control pressed on {} {}", formatName(format), id);
    svc->closeFullScreen(id);
  });
  item.object = o;
  return item;
}

void OverlayView::place(Item& item, const Overlay& overlay) {
  GameObject* o = item.object.get();
  if (!o) return;
  if (o->activeSelf() != overlay.visible) o->setActive(overlay.visible);
  if (item.format == Format::Banner) {
    if (ui::RectTransform* rt = item.rect.get()) {
      // The service measures from the top-left corner; the interface from the bottom-left.
      float screenHeight = static_cast<float>(App::screen().height);
      // On a screen 1000 pixels high, a 100-pixel strip at the top (y = 0) gets its bottom-left
      // corner at 1000 - 0 - 100 = 900.
      rt->anchoredPosition = {overlay.rect.x, screenHeight - overlay.rect.y - overlay.rect.height};
      rt->sizeDelta = {overlay.rect.width, overlay.rect.height};
    }
    return;
  }
  if (ui::Text* t = item.countdown.get()) {
    int seconds = secondsShown(overlay.remaining);
    // The remaining time changes every frame but the text only once a second, so it is set only
    // when the whole number differs.
    if (seconds != item.shownSeconds) {
      item.shownSeconds = seconds;
      t->setText(countdownText(seconds));
    }
  }
}

// Removal comes before creation, so an ad whose object was destroyed from outside is dropped first
// and can be built again in the same pass.
void OverlayView::sync() {
  auto service = service_.lock();
  std::vector<Overlay> overlays = service && service->running() ? service->overlays() : std::vector<Overlay>{};
  // The canvas went with its engine or someone destroyed it: its ads' objects went with it.
  if (!root_ && !root_.unset()) items_.clear();

  // Objects of ads no longer on the service's list go now.
  std::erase_if(items_, [&](Item& i) {
    bool listed = std::any_of(overlays.begin(), overlays.end(), [&](const Overlay& o) { return o.id == i.id; });
    // A listed ad is kept only while its object exists.
    if (listed && i.object) return false;
    if (GameObject* o = i.object.get()) {
      o->setActive(false);  // hidden and out of hit-testing at once; destroyed at the frame's end
      destroy(o);
    }
    return true;
  });

  for (const Overlay& o : overlays) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return i.id == o.id; });
    if (it == items_.end()) {
      if (!o.visible) continue;  // made when first on screen
      items_.push_back(make(o));
      // The push may have moved the vector's storage, so the iterator is taken afresh.
      it = items_.end() - 1;
    }
    place(*it, o);
  }
  // A full-screen ad covers every banner, those that came after it included: drawn last among
  // the overlay's objects, so its close control is never under a strip.
  for (Item& i : items_) {
    GameObject* o = i.object.get();
    if (i.format == Format::Banner || !o) continue;
    Transform& t = o->transform();
    // Reorders only when the ad is not already last, leaving the hierarchy untouched on most
    // frames.
    if (Transform* parent = t.parent(); parent && t.siblingIndex() != parent->childCount() - 1) t.setAsLastSibling();
  }
}

}  // namespace platform::ads

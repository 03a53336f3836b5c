#include "platform/ui/module.h"

#include <charconv>
#include <string>

#include "platform/app/app.h"
#include "platform/app/scenario.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace platform::ui {
namespace {

// Brings every element's Transform in line with its layout once a frame, after the tweens,
// so game code reading a widget's position sees where it is drawn.
class LayoutSystem final : public System {
 public:
  void presentation() override {
    for (RectTransform* rt : findObjectsOfType<RectTransform>(true)) rt->updateLayout();
  }
};

class UiModule final : public AppModule {
 public:
  const char* name() const override { return "ui"; }
  void start() override {
    EventSystem::reset();
    Engine::current().addSystem(&layout_, 100);
  }
  void stop() override {
    if (Engine::exists()) Engine::current().removeSystem(&layout_);
    EventSystem::reset();
  }

 private:
  LayoutSystem layout_;
};

float coordinate(const std::string& text, const char* what) {
  float v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size())
    throw scenario::ScriptError(std::string("expected a number for ") + what + ", found '" + text + "'");
  return v;
}

vec2 point(const scenario::Args& a, std::size_t first) {
  return {coordinate(a[first], "X"), coordinate(a[first + 1], "Y")};
}

void addScenarioCommands() {
  scenario::addCommand("click", "click PATH", [](scenario::Context& ctx, const scenario::Args& a) {
    if (a.size() != 1) throw scenario::ScriptError("usage: click PATH");
    GameObject& o = ctx.objectAt(a[0]);
    auto* button = o.getComponent<Button>();
    auto* toggle = button ? nullptr : o.getComponent<Toggle>();
    Selectable* s = button ? static_cast<Selectable*>(button) : toggle;
    if (!s) throw scenario::ScriptError("click " + a[0] + ": " + o.path() + " has no Button or Toggle");
    if (!o.activeInHierarchy()) throw scenario::Failure("click " + a[0] + ": the button is hidden");
    if (!s->enabled()) throw scenario::Failure("click " + a[0] + ": the button is disabled");
    if (!s->isInteractable()) throw scenario::Failure("click " + a[0] + ": the button is not interactable");
    if (button) button->click();
    else toggle->onPointerClick(PointerEvent{});
  });
  // A tap lasts one frame, so code that polls the pointer sees it held.
  scenario::addCommand("tap", "tap X Y", [](scenario::Context& ctx, const scenario::Args& a) {
    if (a.size() != 2) throw scenario::ScriptError("usage: tap X Y (screen pixels from the bottom-left corner)");
    vec2 p = point(a, 0);
    EventSystem::pointerMove(p);
    EventSystem::pointerDown(p);
    ctx.runFrames(1);
    EventSystem::pointerUp(p);
  });
  // A fourth word picks the pointer, so a script can hold a second finger: "pointer down X Y 1".
  scenario::addCommand("pointer", "pointer down|up|move X Y [ID]", [](scenario::Context&, const scenario::Args& a) {
    if (a.size() != 3 && a.size() != 4) throw scenario::ScriptError("usage: pointer down|up|move X Y [ID]");
    vec2 p = point(a, 1);
    PointerId id = kPrimaryPointer;
    if (a.size() == 4) {
      const std::string& t = a[3];
      auto r = std::from_chars(t.data(), t.data() + t.size(), id);
      if (r.ec != std::errc() || r.ptr != t.data() + t.size() || id < 0)
        throw scenario::ScriptError("pointer: expected a pointer id (0, 1, 2...), found '" + t + "'");
    }
    if (a[0] == "down") EventSystem::pointerDown(id, p);
    else if (a[0] == "up") EventSystem::pointerUp(id, p);
    else if (a[0] == "move") EventSystem::pointerMove(id, p);
    else throw scenario::ScriptError("pointer: expected down, up or move, found '" + a[0] + "'");
  });
}

}  // namespace

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  registerType<RectTransform>();
  registerType<Canvas>();
  registerType<CanvasGroup>();
  registerType<Image>();
  registerType<Text>();
  registerType<Button>();
  registerType<Slider>();
  registerType<Toggle>();
  registerType<ScrollRect>();
  registerType<RectMask>();
  addScenarioCommands();
  Engine::onReset([] { EventSystem::reset(); });
  static UiModule module;
  App::addModule(&module);
}

}  // namespace platform::ui

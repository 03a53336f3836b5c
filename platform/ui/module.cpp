#include "platform/ui/module.h"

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
    // The walk over every object is what costs (a crowded street has thousands): a scene
    // without an interface skips it.
    if (RectTransform::alive() == 0) return;
    RectTransform::layOutAll();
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

// tap and pointer live in the input module: they feed the pointer game code reads as well.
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

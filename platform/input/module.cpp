/*
 * Wires the input layer into the application. Registration sets up the widget types, a reset hook,
 * the app module and the scenario commands. When the module starts it applies the sensitivity
 * setting, then adds the scenario backend and the snapshot system; when it stops it takes both out
 * again.
 */
#include "platform/input/module.h"

#include "platform/app/app.h"
#include "platform/app/settings.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/input/on_screen_button.h"
#include "platform/input/on_screen_joystick.h"
#include "platform/input/on_screen_layout.h"
#include "platform/input/scenario_input.h"
#include "platform/ui/module.h"

namespace platform::input {
namespace {

class InputModule final : public AppModule {
 public:
  const char* name() const override { return "input"; }
  void start() override {
    Input::setMouseSensitivity(static_cast<float>(Settings::getNumber("input.mouse_sensitivity", 0.1, 0.001, 10.0)));
    Input::addBackend(&ScenarioInput::instance());
    Engine::current().addSystem(&system_, InputSystem::kOrder);
  }
  void stop() override {
    // Engine::current() is asked for only while an engine exists, since the module may stop after
    // it is gone.
    if (Engine::exists()) Engine::current().removeSystem(&system_);
    Input::removeBackend(&ScenarioInput::instance());
  }

 private:
  InputSystem system_;
};

}  // namespace

void registerModule() {
  // Later calls return at once, so types, hook, module and commands are registered a single time.
  static bool done = false;
  if (done) return;
  done = true;
  // The on-screen controls are interface widgets, and this module's pointer and tap commands
  // replace the interface's: it registers first.
  ui::registerModule();
  registerType<OnScreenJoystick>();
  registerType<OnScreenButton>();
  registerType<OnScreenLayout>();
  Engine::onReset([] { Input::reset(); });
  static InputModule module;
  App::addModule(&module);
  ScenarioInput::registerCommands();
}

}  // namespace platform::input

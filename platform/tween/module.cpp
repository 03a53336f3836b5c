/*
 * Hooks the tween system into the app's start and stop through one static module; a flag makes
 * repeated registration harmless, and the module outlives the registering call.
 */
#include "platform/tween/module.h"

#include "platform/app/app.h"
#include "platform/tween/tween_system.h"

namespace platform::tween {
namespace {

class TweenModule final : public AppModule {
 public:
  const char* name() const override { return "tween"; }
  void start() override { TweenSystem::get(); }
  void stop() override { TweenSystem::get().uninstall(); }
};

}  // namespace

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  static TweenModule module;
  App::addModule(&module);
}

}  // namespace platform::tween

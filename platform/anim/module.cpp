#include "platform/anim/module.h"

#include "platform/anim/animation.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/app/app.h"
#include "platform/core/engine.h"

namespace platform::anim {
namespace {

class AnimModule final : public AppModule {
 public:
  const char* name() const override { return "anim"; }
  void start() override { Engine::current().addSystem(&system_, AnimationSystem::kOrder); }
  void stop() override {
    if (Engine::exists()) Engine::current().removeSystem(&system_);
  }

 private:
  AnimationSystem system_;
};

}  // namespace

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  registerType<Animation>();
  registerType<Animator>();
  registerType<AnimationClipData>();
  registerType<AnimationEvent>();
  registerType<AnimatorParameter>();
  Engine::onReset([] { AnimationSystem::reset(); });
  static AnimModule module;
  App::addModule(&module);
}

}  // namespace platform::anim

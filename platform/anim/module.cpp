/*
 * One-time setup of animation: registers its types, has the animation system reset whenever the
 * engine does, and gives the app a module to run it.
 */
#include "platform/anim/module.h"

#include "platform/anim/animation.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/anim/figure.h"
#include "platform/anim/ragdoll.h"
#include "platform/app/app.h"
#include "platform/app/system_module.h"
#include "platform/core/engine.h"

namespace platform::anim {

void registerModule() {
  // Later calls stop here, so the reset hook and the module are added once.
  static bool done = false;
  if (done) return;
  done = true;
  registerType<Animation>();
  registerType<Animator>();
  registerType<AnimationClipData>();
  registerType<AnimationEvent>();
  registerType<AnimatorParameter>();
  registerType<Figure>();
  registerType<FigurePaint>();
  registerType<Ragdoll>();
  registerType<RagdollPart>();
  Engine::onReset([] { AnimationSystem::reset(); });
  // Static because App receives its address, which must outlive this call.
  static SystemModule<AnimationSystem> module("anim", AnimationSystem::kOrder);
  App::addModule(&module);
}

}  // namespace platform::anim

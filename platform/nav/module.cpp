/*
 * Hooks navigation into the engine: its types, a reset callback, the app module that runs
 * NavSystem and a scenario expression.
 */
#include "platform/nav/module.h"

#include "platform/app/app.h"
#include "platform/app/scenario.h"
#include "platform/app/system_module.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/nav_system.h"

namespace platform::nav {

void registerModule() {
  static bool done = false;
  // Later calls do nothing, so nothing is registered twice.
  if (done) return;
  done = true;
  registerType<NavMeshSettings>();
  registerType<NavMeshSurface>();
  registerType<NavMeshAgent>();
  Engine::onReset([] { NavSystem::reset(); });
  // Static because App is handed its address, which must outlive this call.
  static SystemModule<NavSystem> module("nav", NavSystem::kOrder);
  App::addModule(&module);
  scenario::addRoot("agent.remaining", 1, [](scenario::Context& ctx, const scenario::Args& a) {
    GameObject& go = ctx.objectAt(a[0]);
    auto* agent = go.getComponent<NavMeshAgent>();
    // An object without the component is a script error, not a distance of 0.
    if (!agent) throw scenario::ScriptError(go.path() + " has no NavMeshAgent");
    return Value::of(static_cast<double>(agent->remainingDistance()));
  });
}

}  // namespace platform::nav

/*
 * Hooks the render components and the per-scene look into the engine. Once registered, the module
 * resets the look and adds its system on start; that system resets the look again whenever a scene
 * unloads.
 */
#include "platform/render/module.h"

#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/render_settings.h"

namespace platform::render {
namespace {

// A scene without an environment of its own gets the built-in look, not the last scene's fog.
class SceneLook final : public System {
 public:
  void sceneUnloading() override { RenderSettings::reset(); }
};

class RenderModule final : public AppModule {
 public:
  const char* name() const override { return "render"; }
  void start() override {
    RenderSettings::reset();
    Engine::current().addSystem(&look_);
  }
  void stop() override {
    // current() is asked for only while an engine exists, so stopping after its teardown skips the
    // removal.
    if (Engine::exists()) Engine::current().removeSystem(&look_);
  }

 private:
  SceneLook look_;
};

}  // namespace

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  registerType<Camera>();
  registerType<MeshRenderer>();
  registerType<Light>();
  registerType<LineRenderer>();
  registerType<ParticleEmitter>();
  registerType<RenderEnvironment>();
  Engine::onReset([] { RenderSettings::reset(); });
  // Static, so the pointer handed to App stays valid after this function returns.
  static RenderModule module;
  App::addModule(&module);
}

}  // namespace platform::render

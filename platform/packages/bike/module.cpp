/*
 * Registers the bike's component types and the packages they rely on, then hands the app a module
 * that adds the stepping system to the engine on start and removes it on stop.
 */
#include "platform/packages/bike/module.h"

#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/packages/bike/bike_ai_rider.h"
#include "platform/packages/bike/bike_camera.h"
#include "platform/packages/bike/bike_controller.h"
#include "platform/packages/bike/bike_engine_sound.h"
#include "platform/packages/bike/bike_system.h"
#include "platform/packages/roads/module.h"
#include "platform/packages/vehicle_look/module.h"

namespace platform::bike {
namespace {

class BikeModule final : public AppModule {
 public:
  const char* name() const override { return "bike"; }
  void start() override { Engine::current().addSystem(&system_, BikeSystem::kOrder); }
  void stop() override {
    // The engine may already be gone when the module stops.
    if (Engine::exists()) Engine::current().removeSystem(&system_);
  }

 private:
  // The engine is given this member's address, so the module must outlive its registration.
  BikeSystem system_;
};

}  // namespace

void registerModule() {
  static bool done = false;
  if (done) return;
  // Set before the calls below, so a nested call returns at once.
  done = true;
  vehicle_look::registerModule();  // a bike shows its speed, steering and brakes through its look
  roads::registerModule();         // its rider finds its way on the road pieces
  registerType<BikeController>();
  registerType<BikeCamera>();
  registerType<BikeEngineSound>();
  registerType<BikeAIRider>();
  static BikeModule module;
  App::addModule(&module);
}

}  // namespace platform::bike

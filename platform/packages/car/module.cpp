#include "platform/packages/car/module.h"

#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/packages/car/car_ai_driver.h"
#include "platform/packages/car/car_camera.h"
#include "platform/packages/car/car_controller.h"
#include "platform/packages/car/car_engine_sound.h"
#include "platform/packages/car/car_system.h"
#include "platform/packages/roads/module.h"
#include "platform/packages/vehicle_look/module.h"

namespace platform::car {
namespace {

class CarModule final : public AppModule {
 public:
  const char* name() const override { return "car"; }
  void start() override { Engine::current().addSystem(&system_, CarSystem::kOrder); }
  void stop() override {
    if (Engine::exists()) Engine::current().removeSystem(&system_);
  }

 private:
  CarSystem system_;
};

}  // namespace

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  vehicle_look::registerModule();  // a car shows its speed, steering and brakes through its look
  roads::registerModule();         // its AI driver finds its way on the road pieces
  registerType<CarController>();
  registerType<CarAIDriver>();
  registerType<CarCamera>();
  registerType<CarEngineSound>();
  static CarModule module;
  App::addModule(&module);
}

}  // namespace platform::car

/*
 * Hands the car's revs, throttle and wrecked state to an EngineVoice each frame. The voice is
 * built afresh from the component's four tuning fields, so a changed field is heard on the next
 * update.
 */
#include "platform/packages/car/car_engine_sound.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/packages/car/car_controller.h"

namespace platform::car {

void CarEngineSound::describe(Describe<CarEngineSound>& d) {
  d.field("source", &CarEngineSound::source)
      .field("idlePitch", &CarEngineSound::idlePitch)
      .field("redLinePitch", &CarEngineSound::redLinePitch)
      .field("idleVolume", &CarEngineSound::idleVolume)
      .field("fullVolume", &CarEngineSound::fullVolume);
}

void CarEngineSound::awake() {
  car_ = getComponent<CarController>();
  if (!car_) log::errorf("{}: CarEngineSound needs a CarController on the same object", gameObject().path());
  source = driving::EngineVoice::find(*this, source, "CarEngineSound");
}

void CarEngineSound::update() {
  CarController* car = car_.get();
  AudioSource* s = source.get();
  // awake() only logs a missing car or source and carries on, so both are checked every frame.
  if (!car || !s) return;
  voice().sound(*s, !car->wrecked(), car->revsNormalized(), car->throttle());
}

}  // namespace platform::car

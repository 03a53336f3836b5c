#include "platform/packages/car/car_engine_sound.h"

#include <algorithm>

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

float CarEngineSound::pitchFor(float revsNormalized) const {
  return math::lerp(idlePitch, redLinePitch, revsNormalized);
}

void CarEngineSound::awake() {
  car_ = getComponent<CarController>();
  if (!source) source = getComponent<AudioSource>();
  if (!car_) log::errorf("{}: CarEngineSound needs a CarController on the same object", gameObject().path());
  if (!source) log::errorf("{}: CarEngineSound has no AudioSource (set `source` or add one to the object)", gameObject().path());
  if (AudioSource* s = source.get()) s->loop = true;
}

void CarEngineSound::update() {
  CarController* car = car_.get();
  AudioSource* s = source.get();
  if (!car || !s) return;
  if (car->wrecked()) {
    if (s->isPlaying()) s->stop();
    return;
  }
  if (!s->isPlaying() && s->clip && s->isActiveAndEnabled()) s->play();
  s->pitch = pitchFor(car->revsNormalized());
  s->volume = math::lerp(idleVolume, fullVolume, std::max(car->throttle(), car->revsNormalized() * 0.5f));
}

}  // namespace platform::car

#include "platform/packages/bike/bike_engine_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/packages/bike/bike_controller.h"

namespace platform::bike {

void BikeEngineSound::describe(Describe<BikeEngineSound>& d) {
  d.field("source", &BikeEngineSound::source)
      .field("idlePitch", &BikeEngineSound::idlePitch)
      .field("redLinePitch", &BikeEngineSound::redLinePitch)
      .field("idleVolume", &BikeEngineSound::idleVolume)
      .field("fullVolume", &BikeEngineSound::fullVolume)
      .field("gears", &BikeEngineSound::gears);
}

float BikeEngineSound::revsAt(float kmh, float topKmh) const {
  int n = std::max(1, gears);
  float share = std::clamp(std::abs(kmh) / std::max(topKmh, 1.0f), 0.0f, 1.0f) * static_cast<float>(n);
  int gear = std::min(n - 1, static_cast<int>(share));  // 0-based
  float within = share - static_cast<float>(gear);
  // First gear starts from idle; the others come in a little above it after the change.
  float floor = gear == 0 ? 0.0f : 0.35f;
  return std::clamp(floor + (1 - floor) * within, 0.0f, 1.0f);
}

void BikeEngineSound::awake() {
  bike_ = getComponent<BikeController>();
  if (!bike_) log::errorf("{}: BikeEngineSound needs a BikeController on the same object", gameObject().path());
  source = driving::EngineVoice::find(*this, source, "BikeEngineSound");
}

void BikeEngineSound::update() {
  BikeController* bike = bike_.get();
  AudioSource* s = source.get();
  if (!bike || !s) return;
  // A blip of the throttle at a standstill rises the revs a little; they settle in a tenth of a second.
  float wanted = std::max(revsAt(bike->speed(), bike->topSpeed), bike->throttle() * 0.3f);
  revs_ += (wanted - revs_) * std::min(1.0f, Time::deltaTime() * 10);
  voice().sound(*s, bike->isActiveAndEnabled() || bike->speed() > 1, revs_, bike->throttle());
}

}  // namespace platform::bike

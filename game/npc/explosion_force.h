#pragma once
// A blast: pushes every loose body within `radius` and tells everything there it was hit
// ("Damage" with `damage`, "HasPlayerFiredGrenade" with `isPlayerFired`), once, before its first
// frame; the blast object itself goes after `waitTime` seconds.
//
// Scene data:
//   - type: explosionForce
//     radius: 5
//     power: 200
//     waitTime: 5
//     damage: 150
//     myrotation: [0, 0, 0]     # Euler degrees the blast object is turned to
//     explodeSounds: []          # alternatives the scene may pick from; the blast plays none itself
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {
class AudioSource;
}

namespace game {

class explosionForce final : public platform::Behaviour {
 public:
  float radius = 5;
  float power = 200;
  float waitTime = 5;
  float damage = 150;
  platform::Ref<platform::AudioSource> myaudio;
  std::vector<platform::Asset<platform::AudioClip>> explodeSounds;
  platform::vec3 myrotation{0};
  bool isPlayerFired = false;

  void start() override;
  static void describe(platform::Describe<explosionForce>& d);
};

}  // namespace game

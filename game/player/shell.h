#pragma once
// An ejected cartridge case: it rattles (a clip drawn from shellsounds) on each collision, moves
// to the layer numbered `desiredmask` after its first one, so it stops touching what that layer
// is kept from, and is gone after `waitTime` seconds.
//
// Scene data (beside a Rigidbody, a collider and an AudioSource):
//   - type: shell
//     waitTime: 2
//     myAudioSource: "@self:AudioSource"
//     shellsounds: ["clip:coin_tick"]
//     desiredmask: 21          # a layer number (content/physics.yaml: Shells)
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {
class AudioSource;
}

namespace game {

class shell final : public platform::Behaviour {
 public:
  float waitTime = 2;
  platform::Ref<platform::AudioSource> myAudioSource;
  std::vector<platform::Asset<platform::AudioClip>> shellsounds;
  int desiredmask = 0;

  void start() override;
  void onCollisionEnter(platform::Collision& c) override;
  static void describe(platform::Describe<shell>& d);
};

}  // namespace game

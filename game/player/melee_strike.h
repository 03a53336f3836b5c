#pragma once
// The baton the firearm brings out for a melee strike: on "melee" it plays its swing clip and
// sound; the clip's event "strike" sends the strike down the character's ray caster.
//
// Scene data (on the melee object, beside an Animation whose first clip is the swing):
//   - type: MeleeStrike
//     rayfirer: "@view:raycastfire"
//     swingSound: "clip:whoosh"
//     audio: "@baton:AudioSource"
#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {
class AudioSource;
}

namespace game {

class raycastfire;

class MeleeStrike final : public platform::Behaviour {
 public:
  platform::Ref<raycastfire> rayfirer;
  platform::Asset<platform::AudioClip> swingSound;
  platform::Ref<platform::AudioSource> audio;
  int strikes = 0;

  void melee();
  void strike();
  static void describe(platform::Describe<MeleeStrike>& d);
};

}  // namespace game

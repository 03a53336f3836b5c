#pragma once
// An ammunition box: the character walking into it (the object tagged "Player") takes it — its
// sound plays and it is gone. By default it adds no rounds; with `rounds` it hands that many to
// the shown firearm (pickAmmo), which is how the firing range refills.
//
// Scene data (beside a trigger collider):
//   - type: AmmoPickup
//     audio: "@pickup_sound:AudioSource"   # an AudioSource that outlives the box
//     rounds: 0
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {
class AudioSource;
}

namespace game {

class weaponselector;

class AmmoPickup : public platform::Behaviour {
 public:
  platform::Ref<weaponselector> inventory;
  platform::Ref<platform::AudioSource> audio;
  int rounds = 0;

  void start() override;
  void onTriggerEnter(platform::Collider& other) override;
  static void describe(platform::Describe<AmmoPickup>& d);

 protected:
  virtual void collect();

 private:
  bool taken_ = false;
};

}  // namespace game

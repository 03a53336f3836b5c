#pragma once
// The mount button and the trigger round the player that offers it: a bike rolling into the
// volume becomes the one to mount and the button shows; pressing it sends the bike "Act".
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class BikeEnter : public platform::Behaviour {
 public:
  platform::Ref<platform::GameObject> BikeEnterBtn;  // the mount button
  platform::Ref<platform::Transform> Vehicle;        // the bike to mount

  void onEnable() override;
  void onTriggerEnter(platform::Collider& other) override;
  void onTriggerExit(platform::Collider& other) override;

  void CarEnter();
  void enter();

  static void describe(platform::Describe<BikeEnter>& d);
};

}  // namespace game

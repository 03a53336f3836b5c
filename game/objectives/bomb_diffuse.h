#pragma once
// The bomb site. When the player arrives with the bag, the bag is handed over, the bomb police
// appear and defuse the bomb, and one second later the objective is reported.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace game {

class ItemPicked;

class BombDiffuse : public platform::Behaviour {
 public:
  static platform::Ref<BombDiffuse> instance;
  platform::Ref<ItemPicked> item;
  platform::Ref<platform::GameObject> bombPolice;
  platform::Ref<platform::GameObject> policediffuser;

  void onEnable() override;
  void onDisable() override;
  void onTriggerEnter(platform::Collider& other) override;
  void HideAll();
  void BombDiffusedButtonClicked();
  void ShowLevelCompleteDialog();

  static void describe(platform::Describe<BombDiffuse>& d);
};

}  // namespace game

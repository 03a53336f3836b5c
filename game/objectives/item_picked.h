#pragma once
// The item bag the companion cat must find. Touching it puts the bag in the cat's jaw, shows
// the return dialogue and points the arrow at the policeman who receives it. The dialogue's
// first OK gives the cat back to the player; a later OK (after the delivery dialogue a bay
// shows) releases the level's enemies and marks the bag delivered.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace game {

class ItemPicked : public platform::Behaviour {
 public:
  static platform::Ref<ItemPicked> instance;
  bool isItemFound = false;
  int bagIndex = 0;
  platform::Ref<platform::GameObject> BagFloor;
  platform::Ref<platform::GameObject> EndPosition;
  platform::Ref<platform::Transform> policeMan;
  int r1 = 0;
  bool isonce = false;

  void onEnable() override;
  void start() override;
  void onTriggerEnter(platform::Collider& other) override;
  void BagFound();
  void HideAll();
  void OkButtonClicked();
  void ShowAll();

  static void describe(platform::Describe<ItemPicked>& d);
};

}  // namespace game

/*
 * Handles finding the bag, in two steps joined by a dialogue. The player's touch runs BagFound,
 * which takes the controls away, shows the bag in the dog's jaw and points the arrow at the
 * policeman. OkButtonClicked then opens the end position, removes the floor bag and lets ShowAll
 * decide by r1 what comes back. The first step swaps the small banner for the big one and the
 * second swaps them back.
 */
#include "game/objectives/item_picked.h"

#include "game/objectives/objective_link.h"
#include "game/services/ads_utility.h"
#include "game/state/game_manager.h"
#include "game/state/level_data.h"
#include "platform/anim/animation.h"
#include "platform/packages/minimap/mini_map_marker.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"

namespace game {

using E = ObjectiveLink::Element;

platform::Ref<ItemPicked> ItemPicked::instance;

// The item enabled last is the one instance names.
void ItemPicked::onEnable() { instance = this; }

void ItemPicked::start() { isItemFound = false; }

void ItemPicked::onTriggerEnter(platform::Collider& other) {
  if (!other.gameObject().compareTag("Player") || isItemFound) return;
  // Set first, so that a second collider of the player entering does not run BagFound again.
  isItemFound = true;
  BagFound();
}

void ItemPicked::HideAll() {
  ObjectiveLink* link = ObjectiveLink::current();
  if (!link) return;
  link->setDogJoystick(false);
  showLevelElement(E::dogControls, false);
  if (platform::Animation* cat = link->playerAnimationComponent()) cat->play("Idle01");
}

void ItemPicked::BagFound() {
  HideAll();
  showLevelElement(E::returnobjectivedialogue, true);
  ObjectiveLink* link = ObjectiveLink::current();
  if (link)
    if (platform::GameObject* jaw = link->dogJawThing(bagIndex)) jaw->setActive(true);
  // Only the renderers go off here; the bag's box collider, map marker and first child are left to
  // OkButtonClicked.
  if (BagFloor)
    for (platform::MeshRenderer* r : BagFloor->getComponentsInChildren<platform::MeshRenderer>(true)) r->setEnabled(false);
  if (policeMan) {
    if (auto* marker = policeMan->gameObject().getComponent<platform::MiniMapMarker>()) marker->setEnabled(true);
    if (link) link->pointArrowAt(policeMan.get());
  }
  AdsUtility::hideBanner();
  AdsUtility::showBigBanner(BigBannerPosition::Right, false);
}

void ItemPicked::OkButtonClicked() {
  if (EndPosition) EndPosition->setActive(true);
  showLevelElement(E::returnobjectivedialogue, false);
  if (BagFloor) {
    if (auto* mesh = BagFloor->getComponent<platform::MeshRenderer>()) mesh->setEnabled(false);
    if (auto* box = BagFloor->getComponent<platform::BoxCollider>()) box->setEnabled(false);
    if (auto* marker = BagFloor->getComponent<platform::MiniMapMarker>()) marker->setEnabled(false);
    if (BagFloor->transform().childCount() > 0) BagFloor->transform().child(0)->gameObject().setActive(false);
  }
  ShowAll();
  AdsUtility::showBanner();
  AdsUtility::hideBigBanner();
}

void ItemPicked::ShowAll() {
  ObjectiveLink* link = ObjectiveLink::current();
  platform::Animation* cat = link ? link->playerAnimationComponent() : nullptr;
  // r1 goes up by one per call: at 0 the dog's controls may come back, at 1 to 4 the level's
  // AIEnemies are woken, and from 5 on only the count moves.
  if (r1 == 0) {
    if (cat) cat->play("Idle01");
    // The cat's controls come back only to a player who is the cat: an officer who found the
    // bag on foot keeps his own, and the cat's would lie over them.
    if (isDogLevel(GameManager::Instance().CurrentLevel - 1)) {
      if (link) link->setDogJoystick(true);
      showLevelElement(E::dogControls, true);
    }
  } else if (r1 >= 1 && r1 <= 4) {
    if (cat) cat->play("Idle01");
    // The index is one less than Current, so a Current of 3 reads entry 2; a missing level or
    // AIEnemies is passed over.
    LevelData* level = link ? link->levelAt(link->Current() - 1) : nullptr;
    if (level && level->AIEnemies) level->AIEnemies->setActive(true);
    isonce = true;
  }
  r1 += 1;
}

void ItemPicked::describe(platform::Describe<ItemPicked>& d) {
  d.field("isItemFound", &ItemPicked::isItemFound)
      .field("bagIndex", &ItemPicked::bagIndex)
      .field("BagFloor", &ItemPicked::BagFloor)
      .field("EndPosition", &ItemPicked::EndPosition)
      .field("policeMan", &ItemPicked::policeMan)
      .field("r1", &ItemPicked::r1)
      .field("isonce", &ItemPicked::isonce)
      .method("BagFound", &ItemPicked::BagFound)
      .method("HideAll", &ItemPicked::HideAll)
      .method("OkButtonClicked", &ItemPicked::OkButtonClicked)
      .method("ShowAll", &ItemPicked::ShowAll);
}

}  // namespace game

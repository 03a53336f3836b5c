/*
 * Runs the weapon screen on top of SelectionScreen. start restores the last chosen row position,
 * the base class handles browsing and buying, and SelectVehicle stores the choice before leaving
 * for the main menu or the gameplay scene. BackButton picks the earlier scene from the chapter and
 * level. The IS_DIRECT value in the store decides for both exits whether they lead straight to the
 * main menu.
 */
#include "game/frontend/selection/gun_selection_handler.h"

#include <string>

#include "game/frontend/front_end.h"
#include "game/services/ads_utility.h"
#include "game/state/game_data.h"
#include "game/state/game_manager.h"
#include "platform/core/log.h"
#include "platform/store/store.h"

namespace game {

using platform::SceneManager;
using platform::Store;

namespace {
constexpr int kMainMenu = 1;
// The scene that holds every chapter and level.
constexpr int kGameplay = 6;
}  // namespace

void GunSelectionHandler::start() {
  // This key holds the position in the row, counted from 1, as SelectVehicle stored it.
  GunNumber = Store::getInt("CurrentWeapon_IndexWS", 1);
  const int n = static_cast<int>(buses.size());
  if (GunNumber < 1 || GunNumber > n) {
    // A stored carousel position beyond this row (a shorter row since it was stored) opens on the first weapon.
    if (n > 0) platform::log::warnf("{}: stored weapon {} is not in the row of {}; showing weapon 1", gameObject().path(), GunNumber, n);
    // Also reached with an empty row, where showModel then finds no model to show.
    GunNumber = 1;
  }
  // browse steps from activeObjectIdx, which counts from 0, so it has to agree with GunNumber: a
  // stored 3 gives index 2.
  activeObjectIdx = GunNumber - 1;
  SetLock();
  showModel();
  frontend::unmuteSoundManagerSource();
}

// Only status 1 counts as owned; any other value leaves the weapon locked.
bool GunSelectionHandler::owned(int id) const { return GameData::GetWeaponStatus(id) == 1; }
void GunSelectionHandler::markOwned(int id) { GameData::SetWeaponStatus(id); }

void GunSelectionHandler::showPrice(int value) {
  // Written without digit grouping: 1500 reads "1500" here, while showVehiclePrice writes "1,500".
  price->setText(std::to_string(value));
  price->setEnabled(true);
  price->gameObject().setActive(true);
}

void GunSelectionHandler::hidePrice() { price->gameObject().setActive(false); }

// Stores two values: the number from playerWeaponsIndex for the shown weapon, and the row position
// that start reads back.
void GunSelectionHandler::SelectVehicle() {
  const int k = GunNumber;
  // The lookup is k - 1, so weapon 2 stores playerWeaponsIndex[1]. Without an entry the earlier
  // CurrentWeapon_Index stays in the store.
  if (k >= 1 && k <= static_cast<int>(playerWeaponsIndex.size()))
    Store::setInt("CurrentWeapon_Index", playerWeaponsIndex[static_cast<std::size_t>(k - 1)]);
  else
    platform::log::errorf("{}: no playerWeaponsIndex entry for weapon {}", gameObject().path(), k);
  Store::setInt("CurrentWeapon_IndexWS", k);
  Loading->setActive(true);
  frontend::click();
  // This path returns before the ad calls and the level load below.
  if (Store::getInt("IS_DIRECT") != 0) {
    SceneManager::loadScene(kMainMenu);
    return;
  }
  AdsUtility::hideBanner();
  AdsUtility::showBigBanner(BigBannerPosition::Right, false);
  AdsUtility::showAd(false);
  startRoutine(LoadLevel());
}

platform::Routine GunSelectionHandler::LoadLevel() {
  // The handle is kept in a member so that the loop can poll it across frames.
  async = SceneManager::loadSceneAsync(kGameplay);
  // The loading bar shows how much of the level's scene is built until it replaces this one.
  while (async && !async->isDone) {
    // The bar is optional; the load goes on without one.
    if (loadingBar) loadingBar->setValue(async->progress);
    co_await platform::nextFrame();
  }
}

void GunSelectionHandler::BackButton() {
  frontend::click();
  if (Store::getInt("IS_DIRECT") != 0) {
    SceneManager::loadScene(kMainMenu);
    return;
  }
  const int level = frontend::runState().CurrentLevel;
  switch (GameManager::currentChapter) {
    case 1: SceneManager::loadScene(4); break;
    case 2: SceneManager::loadScene(2); break;
    // Chapter 3 is the one case that depends on the level: level 1 returns to scene 4, the car
    // screen, level 2 to scene 2 and any other level to scene 3.
    case 3: SceneManager::loadScene(level == 1 ? 4 : level == 2 ? 2 : 3); break;
    case 0:
    case 5:
    case 6: SceneManager::loadScene(3); break;
    default: break;
  }
}

void GunSelectionHandler::describe(platform::Describe<GunSelectionHandler>& d) {
  d.base<SelectionScreen>()
      .field("buses", &GunSelectionHandler::buses)
      .field("playerWeaponsIndex", &GunSelectionHandler::playerWeaponsIndex)
      .field("price", &GunSelectionHandler::price)
      .field("GunNumber", &GunSelectionHandler::GunNumber)
      .field("Loading", &GunSelectionHandler::Loading)
      .field("loadingBar", &GunSelectionHandler::loadingBar)
      .field("leftHandSideData", &GunSelectionHandler::leftHandSideData)
      .field("rightHandSideData", &GunSelectionHandler::rightHandSideData)
      .method("SelectVehicle", &GunSelectionHandler::SelectVehicle)
      .method("BackButton", &GunSelectionHandler::BackButton);
}

}  // namespace game

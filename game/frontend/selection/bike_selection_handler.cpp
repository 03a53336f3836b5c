/*
 * Supplies the bike side of the shared selection screen: ownership comes from GameData's bike
 * status and prices go to the price label. The static vehcileNumber holds the current choice,
 * which SelectVehicle() copies into the run state before the chapter decides the next scene.
 */
#include "game/frontend/selection/bike_selection_handler.h"

#include "game/frontend/front_end.h"
#include "game/frontend/selection/vehicle_price.h"
#include "game/services/ads_utility.h"
#include "game/state/game_data.h"
#include "game/state/game_manager.h"
#include "platform/core/scene_manager.h"

namespace game {

using platform::SceneManager;

int BikeSelectionHandler::vehcileNumber = 1;

void BikeSelectionHandler::start() {
  frontend::unmuteSoundManagerSource();
  // The static number keeps its value between visits, so it is set back along with the index;
  // number 1 and index 0 both mean the first bike.
  vehcileNumber = 1;
  activeObjectIdx = 0;
  SetLock();
  showModel();
}

void BikeSelectionHandler::update() {
  // The bike screen keeps the drag state and the zoom but neither turns its view nor fades.
  Drag drag{x, cameraRotateSpeed, timeSpent, isUIFadeSet};
  cameraDrag(drag, canvasGroup.get(), false);
  x = drag.x, timeSpent = drag.timeSpent, isUIFadeSet = drag.isUIFadeSet;
}

bool BikeSelectionHandler::owned(int id) const { return GameData::GetBikeStatus(id) == 1; }
void BikeSelectionHandler::markOwned(int id) { GameData::SetBikeStatus(id); }
void BikeSelectionHandler::showPrice(int value) { showVehiclePrice(*price, value); }
void BikeSelectionHandler::hidePrice() { hideVehiclePrice(*price); }

void BikeSelectionHandler::SelectVehicle() {
  frontend::click();
  GameManager& gm = frontend::runState();
  gm.CurrentBike = vehcileNumber;
  AdsUtility::showAd(false);
  // Scene 5 is the weapon screen. Chapter 3 goes to scene 4 on level 1 and to scene 5 on its other
  // levels.
  switch (GameManager::currentChapter) {
    case 0: SceneManager::loadScene(5); break;
    case 1:
      // Chapter 1 always rides with bike 1 and car 1, which replaces the choice stored above.
      gm.CurrentBike = 1;
      gm.CurrentCar = 1;
      SceneManager::loadScene(5);
      break;
    case 3: SceneManager::loadScene(gm.CurrentLevel == 1 ? 4 : 5); break;
    case 5:
    case 6:
      // Set before scene 4 loads, so these chapters arrive there with car 1 whatever an earlier
      // level left.
      gm.CurrentCar = 1;
      SceneManager::loadScene(4);
      break;
    default: SceneManager::loadScene(4); break;
  }
}

void BikeSelectionHandler::BackButton() {
  frontend::click();
  SceneManager::loadScene(2);
}

void BikeSelectionHandler::describe(platform::Describe<BikeSelectionHandler>& d) {
  d.base<SelectionScreen>()
      .field("guns", &BikeSelectionHandler::guns)
      .field("canvasGroup", &BikeSelectionHandler::canvasGroup)
      .field("price", &BikeSelectionHandler::price)
      .field("leftHandSideData", &BikeSelectionHandler::leftHandSideData)
      .field("rightHandSideData", &BikeSelectionHandler::rightHandSideData)
      .field("x", &BikeSelectionHandler::x)
      .field("cameraRotateSpeed", &BikeSelectionHandler::cameraRotateSpeed)
      .field("timeSpent", &BikeSelectionHandler::timeSpent)
      .field("isUIFadeSet", &BikeSelectionHandler::isUIFadeSet)
      .method("SelectVehicle", &BikeSelectionHandler::SelectVehicle)
      .method("BackButton", &BikeSelectionHandler::BackButton);
}

}  // namespace game

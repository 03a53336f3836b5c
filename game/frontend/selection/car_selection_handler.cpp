/*
 * Supplies the car side of the shared selection screen, with ownership from GameData's car status.
 * SelectVehicle() stores the chosen number in the run state and goes on to the weapon screen
 * whatever the chapter. BackButton() does depend on chapter and level, since players reach this
 * screen by different routes.
 */
#include "game/frontend/selection/car_selection_handler.h"

#include "game/frontend/front_end.h"
#include "game/frontend/selection/vehicle_price.h"
#include "game/state/game_data.h"
#include "game/state/game_manager.h"
#include "platform/core/scene_manager.h"

namespace game {

using platform::SceneManager;

int CarSelectionHandler::vehcileNumber = 1;

void CarSelectionHandler::start() {
  frontend::unmuteSoundManagerSource();
  // Both are set back to the first car before the lock and the model are shown, as the static
  // number would still hold the choice of the last visit.
  vehcileNumber = 1;
  activeObjectIdx = 0;
  SetLock();
  showModel();
}

void CarSelectionHandler::update() {
  Drag drag{x, cameraRotateSpeed, timeSpent, isUIFadeSet};
  // Passes true where the bike screen passes false, so here dragging turns the view and the
  // interface fades.
  cameraDrag(drag, canvasGroup.get(), true);
  x = drag.x, timeSpent = drag.timeSpent, isUIFadeSet = drag.isUIFadeSet;
}

bool CarSelectionHandler::owned(int id) const { return GameData::GetCarStatus(id) == 1; }
void CarSelectionHandler::markOwned(int id) { GameData::SetCarStatus(id); }
void CarSelectionHandler::showPrice(int value) { showVehiclePrice(*price, value); }
void CarSelectionHandler::hidePrice() { hideVehiclePrice(*price); }

void CarSelectionHandler::SelectVehicle() {
  frontend::click();
  frontend::runState().CurrentCar = vehcileNumber;
  SceneManager::loadScene(5);
}

void CarSelectionHandler::BackButton() {
  frontend::click();
  const int chapter = GameManager::currentChapter;
  const int level = frontend::runState().CurrentLevel;
  // Scene 3 is the bike screen and scene 2 the level list. Level 1 of chapter 3 passes through the
  // bike screen and returns there, while level 2 goes back to the list.
  if (chapter == 3 && level == 1) SceneManager::loadScene(3);
  else if (chapter == 1) SceneManager::loadScene(2);
  // The zombie mode and the chapters that come through the bike screen have no way back named;
  // they return the way they came.
  else if (chapter == 3 && level == 2) SceneManager::loadScene(2);
  else if (chapter == 5 || chapter == 6 || chapter == 0 || chapter == 2 || chapter == 4) SceneManager::loadScene(3);
}

void CarSelectionHandler::describe(platform::Describe<CarSelectionHandler>& d) {
  d.base<SelectionScreen>()
      .field("guns", &CarSelectionHandler::guns)
      .field("canvasGroup", &CarSelectionHandler::canvasGroup)
      .field("price", &CarSelectionHandler::price)
      .field("leftHandSideObject", &CarSelectionHandler::leftHandSideObject)
      .field("rightHandSideObject", &CarSelectionHandler::rightHandSideObject)
      .field("x", &CarSelectionHandler::x)
      .field("cameraRotateSpeed", &CarSelectionHandler::cameraRotateSpeed)
      .field("timeSpent", &CarSelectionHandler::timeSpent)
      .field("isUIFadeSet", &CarSelectionHandler::isUIFadeSet)
      .method("SelectVehicle", &CarSelectionHandler::SelectVehicle)
      .method("BackButton", &CarSelectionHandler::BackButton);
}

}  // namespace game

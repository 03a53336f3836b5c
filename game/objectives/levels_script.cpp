/*
 * Steps through the car sets by watching a shared counter that other code lowers. showNextSet
 * loads GameManager's CarObjectives from the set, and update acts once that count is zero or less.
 * It then shows an instruction, schedules the old set's hiding and loads the next set, or reports
 * the win when none is left.
 */
#include "game/objectives/levels_script.h"

#include "game/objectives/objective_link.h"
#include "game/objectives/vehicle_halt.h"
#include "game/state/game_manager.h"
#include "platform/ui/text.h"

namespace game {

void carsset::describe(platform::Describe<carsset>& d) {
  d.field("car", &carsset::car).field("carobjectives", &carsset::carobjectives);
}

void LevelsScript::start() {
  if (!isparkingLevel) inIt();
}

void LevelsScript::showNextSet() {
  // carno is the next set to show, not the current one. With two sets it goes 0, 1, 2, and 2 means
  // that both have been shown.
  if (carno < 0 || carno >= static_cast<int>(cars.size())) return;
  const carsset& set = cars[carno];
  if (set.car) set.car->setActive(true);
  GameManager::Instance().CarObjectives = set.carobjectives;
  carno += 1;
}

void LevelsScript::inIt() {
  showNextSet();
  if (isBusLevel && Bus) {
    Bus->setActive(true);
    haltVehicle(*Bus);
  }
}

void LevelsScript::update() {
  GameManager& gm = GameManager::Instance();
  // istart lets the release routine start only once.
  if (!istart && gm.isgamestart && isBusLevel) {
    istart = true;
    startRoutine(wait());
  }
  // iswin keeps the win from being reported again on later frames, when the count is still zero.
  if (gm.CarObjectives > 0 || iswin) return;
  if (carno >= static_cast<int>(cars.size())) {
    iswin = true;
    if (ObjectiveLink* link = ObjectiveLink::current()) {
      link->Objectives() = 0;
      link->OnLevelCheck(false);
    }
    return;
  }
  if (isBusLevel) {
    if (BusLevelInstruction) BusLevelInstruction->setActive(true);
    if (Bus) releaseVehicle(*Bus);
  } else if (ObjectiveLink* link = ObjectiveLink::current()) {
    const std::vector<std::string>& lines = link->Instruction();
    if (gm.InstructionCount < 0 || gm.InstructionCount >= static_cast<int>(lines.size())) gm.InstructionCount = 0;
    if (!lines.empty() && CarLevelInstruction) {
      if (auto* text = CarLevelInstruction->getComponentInChildren<platform::ui::Text>(true))
        text->setText(lines[gm.InstructionCount]);
    }
    gm.InstructionCount += 1;
    if (CarLevelInstruction) CarLevelInstruction->setActive(true);
  }
  // Must come before showNextSet, which advances carno. With carno at 1, set 0 is the one to hide,
  // and set 1 appears next.
  startRoutine(inActvieCar(carno - 1));
  showNextSet();
}

platform::Routine LevelsScript::wait() {
  co_await platform::seconds(0.5);
  if (Bus) releaseVehicle(*Bus);
}

platform::Routine LevelsScript::inActvieCar(int num) {
  co_await platform::seconds(5);
  if (num >= 0 && num < static_cast<int>(cars.size()) && cars[num].car) cars[num].car->setActive(false);
}

void LevelsScript::describe(platform::Describe<LevelsScript>& d) {
  d.field("carno", &LevelsScript::carno)
      .field("isBusLevel", &LevelsScript::isBusLevel)
      .field("isparkingLevel", &LevelsScript::isparkingLevel)
      .field("cars", &LevelsScript::cars)
      .field("CarLevelInstruction", &LevelsScript::CarLevelInstruction)
      .field("BusLevelInstruction", &LevelsScript::BusLevelInstruction)
      .field("Bus", &LevelsScript::Bus)
      .field("istart", &LevelsScript::istart)
      .field("iswin", &LevelsScript::iswin)
      .method("inIt", &LevelsScript::inIt)
      .method("wait", &LevelsScript::wait)
      .method("inActvieCar", &LevelsScript::inActvieCar);
}

}  // namespace game

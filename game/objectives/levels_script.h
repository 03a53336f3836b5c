#pragma once
// A car sequence: one vehicle set at a time, each with a number of vehicle objectives kept in
// the run state (GameManager.CarObjectives). When that number is used up the next set shows
// with its instruction and the previous one goes five seconds later; after the last set the
// level is won. In a bus level it also holds the bus until play starts and then lets it drive.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

struct carsset {
  platform::Ref<platform::GameObject> car;  // the set's root, shown while the set is current
  int carobjectives = 0;

  static void describe(platform::Describe<carsset>& d);
};

class LevelsScript : public platform::Behaviour {
 public:
  int carno = 0;
  bool isBusLevel = false;
  bool isparkingLevel = false;
  std::vector<carsset> cars;
  platform::Ref<platform::GameObject> CarLevelInstruction;
  platform::Ref<platform::GameObject> BusLevelInstruction;
  platform::Ref<platform::GameObject> Bus;
  bool istart = false;
  bool iswin = false;

  void start() override;
  void update() override;
  void inIt();
  platform::Routine wait();
  platform::Routine inActvieCar(int num);

  static void describe(platform::Describe<LevelsScript>& d);

 private:
  void showNextSet();
};

}  // namespace game

#pragma once
// The run-state object: the player's choices (chapter, level, bike, car) and the state of the
// level being played. Created on first access, it outlives every scene change and lasts until
// the program ends; nothing in it is persisted.
#include <memory>
#include <string>

#include "platform/core/reflection.h"

namespace game {

class GameManager {
 public:
  // The one run-state object, created with the initial values below on first access.
  static GameManager& Instance();

  int CurrentLevel = 1;        // 1-based level being chosen or played
  std::string GameStatus;      // empty while nothing is decided (none), "Loose", "Parked"
  bool IsGameStart = false;    // the rate prompt has started once in this run
  int CarObjectives = 0;       // objectives left for the current car of a car sequence
  bool isgamestart = false;    // play has begun in the current level
  int CurrentBike = 0;         // 1-based chosen bike, also the companion's skin
  int CurrentCar = 0;          // index into the gameplay scene's car list
  int CurrentChracter = 1;     // picks the helicopter shot's damage
  int InstructionCount = 0;    // next instruction text of a car sequence
  bool isFirsttime = true;     // the main menu has not started yet in this run

  // 0-based chapter being played; chapter 3 holds the free and the zombie mode.
  static int currentChapter;

  static void describe(platform::Describe<GameManager>& d);

 private:
  friend struct GameManagerReset;
  static std::unique_ptr<GameManager> instance;
};

}  // namespace game

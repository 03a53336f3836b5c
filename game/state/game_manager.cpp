#include "game/state/game_manager.h"

#include "platform/core/engine.h"

namespace game {

int GameManager::currentChapter = 0;
std::unique_ptr<GameManager> GameManager::instance;

// The engine's teardown stands for the end of the program (a scenario's restart relaunches
// it), so the run state goes with it and the next run starts from the initial values.
struct GameManagerReset {
  GameManagerReset() {
    platform::Engine::onReset([] {
      GameManager::instance.reset();
      GameManager::currentChapter = 0;
    });
  }
};
static GameManagerReset resetOnTeardown;

GameManager& GameManager::Instance() {
  if (!instance) instance = std::make_unique<GameManager>();
  return *instance;
}

void GameManager::describe(platform::Describe<GameManager>& d) {
  d.field("CurrentLevel", &GameManager::CurrentLevel)
      .field("GameStatus", &GameManager::GameStatus)
      .field("IsGameStart", &GameManager::IsGameStart)
      .field("CarObjectives", &GameManager::CarObjectives)
      .field("isgamestart", &GameManager::isgamestart)
      .field("CurrentBike", &GameManager::CurrentBike)
      .field("CurrentCar", &GameManager::CurrentCar)
      .field("CurrentChracter", &GameManager::CurrentChracter)
      .field("InstructionCount", &GameManager::InstructionCount)
      .field("isFirsttime", &GameManager::isFirsttime);
}

}  // namespace game

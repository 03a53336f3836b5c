// The run-state object: one per run, its initial values, and a fresh one after a relaunch.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/state/game_manager.h"
#include "game/state/module.h"
#include "platform/app/game_process.h"
#include "platform/app/scenario_runner.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/store/module.h"
#include "platform/store/store.h"

using namespace game;

namespace {

TEST(GameManager, InstanceIsOneObjectWithTheInitialValues) {
  // The run state lasts as long as the engine, so each test starts with its own.
  platform::Engine engine;
  GameManager& a = GameManager::Instance();
  EXPECT_EQ(&a, &GameManager::Instance());
  // Values are written as describe() prints them, so an empty string appears as two quotes.
  // IsGameStart and isgamestart are separate fields that differ only in case.
  const struct {
    const char* field;
    const char* value;
  } initial[] = {
      {"CurrentLevel", "1"},   {"GameStatus", "\"\""},  {"IsGameStart", "false"}, {"CarObjectives", "0"},
      {"isgamestart", "false"}, {"CurrentBike", "0"},    {"CurrentCar", "0"},      {"CurrentChracter", "1"},
      {"InstructionCount", "0"}, {"isFirsttime", "true"},
  };
  const auto& type = platform::typeInfoOf<GameManager>();
  // Stops here on a mismatch, because the loop indexes both lists together. A new field needs a
  // row at the same place in the table.
  ASSERT_EQ(type.fields.size(), std::size(initial)) << "every field is described, in declaration order";
  for (std::size_t i = 0; i < std::size(initial); ++i) {
    EXPECT_EQ(type.fields[i].name, initial[i].field);
    EXPECT_EQ(type.fields[i].get(&a).describe(), initial[i].value) << initial[i].field;
  }
  // A static member, so it is not among the described fields and is checked separately.
  EXPECT_EQ(GameManager::currentChapter, 0);
}

TEST(GameManager, ARelaunchStartsANewRunState) {
  {
    // This engine ends with the block, before the next one is made.
    platform::Engine engine;
    GameManager::Instance().CurrentLevel = 4;
    GameManager::Instance().GameStatus = "Loose";
    GameManager::currentChapter = 3;
  }
  platform::Engine engine;
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 1);
  EXPECT_EQ(GameManager::Instance().GameStatus, "");
  EXPECT_EQ(GameManager::currentChapter, 0);
}

// Through the scenario runner, as the end-to-end scripts see it: progress survives a restart,
// the run state does not.
TEST(GameManager, ScenarioRestartKeepsProgressAndDropsTheRunState) {
  platform::log::setEcho(false);
  // The process id keeps test runs going on at the same time out of each other's files.
  auto dir = std::filesystem::temp_directory_path() / ("precinct-state-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "content");
  platform::store::registerModule();
  game::state::registerModule();
  platform::scenario::registerCoreCommands();
  platform::ProcessOptions options;
  options.contentDir = (dir / "content").string();
  options.dataDir = (dir / "data").string();
  int code;
  {
    // The inner block ends the process before its directory is removed.
    platform::GameProcess process(options);
    process.start();
    platform::scenario::Runner runner(process);
    // Set to values other than the initial ones, so that the script's first step has something to
    // clear: it then expects chapter 0 and level 1.
    GameManager::currentChapter = 2;
    GameManager::Instance().CurrentLevel = 5;
    code = runner.runText(R"(
fresh
store set int Coins 500
store set string Name "Officer K"
expect GameManager.CurrentLevel == 1
expect GameManager.currentChapter == 0
store set int UnlockedLevels_2 3
restart
expect store.int Coins == 500
expect store.string Name == "Officer K"
expect store.has UnlockedLevels_2 == true
expect store.has Missing == false
expect GameManager.isFirsttime == true
expect GameManager.GameStatus == ""
)",
                          "restart.scenario");
  }
  // Cleaned up before the result is checked, so a failed script leaves no files behind either.
  std::filesystem::remove_all(dir);
  EXPECT_EQ(code, 0);
}

}  // namespace

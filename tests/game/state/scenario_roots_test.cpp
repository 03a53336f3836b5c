// GameManager.FIELD in scenario expressions.
#include <gtest/gtest.h>

#include "game/state/game_manager.h"
#include "game/state/module.h"
#include "platform/app/scenario.h"
#include "platform/core/engine.h"

using namespace game;

namespace {

TEST(GameManagerRoots, ReadTheLiveRunState) {
  platform::Engine engine;
  state::registerModule();
  // Calling a root requires a context, but these roots read the game manager directly, so the
  // overrides do nothing. objectAt has to return a reference and has no object to give, so it
  // throws.
  struct Ctx final : platform::scenario::Context {
    void runFrames(int) override {}
    void runSeconds(double) override {}
    platform::Value evaluatePath(std::string_view) override { return {}; }
    platform::GameObject& objectAt(std::string_view) override { throw platform::scenario::ScriptError("none"); }
    double parseSeconds(std::string_view) override { return 0; }
    const std::string& dataDir() const override { return dir; }
    std::string dir;
  } ctx;
  auto read = [&](const char* name) {
    // The checks that follow do not stop the test. A missing root is therefore guarded by hand: it
    // counts as -1 arguments and reads as a fixed text that matches no expected value.
    const auto* root = platform::scenario::findRoot(name);
    EXPECT_NE(root, nullptr) << name;
    EXPECT_EQ(root ? root->argCount : -1, 0) << name;
    return root ? root->fn(ctx, {}).describe() : std::string("(missing)");
  };
  GameManager::currentChapter = 4;
  GameManager::Instance().CurrentLevel = 7;
  GameManager::Instance().GameStatus = "Parked";
  GameManager::Instance().isgamestart = true;
  EXPECT_EQ(read("GameManager.currentChapter"), "4");
  EXPECT_EQ(read("GameManager.CurrentLevel"), "7");
  // describe() puts quotation marks round strings, which tells the text "4" from the number 4.
  EXPECT_EQ(read("GameManager.GameStatus"), "\"Parked\"");
  EXPECT_EQ(read("GameManager.isgamestart"), "true");
  // Not assigned above, so this is the value the manager starts with.
  EXPECT_EQ(read("GameManager.CurrentChracter"), "1");
}

}  // namespace

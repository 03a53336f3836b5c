#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/app/replay.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

// A start scene the build does not hold is known only once the content is read, after the
// other options; it is refused the same way: what is wrong, the usage, exit 2.
TEST(Precinct, AStartSceneOutsideTheBuildIsRefusedWithTheUsage) {
  fs::path dir = fs::path(testing::TempDir()) / "precinct-start-scene";
  fs::remove_all(dir);
  fs::create_directories(dir / "content" / "scenes");
  std::ofstream(dir / "content" / "scenes" / "build.yaml") << "- {name: empty, file: empty.yaml}\n- {name: later}\n";
  std::ofstream(dir / "content" / "scenes" / "empty.yaml") << "objects: []\n";
  std::string common = std::string(PRECINCT_EXE) + " --headless --quit-after 0.1 --data-dir '" + (dir / "data").string() +
                       "' --settings '" + (dir / "none.yaml").string() + "' --content '" + (dir / "content").string() + "'";
  struct Case {
    const char* args;
    std::string says;
  };
  const Case cases[] = {
      {" --scene 2", "precinct: --scene 2 is not in the build (build indices 0 to 1)\n"},
      {" --scene 99", "precinct: --scene 99 is not in the build (build indices 0 to 1)\n"},
      {" --scene 1", "precinct: --scene 1: scene 'later' is not in the build yet\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    auto run = precinct_test::runProgram(common + c.args);
    EXPECT_EQ(run.exitCode, 2);
    auto at = run.output.find(c.says);
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_EQ(run.output.compare(at + c.says.size(), 16, "usage: precinct "), 0) << run.output;
  }
  auto ok = precinct_test::runProgram(common + " --scene 0");
  EXPECT_EQ(ok.exitCode, 0) << ok.output;
  EXPECT_EQ(ok.output.find("usage:"), std::string::npos) << ok.output;
}

// --window means a window: with no display to open one on, the run is refused rather than
// quietly played headless, and nothing of the game starts.
TEST(Precinct, AWindowAskedForWithoutADisplayIsRefused) {
  fs::path dir = fs::path(testing::TempDir()) / "precinct-no-display";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "a.scenario") << "boot 1\nexpect scene.index == 1\n";
  auto run = precinct_test::runProgram("env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(PRECINCT_EXE) + " --script '" +
                                       (dir / "a.scenario").string() + "' --window --data-dir '" + (dir / "data").string() + "'");
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_NE(run.output.find("precinct: --window: no display answers"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(dir / "data" / "progress.db"));
}

// A run recorded in a window, on real frame times, replays headless to the same state: the game
// side runs as recorded (drawn poses, adverts left to the player) with nothing drawn. The bot goes
// into chapter 0's first level, where the follow camera, the physics between steps and the
// mini-map's interface all take part.
TEST(Precinct, ARunRecordedInAWindowReplaysHeadlessToTheSameState) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (CI runs this under xvfb-run)";
  fs::path dir = fs::path(testing::TempDir()) / "precinct-windowed-replay";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string file = (dir / "w.replay").string();
  auto rec = precinct_test::runProgram(std::string(PRECINCT_EXE) + " --window --seed 3 --autoplay win --chapter 0 --level 1 --record '" +
                                       file + "' --quit-after 25 --data-dir '" + (dir / "data").string() + "' --settings '" +
                                       (dir / "none.yaml").string() + "'");
  if (rec.output.find("no display answers") != std::string::npos) GTEST_SKIP() << rec.output;
  ASSERT_TRUE(fs::exists(file)) << rec.output;
  ASSERT_FALSE(platform::ReplayReader(file).header().headless) << "recorded with the game side windowed";
  auto replay = precinct_test::runProgram(std::string(PRECINCT_EXE) + " --replay '" + file + "' --data-dir '" +
                                          (dir / "replay-data").string() + "'");
  EXPECT_EQ(replay.exitCode, 0) << replay.output;
  EXPECT_NE(replay.output.find("the run ended as recorded"), std::string::npos) << replay.output;
  fs::remove_all(dir);
}

// The autoplay player is asked for a level that a fresh data directory has not reached: it opens
// it as if the levels before were won, goes in through the level screen and ends it as asked,
// rather than waiting at the level cards for a card that is not there.
TEST(Precinct, AutoplayPlaysALevelTheProgressHasNotReached) {
  fs::path dir = fs::path(testing::TempDir()) / "precinct-autoplay-locked";
  fs::remove_all(dir);
  auto run = precinct_test::runProgram(std::string(PRECINCT_EXE) + " --headless --seed 1 --autoplay lose --chapter 5 --level 2 "
                                       "--quit-after 120 --data-dir '" + (dir / "data").string() + "'");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("autoplay: lost after"), std::string::npos) << run.output;
  fs::remove_all(dir);
}

}  // namespace

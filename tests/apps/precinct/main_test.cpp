#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/run_program.h"

namespace {

// A start scene the build does not hold is known only once the content is read, after the
// other options; it is refused the same way: what is wrong, the usage, exit 2.
TEST(Precinct, AStartSceneOutsideTheBuildIsRefusedWithTheUsage) {
  std::string data = testing::TempDir() + "/precinct-main-data";
  std::filesystem::create_directories(data);
  std::string common = std::string(PRECINCT_EXE) + " --headless --quit-after 0.1 --data-dir '" + data + "' --settings '" +
                       data + "/none.yaml'";
  std::string fixture = std::string(" --content '") + PRECINCT_TEST_FIXTURES + "/content'";
  struct Case {
    std::string args;
    std::string says;
  };
  const Case cases[] = {
      {" --scene 99", "precinct: --scene 99 is not in the build (build indices 0 to 7)\n"},
      {fixture + " --scene 3", "precinct: --scene 3 is not in the build (build indices 0 to 2)\n"},
      {fixture + " --scene 2", "precinct: --scene 2: scene 'gameplay' is not in the build yet\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    auto run = precinct_test::runProgram(common + c.args);
    EXPECT_EQ(run.exitCode, 2);
    auto at = run.output.find(c.says);
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_EQ(run.output.compare(at + c.says.size(), 16, "usage: precinct "), 0) << run.output;
  }
  auto ok = precinct_test::runProgram(common + " --scene 1");
  EXPECT_EQ(ok.exitCode, 0) << ok.output;
  EXPECT_EQ(ok.output.find("usage:"), std::string::npos) << ok.output;
}

}  // namespace

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

// A folder or file scene-check may not read is one problem among the others: it is named, the
// rest is still checked, and the exit status says something was wrong.
TEST(SceneCheck, WhatCannotBeReadIsAProblemNamedWithItsPathAndTheCheckGoesOn) {
  fs::path dir = fs::path(testing::TempDir()) / "scene-check-unreadable";
  std::error_code ec;
  fs::permissions(dir / "scenes" / "closed", fs::perms::owner_all, ec);
  fs::remove_all(dir);
  fs::create_directories(dir / "scenes" / "closed");
  std::ofstream(dir / "scenes" / "good.yaml") << "objects:\n  - name: Good\n";
  std::ofstream(dir / "scenes" / "closed" / "hidden.yaml") << "objects:\n  - name: Hidden\n";
  std::ofstream(dir / "bad.yaml") << "objects:\n  - name: Bad\n    components: [{type: Nope}]\n";
  // A link to itself fails as a folder we may not enter does, and does so for root too.
  fs::create_symlink("loop", dir / "loop");
  fs::create_symlink("linked.yaml", dir / "scenes" / "linked.yaml");
  const bool root = ::geteuid() == 0;  // permissions do not stop root
  if (!root) fs::permissions(dir / "scenes" / "closed", fs::perms::none);

  auto run = precinct_test::runProgram(std::string(SCENE_CHECK_EXE) + " '" + (dir / "loop").string() + "' '" +
                                       (dir / "scenes").string() + "' '" + (dir / "bad.yaml").string() + "'");
  fs::permissions(dir / "scenes" / "closed", fs::perms::owner_all, ec);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find((dir / "loop").string() + ": cannot be read: Too many levels of symbolic links\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find((dir / "scenes" / "linked.yaml").string() + ": cannot open the file\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("bad.yaml:3:18: object /Bad, component Nope: unknown component type 'Nope'"), std::string::npos)
      << run.output;
  if (root) {
    EXPECT_NE(run.output.find("scene-check: 4 files, 3 problems\n"), std::string::npos) << run.output;
  } else {
    EXPECT_NE(run.output.find((dir / "scenes" / "closed").string() + ": cannot be read: Permission denied\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("scene-check: 3 files, 4 problems\n"), std::string::npos) << run.output;
  }
}

}  // namespace

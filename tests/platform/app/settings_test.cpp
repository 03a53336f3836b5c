/*
 * Checks how settings are read from a YAML file and from overrides set in code, and what happens
 * when either is unusable. The settings are shared by the whole process, so the fixture clears
 * them before and after each test and gives each test a folder of its own. Log lines are captured
 * beside the values, because a refused file or number must both fall back to the default and say
 * so.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/app/settings.h"
#include "platform/core/log.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    Settings::clear();
    // The process id and test name keep test processes that run side by side out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("settings-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    // A folder without permissions cannot be emptied, so they are given back before remove_all.
    // The error code absorbs the failure in tests that never made this folder.
    fs::permissions(dir / "closed", fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir);
    Settings::clear();
  }
  // Returns the path ready to load, with the stream already closed. A folder within the name must
  // exist beforehand.
  std::string write(const std::string& name, const std::string& text) {
    std::string path = (dir / name).string();
    std::ofstream(path) << text;
    return path;
  }
  fs::path dir;
  log::Capture logs;
};

TEST_F(SettingsFile, ReadsNestedKeysAsDottedNames) {
  // Block and inline maps both become dotted names. The defaults passed below differ from the
  // file's values, so a key that was not read would show.
  Settings::load(write("settings.yaml", "ads:\n  fill_rate: 0.25\n  unit: banner-1\nanalytics: {enabled: false}\n"));
  EXPECT_DOUBLE_EQ(Settings::getNumber("ads.fill_rate", 1, 0, 1), 0.25);
  EXPECT_EQ(Settings::getString("ads.unit", ""), "banner-1");
  EXPECT_FALSE(Settings::getBool("analytics.enabled", true));
  EXPECT_TRUE(logs.lines().empty());
}

// Whatever is wrong with the file, the game starts on its defaults and says why, naming the file.
TEST_F(SettingsFile, AFileThatCannotBeUsedLeavesTheDefaultsAndSaysWhy) {
  fs::create_directory(dir / "folder.yaml");
  fs::create_symlink("loop", dir / "loop");  // status() of a path through it fails, as in a home we may not read
  fs::create_directories(dir / "closed");
  struct Case {
    const char* what;
    std::string path;
    const char* says;
  };
  std::vector<Case> cases = {
      {"an alias inside its own node", write("cycle.yaml", "ads: &a {fill_rate: 0.5, loop: *a}\n"),
       "cycle.yaml:1:32: settings ignored, running on the defaults: alias *a refers back into the node that holds it"},
      {"bad YAML", write("bad.yaml", "ads: {fill_rate: 0.5\n"), "bad.yaml:2:1: settings ignored, running on the defaults"},
      {"a folder", (dir / "folder.yaml").string(), "folder.yaml: settings ignored, running on the defaults: it is a folder"},
      {"a path whose status fails", (dir / "loop" / "settings.yaml").string(),
       "settings.yaml: settings ignored, running on the defaults: Too many levels of symbolic links"},
  };
  if (::geteuid() != 0) {  // permissions do not stop root
    // Written while the folder is still open; after the next line even this test could not put a
    // file there.
    std::string closed = write("closed/settings.yaml", "ads: {fill_rate: 0.5}\n");
    fs::permissions(dir / "closed", fs::perms::none);
    cases.push_back({"a folder we may not enter", closed, "settings.yaml: settings ignored, running on the defaults: Permission denied"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logs.clear();
    Settings::set("window.fullscreen", "true");
    ASSERT_NO_THROW(Settings::load(c.path));
    EXPECT_FALSE(Settings::has("ads.fill_rate"));
    EXPECT_DOUBLE_EQ(Settings::getNumber("ads.fill_rate", 0.9, 0, 1), 0.9);
    EXPECT_TRUE(Settings::getBool("window.fullscreen", false)) << "overrides still hold";
    // Exactly one line: the load explains itself, and falling back for the absent key adds
    // nothing.
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_NE(logs.lines()[0].find(c.says), std::string::npos) << logs.lines()[0];
  }
  logs.clear();
  Settings::load((dir / "missing.yaml").string());
  EXPECT_TRUE(logs.lines().empty()) << "no file at all is the usual case, not a problem";
}

TEST_F(SettingsFile, NumbersThatAreNotFiniteOrOutOfTheirRangeReadAsTheDefault) {
  struct Case {
    const char* text;
    double expected;  // fill rate from 0 to 1, default 0.9
  };
  // Both ends of the range are accepted. 1e999 is too large for a double, and 0.5x is refused for
  // what follows the number, not read as 0.5.
  const Case cases[] = {{"0.5", 0.5}, {"0", 0},      {"1", 1},      {"1e-3", 0.001}, {"nan", 0.9},  {"-nan", 0.9},
                        {"inf", 0.9}, {"-inf", 0.9}, {"1.5", 0.9},  {"-0.1", 0.9},   {"1e999", 0.9}, {"half", 0.9},
                        {"0.5x", 0.9}, {"", 0.9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    logs.clear();
    Settings::set("ads.fill_rate", c.text);
    EXPECT_DOUBLE_EQ(Settings::getNumber("ads.fill_rate", 0.9, 0, 1), c.expected);
    // Works because no accepted row has the value 0.9; a valid "0.9" added to the table would be
    // taken for a refusal.
    bool refused = c.expected == 0.9;
    // Compared with refused, not merely expected, so an accepted value must also leave this
    // message out of the log.
    EXPECT_EQ(logs.contains("setting ads.fill_rate = '" + std::string(c.text) + "' is not a number from 0 to 1; using 0.9"), refused);
  }
  // Without a range only finite numbers pass.
  Settings::set("ads.load_latency", "inf");
  EXPECT_DOUBLE_EQ(Settings::getNumber("ads.load_latency", 1), 1);
  Settings::set("ads.load_latency", "-3.5");
  EXPECT_DOUBLE_EQ(Settings::getNumber("ads.load_latency", 1), -3.5);
}

}  // namespace

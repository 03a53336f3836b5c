/*
 * Checks how command-line text becomes settings, and what a started game process does with two of
 * them, the scene file and the content folder. A table pairs argument lines with the refusal they
 * must cause, and a second test follows one long line into the fields of the result. The last two
 * tests start a GameProcess: one needs the real content folder, so that there are build scenes for
 * a loaded file to come after, and the other expects the start to fail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/app/command_line.h"
#include "platform/app/game_process.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"

using namespace platform;

namespace {

// Splits at whitespace and knows nothing of quotes, so an argument containing a space cannot be
// written in these tests. An empty line gives an empty list, and no program name is put in front.
std::vector<std::string> split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(CommandLine, ValuesTheGameCanUseAreTakenAndTheRestRefused) {
  struct Case {
    const char* args;
    const char* refusal;  // empty: accepted
  };
  // Limits are tried from both sides: 2147483647 is the largest 32-bit int and one more is
  // refused, as is one more than 18446744073709551615, the largest 64-bit unsigned value. A value
  // has to be a number to its last character, so 480junk fails, and nan, inf and 1e999, which is
  // too big for a double, are refused where seconds are wanted. Options that clash are tried in
  // both orders where the order might matter, as with --scene and --scene-file.
  const Case cases[] = {
      {"--scene 2", ""},
      {"--scene 0", ""},
      {"--scene 2147483647", ""},
      {"--scene 2147483648", "--scene needs a build index (a whole number from 0), not '2147483648'"},
      {"--scene 1e10", "not '1e10'"},
      {"--scene nan", "not 'nan'"},
      {"--scene 2.7", "not '2.7'"},
      {"--scene -1", "not '-1'"},
      {"--scene +2", "not '+2'"},
      {"--scene", "--scene needs a value"},
      {"--seed 18446744073709551615", ""},
      {"--seed 18446744073709551616", "--seed needs a whole number from 0 to 18446744073709551615, not '18446744073709551616'"},
      {"--seed 1.5", "not '1.5'"},
      {"--seed nan", "not 'nan'"},
      {"--seed -3", "not '-3'"},
      {"--screen 1920x1080@480", ""},
      {"--screen 2400x1080@409.5", ""},
      {"--screen 99999999999x1080@480", "--screen needs WxH@DPI such as 1920x1080@480"},
      {"--screen 16385x1080@480", "not '16385x1080@480'"},
      {"--screen 1920x0@480", "not '1920x0@480'"},
      {"--screen 1920x1080@nan", "not '1920x1080@nan'"},
      {"--screen 1920x1080@inf", "not '1920x1080@inf'"},
      {"--screen 1920x1080@0", "not '1920x1080@0'"},
      {"--screen 1920x1080@480junk", "not '1920x1080@480junk'"},
      {"--screen 1920x1080", "not '1920x1080'"},
      {"--screen -1920x1080@480", "not '-1920x1080@480'"},
      {"--now 2026-12-22T10:00:00Z", ""},
      {"--now 2026-02-30T10:00:00Z", "--now: '2026-02-30T10:00:00Z': 2026-02-30 is not a date"},
      {"--now 2026-12-22T10:00:00+99:99", "--now: '2026-12-22T10:00:00+99:99': +99:99 is not a zone offset"},
      {"--now 9999-12-31T23:59:59Z", "--now: '9999-12-31T23:59:59Z' is outside what the wall clock holds"},
      {"--now 0001-01-01T00:00:00Z", "is outside what the wall clock holds"},
      {"--now tomorrow", "is not an ISO-8601 moment"},
      {"--quit-after 2.5", ""},
      {"--quit-after nan", "--quit-after needs a number of seconds from 0, not 'nan'"},
      {"--quit-after -1", "not '-1'"},
      {"--quit-after 1e999", "not '1e999'"},
      {"--screenshot-at 3 /tmp/x.png", ""},
      {"--screenshot-at inf /tmp/x.png", "--screenshot-at needs a number of seconds from 0, not 'inf'"},
      {"--screenshot-at 3", "--screenshot-at needs a value"},
      {"--scene-file content/scenes/city.yaml", ""},
      {"--scene-file", "--scene-file needs a value"},
      {"--scene 2 --scene-file city.yaml", "--scene-file and --scene both say where to start; give one"},
      {"--scene-file city.yaml --scene 0", "give one"},
      {"--script a.scenario --scene-file city.yaml", "--scene-file does not go with --script"},
      {"--window", ""},
      {"--script a.scenario --window", ""},
      {"--script a.scenario --window --script-speed 1", ""},
      {"--script a.scenario --window --script-speed 0.25", ""},
      {"--script a.scenario --window --script-speed -1", "--script-speed needs a number from 0 (as fast as frames draw) to 1000, not '-1'"},
      {"--script a.scenario --window --script-speed nan", "not 'nan'"},
      {"--script a.scenario --window --script-speed 1001", "not '1001'"},
      {"--script a.scenario --script-speed 1", "--script-speed paces a script run in a window"},
      {"--window --script-speed 1", "it goes with --script FILE --window"},
      {"--window --headless", "--window and --headless ask for opposite runs; give one"},
      {"--script a.scenario --window --fullscreen", "--fullscreen does not go with --script"},
      {"--script a.scenario --window --screenshot-at 1 x.png", "--screenshot-at does not go with --script"},
      {"--script a.scenario --window --quit-after 3", "--quit-after does not go with --script"},
      {"--window --autoplay win --chapter 0 --level 2 --autoplay-via keys", ""},
      {"--window --autoplay win --chapter 4 --level 2 --autoplay-via touch", ""},
      {"--window --autoplay lose --chapter 1 --level 1 --autoplay-via pad", ""},
      {"--window --autoplay win --chapter 0 --level 2 --autoplay-via joystick", "--autoplay-via needs keys, touch or pad, not 'joystick'"},
      {"--headless --autoplay win --chapter 0 --level 2 --autoplay-via keys", "it goes with --autoplay and --window"},
      {"--window --autoplay-via touch", "it goes with --autoplay and --window"},
      {"--fast", "unknown option '--fast'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // Stays empty when parsing succeeds. Only UsageError is caught, so an exception of another
    // type fails the test instead of passing for a refusal.
    std::string refusal;
    try {
      parseCommandLine(split(c.args), {});
    } catch (const UsageError& e) {
      refusal = e.what();
    }
    // Accepted lines need their own branch: searching for an empty string succeeds in any text, so
    // find() alone would let every refusal through. For the rest a part of the message is enough,
    // which is why many rows give only its end.
    if (*c.refusal == 0) EXPECT_EQ(refusal, "");
    else EXPECT_NE(refusal.find(c.refusal), std::string::npos) << "refusal: '" << refusal << "'";
  }
}

TEST(CommandLine, OptionsLandWhereTheGameReadsThem) {
  ProcessOptions defaults;
  // The two folders are set to recognisable values that no option below touches, to show that
  // parsing starts from the defaults it is handed.
  defaults.dataDir = "/home/officer/.local/share/precinct";
  defaults.contentDir = "/opt/precinct/content";
  // There is no --window on this line. Beside --script and --window the table above has
  // --fullscreen, --quit-after and --screenshot-at refused, so adding it here would end in a
  // UsageError.
  CommandLine c = parseCommandLine(
      split("--script a.scenario --seed 42 --scene 3 --screen 2400x1080@409.5 --now 2026-12-22T12:00:00+02:00 "
            "--settings s.yaml --quit-after 7 --screenshot-at 3 shot.png --fullscreen --touch"),
      defaults);
  EXPECT_EQ(c.action, CommandLine::Action::Run);
  EXPECT_TRUE(c.headless) << "a script runs headless";
  EXPECT_EQ(c.script, "a.scenario");
  EXPECT_EQ(c.process.seed, 42u);
  EXPECT_EQ(c.scene, 3);
  EXPECT_EQ(c.process.screen.width, 2400);
  EXPECT_EQ(c.process.screen.height, 1080);
  EXPECT_FLOAT_EQ(c.process.screen.dpi, 409.5f);
  EXPECT_TRUE(c.screenGiven);
  // Has to be an ASSERT, since the next check dereferences the optional. Noon at +02:00 is 10:00
  // in UTC, so the offset must have been subtracted and not dropped.
  ASSERT_TRUE(c.now);
  EXPECT_EQ(WallClock::formatUtc(*c.now), "2026-12-22T10:00:00Z");
  EXPECT_EQ(c.process.settingsFile, "s.yaml");
  EXPECT_EQ(c.process.dataDir, defaults.dataDir) << "defaults stay where no option moves them";
  EXPECT_EQ(c.process.contentDir, defaults.contentDir);
  EXPECT_DOUBLE_EQ(c.quitAfter, 7);
  EXPECT_DOUBLE_EQ(c.screenshotAt, 3);
  EXPECT_EQ(c.screenshotFile, "shot.png");
  EXPECT_TRUE(c.fullscreen);
  EXPECT_TRUE(c.touch);
}

TEST(CommandLine, ASceneFileStartsTheGameAfterTheBuildsScenes) {
  log::setEcho(false);
  // The capture has to exist before the loads below, whose messages are looked up in it.
  log::Capture logs;
  namespace fs = std::filesystem;
  fs::path dir = fs::path(testing::TempDir()) / "command-line-scene-file";
  fs::create_directories(dir);
  {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(dir / "street.yaml") << "objects:\n- name: Lamp\n";
  }
  CommandLine c = parseCommandLine(split("--scene-file " + (dir / "street.yaml").string()), {});
  EXPECT_EQ(c.sceneFile, (dir / "street.yaml").string());
  ProcessOptions o;
  o.contentDir = PRECINCT_CONTENT_DIR;
  // Points the process's data at the test's own temporary folder instead of a player's.
  o.dataDir = (dir / "data").string();
  GameProcess p(o);
  p.start();
  // Counted after start() and before the load. Indices run from 0, so the count is also the index
  // that the next scene added will get: with scenes 0 to n - 1 in the build, the street becomes n.
  int shipped = SceneManager::sceneCountInBuildSettings();
  ASSERT_TRUE(loadSceneFileImmediately(c.sceneFile));
  EXPECT_EQ(SceneManager::activeSceneName(), "street");
  EXPECT_EQ(SceneManager::activeSceneIndex(), shipped) << "the file joins after the build's scenes";
  EXPECT_EQ(SceneManager::buildIndexOf("main_menu"), 1) << "the shipped scenes keep their indices";
  EXPECT_NE(GameObject::find("Lamp"), nullptr);
  // A file already in the build loads under its own index, however it is written; a missing
  // one is named and nothing changes.
  ASSERT_TRUE(loadSceneFileImmediately((dir / "." / "street.yaml").string()));
  // The extra "." spells the same path differently. If paths were compared as plain text, the file
  // would be added again and get the index shipped + 1.
  EXPECT_EQ(SceneManager::activeSceneIndex(), shipped);
  EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), shipped + 1);
  EXPECT_FALSE(loadSceneFileImmediately((dir / "nowhere.yaml").string()));
  EXPECT_TRUE(logs.contains("the scene file " + (dir / "nowhere.yaml").string() + " is missing"));
  // A folder does exist, so it gets a message of its own and not the one for a missing file.
  EXPECT_FALSE(loadSceneFileImmediately(dir.string()));
  EXPECT_TRUE(logs.contains("is not a file"));
  // After two refused loads the street is still the active scene: a failed load must not unload
  // what is running.
  EXPECT_EQ(SceneManager::activeSceneName(), "street");
  p.stop();
}

TEST(CommandLine, AMissingContentFolderIsNamedAtStart) {
  log::setEcho(false);
  ProcessOptions o;
  o.contentDir = "/nonexistent/precinct-content";
  o.dataDir = testing::TempDir() + "/command-line-data";
  // Constructing the process with a bad folder is expected to work; the error belongs to start(),
  // which is why only that call is inside the try block.
  GameProcess p(o);
  try {
    p.start();
    ADD_FAILURE() << "started without content";
  } catch (const std::runtime_error& e) {
    // The whole message is compared here, unlike in the table, so any rewording has to be made in
    // both places.
    EXPECT_STREQ(e.what(), "the content folder /nonexistent/precinct-content is missing");
  }
  // A start that threw must not leave the process marked as running.
  EXPECT_FALSE(p.running());
}

}  // namespace

/*
 * Plays short scenario scripts against a game process started on the fixture content, then checks
 * the exit code and the text written to stderr. Code 0 means the checks held, 1 that an
 * expectation failed, game code the script reached threw, or the window closed, and 2 that the
 * script itself is wrong. Scripts reach the behaviour defined here by its described names, as in
 * :Counter.frames or :Counter.Open. Each run builds a new game process and replaces the captured
 * text, but the data directory stays the same between runs. Tests with a window hand the runner a
 * presenter, which then has to play the frames itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/app/app.h"
#include "platform/app/game_process.h"
#include "platform/app/scenario_runner.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/module.h"

using namespace platform;

namespace {

// Counts frames and loads its `next` scene when told to: enough to drive every runner command.
struct Counter : Behaviour {
  int frames = 0;
  // The fixture scene supplies the real value: after Open in scene 0 the scripts expect scene 1.
  int next = -1;
  bool failEachFrame = false;
  std::vector<int> prices;
  // Left empty on the menu's counter, so that a script can read through a null reference and get a
  // failed check, not a script error.
  Ref<GameObject> dialog;
  void update() override {
    // Counted before the throw, so a frame that fails still shows up in the count.
    ++frames;
    if (failEachFrame) throw std::runtime_error("a frame's own failure");
  }
  void Open() { SceneManager::loadScene(next); }
  void OpenIndex(int index) { SceneManager::loadScene(index); }
  void Add(int n) { frames += n; }
  void Say(std::string text) { log::info(text); }
  void Boom() { throw std::runtime_error("the handler broke"); }
  static void describe(Describe<Counter>& d) {
    // Scripts find fields and methods by these strings, so renaming one here breaks the script
    // texts below as well as the scene files that set it.
    d.field("frames", &Counter::frames)
        .field("next", &Counter::next)
        .field("failEachFrame", &Counter::failEachFrame)
        .field("prices", &Counter::prices)
        .field("dialog", &Counter::dialog)
        .method("Open", &Counter::Open)
        .method("OpenIndex", &Counter::OpenIndex)
        .method("Add", &Counter::Add)
        .method("Say", &Counter::Say)
        .method("Boom", &Counter::Boom);
  }
};

class Runner : public ::testing::Test {
 protected:
  // Runs once, before the first game process starts, since the fixture scenes and the scripts name
  // these types and commands.
  static void SetUpTestSuite() {
    log::setEcho(false);
    registerType<Counter>();
    registerType<Transform>("Transform");
    input::registerModule();  // with the interface: click, tap, pointer, hold, axis, key
    scenario::registerCoreCommands();
  }
  // Scripts here set the wall clock, so the system clock is put back after each test, passed or
  // failed.
  void TearDown() override { WallClock::useSystemClock(); }
  ProcessOptions options() const {
    ProcessOptions o;
    o.contentDir = std::string(PRECINCT_TEST_FIXTURES) + "/content";
    // A fixed path, not one per run: what one run leaves there the next one finds, unless its
    // script says fresh.
    o.dataDir = testing::TempDir() + "/runner-data";
    return o;
  }
  // Gives the exit code and leaves the stderr text in err, overwriting that of the run before. The
  // runner refers to the process, so it is declared after it and destroyed first. A null presenter
  // means a run without a window.
  int run(const std::string& script, scenario::Presenter* presenter = nullptr) {
    GameProcess p(options());
    p.start();
    scenario::Runner r(p);
    r.setPresenter(presenter);
    // Capturing begins after start(), so err holds what the script's run wrote and not the output
    // of starting up. GoogleTest allows one stderr capture at a time, so run() must not be called
    // while another is open.
    testing::internal::CaptureStderr();
    int rc = r.runText(script, "test.scenario");
    err = testing::internal::GetCapturedStderr();
    return rc;
  }
  struct Case {
    const char* script;
    int code;
    const char* says;
  };
  void check(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.script);
      EXPECT_EQ(run(c.script), c.code) << err;
      // An empty text is found at position 0 of any string, so a row with "" checks the exit code
      // alone.
      EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
  }
  std::string err;
};

TEST_F(Runner, ExitCodesForPassingFailingAndBrokenScripts) {
  check({
      {"boot 0\nrun 10 frames\nexpect :Counter.frames == 10\nexpect scene.index == 0\n", 0, ""},
      {"boot 0\nexpect :Counter.prices[1] == 500\nexpect 1000 - :Counter.prices[2] == -200\n", 0, ""},
      {"boot 0\nexpect \"@dialog.active\" == false\nexpect @menu.activeInHierarchy\nexpect :Counter.enabled == true\n", 0, ""},
      {"boot 0\ncall :Counter.Open\nrun 1 frames\nexpect scene.index == 1\nexpect scene.name == \"shop\"\n", 0, ""},
      {"boot 0\ncall :Counter.Add 5\nexpect :Counter.frames >= 5\n", 0, ""},
      {"boot 0\nexpect :Counter.frames == 3\n", 1, "test.scenario:2: FAILED: expect :Counter.frames == 3\n  expected == 3, found 0"},
      {"boot 0\nuntil :Counter.frames > 100 within 1s\n", 1, "still not true after 1s"},
      {"boot 0\nfly away\n", 2, "test.scenario:2: script error: fly away\n  unknown command 'fly'"},
      {"boot 0\nexpect :Counter.nope == 1\n", 2, "Counter has no field 'nope'"},
      {"boot 0\nexpect :NoSuchType.x == 1\n", 2, "unknown component type 'NoSuchType'"},
      {"boot 1e10\nexpect true\n", 2, "boot takes a build index"},
      {"boot 2.7\nexpect true\n", 2, "boot takes a build index"},
      {"boot 2\nexpect true\n", 2, "scene 2 could not load"},
  });
}

// A script that checks nothing passes whatever the game does.
TEST_F(Runner, AScriptWithoutExpectationsIsAScriptError) {
  // An until line counts as a check just as expect does, so the last two rows pass. The first
  // message has no line number after the script's name, because the fault lies in the script as a
  // whole.
  check({
      {"boot 0\nrun 1 frames\n", 2, "test.scenario: script error: no expect or until line; the script checks nothing"},
      {"# nothing but a comment\n", 2, "the script checks nothing"},
      {"boot 0\nrun 1 frames\nexpect scene.index == 0\n", 0, ""},
      {"boot 0\nuntil scene.index == 0 within 1s\n", 0, ""},
  });
}

TEST_F(Runner, DurationsAreFiniteAndWithinADay) {
  // A script second is 60 frames: 0.5s gives 30, 250ms gives 15, and a bare 0.5 is read as
  // seconds. The frame limit is the same day counted in frames, 24 * 3600 * 60 = 5184000, so
  // 5184001 is refused. 1e308s is a finite number and fails for its length, whereas infs, nans and
  // 0x10s, whose number parts strtod would accept, fail as not being durations at all.
  check({
      {"boot 0\nrun 0.5s\nexpect :Counter.frames == 30\n", 0, ""},
      {"boot 0\nrun 250ms\nexpect :Counter.frames == 15\n", 0, ""},
      {"boot 0\nrun 0.5\nrun 0 frames\nexpect :Counter.frames == 30\n", 0, ""},
      {"boot 0\nuntil :Counter.frames >= 3 within 100ms\n", 0, ""},
      {"boot 0\nrun 1e308s\nexpect true\n", 2, "'1e308s' is longer than a script step may be"},
      {"boot 0\nrun 25h\nexpect true\n", 2, "longer than a script step may be"},
      {"boot 0\nrun infs\nexpect true\n", 2, "expected a duration like 2.5s, found 'infs'"},
      {"boot 0\nrun nans\nexpect true\n", 2, "expected a duration like 2.5s, found 'nans'"},
      {"boot 0\nrun -1s\nexpect true\n", 2, "expected a duration"},
      {"boot 0\nrun 0x10s\nexpect true\n", 2, "expected a duration"},
      {"boot 0\nrun 1e20 frames\nexpect true\n", 2, "run N frames needs a whole number of frames from 0 to 5184000"},
      {"boot 0\nrun 2.5 frames\nexpect true\n", 2, "whole number of frames"},
      {"boot 0\nrun 5184001 frames\nexpect true\n", 2, "whole number of frames"},
      {"boot 0\nuntil scene.index == 0 within 1e308s\n", 2, "longer than a script step may be"},
      {"boot 0\nuntil scene.index == 0 within nans\n", 2, "expected a duration"},
      {"boot 0\nuntil scene.index == 0 within\n", 2, "until EXPR within 10s"},
      {"boot 0\nhold Fire infs\nexpect true\n", 2, "expected a duration"},
      {"boot 0\nhold Fire 1e308s\nexpect true\n", 2, "longer than a script step may be"},
  });
}

// The README's rule: a path that names nothing is a script error, however it is reached.
TEST_F(Runner, APathToAMissingObjectIsAScriptError) {
  // The code tells the two kinds of failure apart. An until whose path never resolves ends with 2
  // when its time is up; one whose object appears but whose condition stays false ends with 1. The
  // /Shop rows need that waiting, since the path belongs to the scene that Open has just asked
  // for.
  check({
      {"boot 0\nexpect \"@nope.active\" == true\n", 2, "no object with id @nope in the loaded scenes"},
      {"boot 0\nexpect \"/No/Such.active\" == true\n", 2, "no object at /No/Such in the loaded scenes"},
      {"boot 0\nexpect :Counter#1.frames == 0\n", 2, "no live Counter #1"},
      {"boot 0\nexpect \"/Menu:Button.interactable\" == true\n", 2, "/Menu has no Button"},
      {"boot 0\nclick /No/Such\nexpect true\n", 2, "no object at /No/Such"},
      {"boot 0\ndump @nope\nexpect true\n", 2, "no object with id @nope"},
      {"boot 0\nuntil \"@nope.active\" within 0.1s\n", 2, "after 0.1s still no object with id @nope"},
      // until waits for an object to appear, and what it finds then is checked as usual.
      {"boot 0\ncall :Counter.Open\nuntil \"/Shop:Counter.frames\" >= 2 within 0.5s\n", 0, ""},
      {"boot 0\ncall :Counter.Open\nuntil \"/Shop:Counter.frames\" > 100 within 0.2s\n", 1, "still not true after 0.2s"},
      // A reference the game left empty is the game's state, not a bad path.
      {"boot 0\nexpect \"@menu:Counter.dialog.active\" == true\n", 1, "is null (a missing or destroyed reference)"},
  });
}

TEST_F(Runner, AnExceptionInAHandlerAScriptReachesFailsTheScript) {
  // An exception fails the script when it comes from the handler that the command called, whether
  // reached by path or by a tap at a point on the screen. The last row has two broken clicks and
  // reports :2:, so the script stops at the first.
  check({
      {"boot 0\ncall :Counter.Boom\nexpect true\n", 1, "call :Counter.Boom: the game code it reached threw: call on /Menu (Counter): the handler broke"},
      {"boot 3\nclick /Canvas/Broken\nexpect true\n", 1, "click /Canvas/Broken: the game code it reached threw: onClick Boom on /Canvas/Broken (Button): the handler broke"},
      {"boot 3\ntap 300 300\nexpect true\n", 1, "tap 300 300: the game code it reached threw"},
      // The panel's counter fails every frame; a tap's frame is the game's own business.
      {"boot 3\ntap 1000 900\nrun 2 frames\nexpect true\n", 0, ""},
      {"boot 3\nclick /Canvas/Broken\nclick /Canvas/Broken\nexpect true\n", 1, "test.scenario:2: FAILED"},
  });
}

TEST_F(Runner, ControlNamesNoOneKnowsAreScriptErrors) {
  // The first row uses the proper names and passes, which shows that the rows after it fail for
  // the misspelling and not for the command.
  check({
      {"boot 0\nhold Fire 0.1s\naxis Horizontal 1\nkey escape\nrun 1 frames\nexpect true\n", 0, ""},
      {"boot 0\nhold Fier 0.1s\nexpect true\n", 2, "hold: no binding, on-screen control or game code knows the button 'Fier'"},
      {"boot 0\naxis Horizontol 1\nexpect true\n", 2, "knows the axis 'Horizontol'"},
      {"boot 0\nkey escpae\nexpect true\n", 2, "knows the key 'escpae'"},
  });
}

TEST_F(Runner, TheWallClockIsSetAndAdvancedWithinTheYearsItHolds) {
  // The long row in steps: 10:00 on the 22nd plus 30h is 16:00 on the 23rd; 2d, 90m and 30s more
  // make 17:30:30 on the 25th; one played second makes it :31, so frames move a clock that was
  // set. An offset is converted to UTC, 12:00+02:00 being 10:00Z. Both ends of the range are
  // accepted and one second before the start is not. 300000d is some 821 years, well past the end.
  check({
      {"wallclock set 2026-12-22T10:00:00Z\nexpect wallclock.now == \"2026-12-22T10:00:00Z\"\n"
       "wallclock advance 30h\nexpect wallclock.now == \"2026-12-23T16:00:00Z\"\n"
       "wallclock advance 2d\nwallclock advance 90m\nwallclock advance 30s\n"
       "expect wallclock.now == \"2026-12-25T17:30:30Z\"\n"
       "boot 0\nrun 1s\nexpect wallclock.now == \"2026-12-25T17:30:31Z\"\n"
       "wallclock set 2026-12-22T12:00:00+02:00\nexpect wallclock.now == \"2026-12-22T10:00:00Z\"\n",
       0, ""},
      {"wallclock set 2261-12-31T23:59:59Z\nexpect wallclock.now == \"2261-12-31T23:59:59Z\"\n", 0, ""},
      {"wallclock set 1970-01-01T00:00:00Z\nexpect wallclock.now == \"1970-01-01T00:00:00Z\"\n", 0, ""},
      {"wallclock set 1969-12-31T23:59:59Z\nexpect true\n", 2, "outside what the wall clock holds (1970-01-01T00:00:00Z to 2261-12-31T23:59:59Z)"},
      {"wallclock set 0001-01-01T00:00:00Z\nexpect true\n", 2, "outside what the wall clock holds"},
      {"wallclock set 9999-12-31T23:59:59Z\nexpect true\n", 2, "outside what the wall clock holds"},
      {"wallclock set tomorrow\nexpect true\n", 2, "wallclock set tomorrow: 'tomorrow' is not an ISO-8601 moment"},
      {"wallclock set 2026-12-22T10:00:00Z\nwallclock advance 1e30h\nexpect true\n", 2,
       "wallclock advance 1e30h: "},
      {"wallclock set 2026-12-22T10:00:00Z\nwallclock advance 300000d\nexpect true\n", 2, "outside what the wall clock holds"},
      {"wallclock advance nanh\nexpect true\n", 2, "expected a duration like 30h or 2d, found 'nanh'"},
      {"wallclock advance infd\nexpect true\n", 2, "expected a duration"},
      {"wallclock advance -5h\nexpect true\n", 2, "expected a duration"},
      {"wallclock advance 5y\nexpect true\n", 2, "expected a duration"},
      {"wallclock set 2026-12-22T10:00:00Z\nwallclock advance 1e30h\n", 2, ""},
  });
}

TEST_F(Runner, SceneNotInTheBuildIsRecordedAndTheRouteAsserted) {
  // The request is kept apart from the scene that is running: requested becomes 2 while index and
  // name stay with the menu, and the log says why once.
  EXPECT_EQ(run("boot 0\nexpect scene.requested == 0\n"
                "call /Menu:Counter.OpenIndex 2\n"  // "gameplay" has no file
                "run 1 frames\n"
                "expect scene.requested == 2\nexpect scene.index == 0\nexpect scene.name == \"menu\"\n"
                "expect log.count \"Scene 'gameplay' (build index 2) is not in the build yet\" == 1\n"),
            0)
      << err;
  // The same route with the scene index asserted gives 1 and not 2: a scene that the game failed
  // to reach is a failed check, while boot 2 is a script error.
  EXPECT_EQ(run("boot 0\ncall /Menu:Counter.OpenIndex 2\nrun 1 frames\nexpect scene.index == 2\n"), 1);
  EXPECT_NE(err.find("expected == 2, found 0"), std::string::npos) << err;
}

TEST_F(Runner, LogCountCountsTheLinesOfThisScriptThatItNames) {
  // The count is taken at the moment of the expect, so "hello" gives 2 and then 3 after another
  // Say. It includes lines logged before the expect that names the text.
  const char* script =
      "boot 0\ncall :Counter.Say \"hello there\"\ncall :Counter.Say \"hello again\"\n"
      "expect log.count \"hello\" == 2\ncall :Counter.Say hello\nexpect log.count \"hello\" == 3\n"
      "expect log.count \"again\" == 1\nexpect log.count \"never said\" == 0\n";
  EXPECT_EQ(run(script), 0) << err;
  EXPECT_EQ(run(script), 0) << "each script counts its own lines: " << err;

  GameProcess p(options());
  // This runner has played no script, so no text has been named to it and asking for a count
  // throws.
  p.start();
  scenario::Runner r(p);
  EXPECT_THROW(r.logLineCount("hello"), scenario::ScriptError) << "only the texts a script names are counted";
}

TEST_F(Runner, AScriptThatCannotBeReadIsAScriptError) {
  GameProcess p(options());
  p.start();
  scenario::Runner r(p);
  std::string dir = testing::TempDir() + "/runner-scripts";
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // runner opens it.
  std::ofstream(dir + "/good.scenario") << "boot 0\nexpect scene.index == 0\n";
  struct Case {
    std::string file;
    int code;
    const char* says;
  } cases[] = {
      {dir + "/good.scenario", 0, ""},
      {dir, 2, "cannot open the script: it is a directory"},
      {dir + "/missing.scenario", 2, "cannot open the script: no such file"},
      {"/proc/self/mem", 2, "cannot read the script"},  // opens, and every read fails, even for root
  };
  // One runner takes the files in turn, so a file that fails to open must not spoil the next. The
  // capture is done here because runFile is called directly, without the fixture's run().
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.runFile(c.file), c.code);
    std::string e = testing::internal::GetCapturedStderr();
    EXPECT_NE(e.find(c.says), std::string::npos) << e;
  }
}

TEST_F(Runner, RestartKeepsTheDataDirectoryAndFreshEmptiesIt) {
  // Must stay the same path as dataDir in options(), or the marker would land where no script
  // looks.
  std::string data = testing::TempDir() + "/runner-data";
  EXPECT_EQ(run("fresh\nboot 0\nrestart\nboot 1\nexpect scene.index == 1\n"), 0) << err;
  std::ofstream(data + "/marker") << "x";
  // The expect on app.quit is there because a script without a check would end with 2.
  EXPECT_EQ(run("restart\nexpect app.quit == false\n"), 0) << err;
  EXPECT_TRUE(std::filesystem::exists(data + "/marker"));
  EXPECT_EQ(run("fresh\nexpect app.quit == false\n"), 0) << err;
  EXPECT_FALSE(std::filesystem::exists(data + "/marker"));
}

// A window stand-in: counts the frames it is given, records the pictures asked of it, and
// closes after `closeAfter` frames.
struct FakeWindow final : scenario::Presenter {
  int frames = 0;
  // The frame count starts at 0 and never equals -1, so by default the window stays open.
  int closeAfter = -1;
  std::vector<std::string> shots;
  void frame(double realDelta) override {
    // Tested before counting and playing: with closeAfter at 12, twelve frames are played and the
    // thirteenth call throws.
    if (frames == closeAfter) throw scenario::Interrupted("the window was closed");
    ++frames;
    // With a presenter set, the game advances through this call; without it Counter.frames would
    // stand still.
    Engine::current().frame(realDelta);
  }
  // Keeps the name and writes nothing, so the tests see which path was asked for without needing a
  // picture.
  void screenshot(const std::string& file) override { shots.push_back(file); }
};

TEST_F(Runner, ScreenshotsNeedAWindowAndWriteOnlyAPngFile) {
  namespace fs = std::filesystem;
  EXPECT_EQ(run("boot 0\nrun 1 frames\nscreenshot shot.png\nexpect true\n"), 2);
  EXPECT_NE(err.find("test.scenario:3: script error: screenshot shot.png\n  screenshot needs a window"), std::string::npos) << err;

  fs::path dir = fs::path(testing::TempDir()) / "runner-shots";
  // The temporary folder can outlive a test run, and a leftover link.png would make create_symlink
  // throw.
  fs::remove_all(dir);
  fs::create_directories(dir / "folder.png");
  // The link's target is never created, so a check that followed the link would find nothing there
  // and let the name through.
  fs::create_symlink(dir / "elsewhere.png", dir / "link.png");
  std::string d = dir.string();
  struct Case {
    std::string line;
    std::string says;  // empty: taken
  };
  // The ending is matched in either case, so b.PNG is taken, but a bare .png has no name before
  // the ending and is refused.
  const Case cases[] = {
      {"screenshot " + d + "/a.png", ""},
      {"screenshot \"" + d + "/b.PNG\"", ""},
      {"screenshot " + d + "/notes.txt", "ends in .png"},
      {"screenshot " + d + "/.png", "ends in .png"},
      {"screenshot " + d + "/folder.png", "exists and is not a plain file"},
      {"screenshot " + d + "/link.png", "(a symbolic link)"},
      {"screenshot " + d + "/missing/a.png", "the folder " + d + "/missing does not exist"},
      {"screenshot", "screenshot FILE.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new window for each row, so shots starts empty and its size speaks for that row alone.
    FakeWindow window;
    int rc = run("boot 0\n" + c.line + "\nexpect true\n", &window);
    if (c.says.empty()) {
      EXPECT_EQ(rc, 0) << err;
      ASSERT_EQ(window.shots.size(), 1u);
    } else {
      EXPECT_EQ(rc, 2);
      EXPECT_NE(err.find(std::string("test.scenario:2: script error: ") + c.line + "\n"), std::string::npos) << err;
      EXPECT_NE(err.find(c.says), std::string::npos) << err;
      // A refused name must be stopped before the window is asked for a picture.
      EXPECT_TRUE(window.shots.empty());
    }
  }
  EXPECT_FALSE(fs::exists(dir / "missing")) << "a screenshot makes no folders";

  // A relative name is the current folder's.
  FakeWindow window;
  auto cwd = fs::current_path();
  // The current folder belongs to the whole process, so it is put back right after the run, before
  // any check can fail.
  fs::current_path(dir);
  int rc = run("boot 0\nscreenshot here.png\nexpect true\n", &window);
  fs::current_path(cwd);
  EXPECT_EQ(rc, 0) << err;
  // The window is given the full path, not the relative name in the script.
  EXPECT_EQ(window.shots, std::vector<std::string>{(dir / "here.png").string()});
}

// Every frame a script plays goes through the window, `until` and `tap` included; closing the
// window stops the run with exit 1 and says where.
TEST_F(Runner, AWindowedRunPlaysEveryFrameThroughTheWindowUntilItCloses) {
  FakeWindow window;
  EXPECT_EQ(run("boot 0\nrun 10 frames\nuntil :Counter.frames >= 15 within 1s\ntap 5 5\nexpect :Counter.frames == 16\n", &window), 0) << err;
  // Ten frames from run, five more until the count reaches 15, and one for the tap.
  EXPECT_EQ(window.frames, 16);
  FakeWindow closing;
  closing.closeAfter = 12;
  EXPECT_EQ(run("boot 0\nrun 10 frames\nrun 10 frames\nexpect true\n", &closing), 1);
  EXPECT_NE(err.find("test.scenario:3: stopped: run 10 frames\n  the window was closed; the lines from here on did not run"), std::string::npos) << err;
}

}  // namespace

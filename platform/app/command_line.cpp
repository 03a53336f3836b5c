/*
 * Turns the program's arguments into a CommandLine, or throws a UsageError whose message says what
 * was expected. Reading goes in two stages: a loop takes the options in order and checks values on
 * their own, then a block of rules refuses combinations that contradict each other. The number
 * helpers return an empty optional on bad text, so the caller can word the error for its own
 * option. The start scene's index is checked separately against the build list, which parsing does
 * not have.
 */
#include "platform/app/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace platform {

// A raw string, so its line breaks and indentation are printed as they stand here. The parser does
// not read it: an option added or changed below has to be changed here by hand as well.
const char* const kUsage = R"(usage: precinct [options]
  --headless             run without a window or audio device, on a simulated clock
  --script FILE          run a scenario script headless; exit 0 passed, 1 failed, 2 script error
  --window               open a window or fail (exit 2); with --script the script runs in it, drawn
  --script-speed X       with --script --window: at most X times real time (1 = 60 frames a second;
                         default 0, as fast as frames draw); the run is the same at any speed
  --data-dir DIR         progress and log location (default ~/.local/share/precinct)
  --settings FILE        settings file (default ~/.config/precinct/settings.yaml)
  --content DIR          game content (default: the content folder beside the program or its source)
  --seed N               seed of the game's random numbers, a whole number from 0 (default 0)
  --scene N              build index to start in, a whole number from 0 (default 0)
  --scene-file FILE      start in this scene file instead (a developer's look at a scene)
  --now ISO-8601         set the wall clock, e.g. 2026-12-22T10:00:00Z (1970 to 2261)
  --screen WxH@DPI       screen size and density, e.g. 1920x1080@480 (headless default)
  --quit-after SECONDS   end the run after this many real seconds
  --fullscreen           start fullscreen (windowed)
  --touch                phone mode (windowed): the mouse is a finger, a held F key a second one,
                         and the window takes the --screen shape
  --screenshot-at SECONDS FILE   write a PNG of the window (windowed)
  --record FILE          write the run down as a replay as it goes (not with --script)
  --replay FILE          play a recorded run back headless on a scratch data directory and check
                         that it ends as recorded; exit 0 it did, 1 it parted, 2 a bad file;
                         with --window it is drawn at its recorded pace (closing the window: exit 1)
  --autoplay win|lose    the autoplay player plays a level from the boot, through the controls;
  --chapter C --level L  which level (chapter index from 0, level from 1); exit 0 when the level
                         ended as asked, 1 otherwise; --quit-after limits its simulated seconds
  --autoplay-via keys|touch|pad  (with --autoplay --window) the bot's sticks and buttons go out as
                         that device's events (keys and mouse, fingers on the on-screen controls,
                         a virtual gamepad) and reach the game through the devices' input path
  --help, --version
)";

namespace {

// A whole number written as digits only, up to `max`.
template <class Int>
std::optional<Int> wholeNumber(std::string_view text, Int max) {
  // The digits test comes first because from_chars would accept a minus sign for a signed type.
  // Leading zeros pass, so "007" gives 7, while "-1", "+1" and " 1" are refused.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  Int v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // A number too large for the type comes back as an error code rather than wrapping: 99999999999
  // read as a 32-bit int ends here.
  if (ec != std::errc() || end != text.data() + text.size() || v > max) return std::nullopt;
  return v;
}

// A finite decimal number, the whole text.
std::optional<double> finiteNumber(std::string_view text) {
  // strtod alone would also take leading spaces, "inf", "nan" and hexadecimal such as "0x10";
  // limiting the characters shuts these out and leaves forms like "1.5" and "2e3".
  if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return std::nullopt;
  // strtod needs a terminating zero, which a string_view does not promise, so it reads from a
  // copy.
  std::string s(text);
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  // "1.5e" stops before the "e" and fails the end test; "1e400" is read whole but overflows to
  // infinity and fails the second.
  if (end != s.c_str() + s.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

double seconds(const std::string& flag, const std::string& v) {
  auto d = finiteNumber(v);
  // Zero is accepted, so the -1 these fields start with can still mean that the option was not
  // given.
  if (!d || *d < 0) throw UsageError(flag + " needs a number of seconds from 0, not '" + v + "'");
  return *d;
}

Screen screen(const std::string& v) {
  // Builds the error without throwing it, so the two checks below share one message. The density
  // limit is cast to int because to_string would print a double with six decimals.
  auto bad = [&] {
    return UsageError("--screen needs WxH@DPI such as 1920x1080@480 (sides 1 to " + std::to_string(kMaxScreenSide) +
                      " pixels, density above 0 up to " + std::to_string(static_cast<int>(kMaxScreenDpi)) + "), not '" +
                      v + "'");
  };
  auto x = v.find('x'), at = v.find('@');
  // An "@" before the "x" has to be refused here, or the length `at - x - 1` below would wrap
  // around.
  if (x == std::string::npos || at == std::string::npos || at < x) throw bad();
  auto w = wholeNumber<int>(std::string_view(v).substr(0, x), kMaxScreenSide);
  // For "1920x1080@480" x is 4 and at is 9, so this takes 4 characters from index 5: "1080". A
  // missing side gives an empty piece, which wholeNumber refuses.
  auto h = wholeNumber<int>(std::string_view(v).substr(x + 1, at - x - 1), kMaxScreenSide);
  auto dpi = finiteNumber(std::string_view(v).substr(at + 1));
  if (!w || !h || *w < 1 || *h < 1 || !dpi || *dpi <= 0 || *dpi > kMaxScreenDpi) throw bad();
  return {*w, *h, static_cast<float>(*dpi)};
}

}  // namespace

// Options overwrite `defaults` as they are met, so when one is repeated the last value stands.
CommandLine parseCommandLine(const std::vector<std::string>& args, ProcessOptions defaults) {
  CommandLine c;
  c.process = std::move(defaults);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves `i` on, so the loop does not read the value as an option. `a` still refers to the
    // flag, which keeps it right in messages written after this call. The next argument is taken
    // as it is, even if it begins with dashes.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    // Help and version return at once: later arguments are not read and the combination rules are
    // skipped, but a bad option before them still throws.
    if (a == "--help" || a == "-h") {
      c.action = CommandLine::Action::Help;
      return c;
    } else if (a == "--version") {
      c.action = CommandLine::Action::Version;
      return c;
    } else if (a == "--headless") {
      c.headless = true;
    } else if (a == "--script") {
      c.script = value();
      // Set even when --window is given too, so `headless` and `window` can both be true for a
      // drawn script; the same holds for --replay.
      c.headless = true;
    } else if (a == "--window") {
      c.window = true;
    } else if (a == "--script-speed") {
      std::string v = value();
      auto d = finiteNumber(v);
      if (!d || *d < 0 || *d > CommandLine::kMaxScriptSpeed)
        throw UsageError("--script-speed needs a number from 0 (as fast as frames draw) to 1000, not '" + v + "'");
      c.scriptSpeed = *d;
    } else if (a == "--data-dir") {
      c.process.dataDir = value();
      // Lets the caller tell a directory that was asked for from the default, even if the paths
      // are equal.
      c.dataDirGiven = true;
    } else if (a == "--record") {
      c.recordFile = value();
      if (c.recordFile.empty()) throw UsageError("--record needs a file to write, not ''");
    } else if (a == "--replay") {
      c.replayFile = value();
      if (c.replayFile.empty()) throw UsageError("--replay needs a replay file, not ''");
      c.headless = true;
    } else if (a == "--autoplay") {
      c.autoplay = value();
      if (c.autoplay != "win" && c.autoplay != "lose") throw UsageError("--autoplay needs win or lose, not '" + c.autoplay + "'");
    } else if (a == "--autoplay-via") {
      c.autoplayVia = value();
      if (c.autoplayVia != "keys" && c.autoplayVia != "touch" && c.autoplayVia != "pad")
        throw UsageError("--autoplay-via needs keys, touch or pad, not '" + c.autoplayVia + "'");
    } else if (a == "--chapter" || a == "--level") {
      std::string v = value();
      // Both options share this range of 0 to 1000. Level 0 gets through here and is refused by
      // the --autoplay rule after the loop.
      auto n = wholeNumber<int>(v, 1000);
      if (!n) throw UsageError(a + " needs a whole number, not '" + v + "'");
      (a == "--chapter" ? c.autoplayChapter : c.autoplayLevel) = *n;
    } else if (a == "--settings") {
      c.process.settingsFile = value();
    } else if (a == "--content") {
      c.process.contentDir = value();
    } else if (a == "--seed") {
      std::string v = value();
      // The limit is the type's own maximum, so a larger seed is caught as an overflow inside
      // wholeNumber.
      auto seed = wholeNumber<uint64_t>(v, std::numeric_limits<uint64_t>::max());
      if (!seed) throw UsageError("--seed needs a whole number from 0 to 18446744073709551615, not '" + v + "'");
      c.process.seed = *seed;
    } else if (a == "--scene") {
      std::string v = value();
      auto scene = wholeNumber<int>(v, std::numeric_limits<int>::max());
      if (!scene) throw UsageError("--scene needs a build index (a whole number from 0), not '" + v + "'");
      c.scene = *scene;
    } else if (a == "--scene-file") {
      c.sceneFile = value();
      if (c.sceneFile.empty()) throw UsageError("--scene-file needs a scene file, not ''");
    } else if (a == "--now") {
      std::string v = value();
      try {
        c.now = WallClock::parseChecked(v);
      } catch (const std::logic_error& e) {  // not a moment, or one the clock cannot hold
        throw UsageError(std::string("--now: ") + e.what());
      }
    } else if (a == "--screen") {
      c.process.screen = screen(value());
      c.screenGiven = true;
    } else if (a == "--quit-after") {
      c.quitAfter = seconds(a, value());
    } else if (a == "--fullscreen") {
      c.fullscreen = true;
    } else if (a == "--touch") {
      c.touch = true;
    } else if (a == "--screenshot-at") {
      // Takes two arguments, the time and then the file; these two statements must stay in this
      // order.
      c.screenshotAt = seconds(a, value());
      c.screenshotFile = value();
    } else {
      throw UsageError("unknown option '" + a + "'");
    }
  }
  // Looks at the arguments themselves because a field cannot show that its default was typed:
  // "--scene 0" leaves `scene` as it was. Whole strings are compared, so "--scene-file" does not
  // count as "--scene".
  auto given = [&](std::string_view flag) { return std::find(args.begin(), args.end(), flag) != args.end(); };
  // Tests the flag rather than `c.headless`, which --script and --replay also set; testing the
  // field would refuse a script or a replay in a window.
  if (c.window && given("--headless")) throw UsageError("--window and --headless ask for opposite runs; give one");
  if (given("--script-speed") && (c.script.empty() || !c.window))
    throw UsageError("--script-speed paces a script run in a window: it goes with --script FILE --window");
  if (c.window && !c.script.empty()) {
    // A scripted run keeps its screen and plays only what the script says.
    if (c.fullscreen) throw UsageError("--fullscreen does not go with --script (a scripted run keeps its screen size)");
    // Unset times are -1, so a time of 0 counts as given here.
    if (c.screenshotAt >= 0) throw UsageError("--screenshot-at does not go with --script (the script's screenshot command takes pictures)");
    if (c.quitAfter >= 0) throw UsageError("--quit-after does not go with --script (the script says how long it runs)");
  }
  if (!c.recordFile.empty() && !c.script.empty())
    throw UsageError("--record does not go with --script (a script restarts the game as it goes; run the script again instead)");
  if (!c.replayFile.empty()) {
    // --window is left out of this list, since a replay may be drawn.
    for (const char* f : {"--script", "--record", "--scene", "--scene-file", "--seed", "--screen", "--autoplay"})
      if (given(f)) throw UsageError(std::string("--replay does not go with ") + f + " (the replay says how the run starts)");
  }
  if (!c.autoplay.empty()) {
    // Both fields start at -1, so this one test catches a missing option as well as a level of 0.
    // The lowest pair accepted is chapter 0, level 1.
    if (c.autoplayChapter < 0 || c.autoplayLevel < 1) throw UsageError("--autoplay needs --chapter C (from 0) and --level L (from 1)");
    if (!c.script.empty() || given("--scene") || given("--scene-file"))
      throw UsageError("--autoplay starts from the boot screen: it does not go with --script, --scene or --scene-file");
  } else if (given("--chapter") || given("--level")) {
    throw UsageError("--chapter and --level go with --autoplay");
  }
  if (!c.autoplayVia.empty() && (c.autoplay.empty() || !c.window))
    throw UsageError("--autoplay-via sends the bot's input as device events in a window: it goes with --autoplay and --window");
  if (!c.sceneFile.empty()) {
    if (given("--scene")) throw UsageError("--scene-file and --scene both say where to start; give one");
    if (!c.script.empty()) throw UsageError("--scene-file does not go with --script (a script boots its own scenes)");
  }
  return c;
}

void checkStartScene(int scene, const std::vector<BuildEntry>& build) {
  std::string flag = "--scene " + std::to_string(scene);
  // The negative test has to come before the cast, which would turn -1 into a huge index. With 3
  // entries, 0 to 2 pass and 3 is refused. An empty list gets its own wording, because `size() -
  // 1` would wrap there.
  if (scene < 0 || static_cast<std::size_t>(scene) >= build.size())
    throw UsageError(flag + " is not in the build" +
                     (build.empty() ? std::string(" (it lists no scenes)") : " (build indices 0 to " + std::to_string(build.size() - 1) + ")"));
  const BuildEntry& e = build[static_cast<std::size_t>(scene)];
  // An entry is refused when it has neither a file nor `build` set; either one is enough.
  if (e.file.empty() && !e.build) throw UsageError(flag + ": scene '" + e.name + "' is not in the build yet");
}

}  // namespace platform

/*
 * Turns scenario script commands into control input. registerCommands parses and checks the words
 * of each command, then either passes the value straight to Input or PointerFeed, as axis and the
 * pointer commands do, or queues it in holds_ or keys_. Each poll advances those queues by one
 * step: an entry is pressed on the first poll that sees it and let go on a later one. Bad
 * arguments throw ScriptError before any input is sent.
 */
#include "platform/input/scenario_input.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/app/scenario.h"
#include "platform/core/engine.h"
#include "platform/input/control_names.h"
#include "platform/input/pointer_feed.h"

namespace platform {
namespace {

// Half a frame: a hold of 0.5 s at 60 frames a second is held on exactly 30 frames.
constexpr double kTolerance = 1.0 / 120.0;

// Real time, untouched by any time scale, so a hold runs out even while the game's own time is
// slowed.
double now() { return Engine::exists() ? Engine::current().clock().unscaledTime : 0.0; }

// Strips one surrounding pair of quotes; the size check keeps a lone quote character from counting
// as both ends.
std::string unquoted(const std::string& t) {
  return t.size() >= 2 && t.front() == '"' && t.back() == '"' ? t.substr(1, t.size() - 2) : t;
}

// Control names may have spaces ("Lean Left"): quoted, or simply every word before the value.
std::string joinName(const scenario::Args& a, std::size_t count) {
  // The caller leaves the value out of count: for "hold Lean Left 0.5s" count is 2 and the result
  // is "Lean Left".
  std::string name;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) name += ' ';
    name += unquoted(a[i]);
  }
  return name;
}

// Returns the very reference it was given, so the result lives only as long as the caller's
// string. The commands pass a joinName temporary and use the result within the same expression,
// which keeps it alive long enough.
const std::string& requireKnown(ControlKind kind, const std::string& name, const char* command) {
  if (ControlNames::known(kind, name)) return name;
  const char* what = kind == ControlKind::Button ? "button" : kind == ControlKind::Axis ? "axis" : "key";
  std::string known;
  for (const std::string& n : ControlNames::all(kind)) known += (known.empty() ? "" : ", ") + n;
  throw scenario::ScriptError(std::string(command) + ": no binding, on-screen control or game code knows the " + what +
                              " '" + name + "' (known now: " + known + ")");
}

// The whole word must be a number: "12px" fails because parsing stops before the end. The isfinite
// check is needed because from_chars also accepts "inf" and "nan".
float coordinate(const std::string& text, const char* what) {
  float v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
    throw scenario::ScriptError(std::string("expected a number for ") + what + ", found '" + text + "'");
  return v;
}

// Reads a[first] and a[first + 1] unchecked, so callers check the argument count beforehand.
vec2 point(const scenario::Args& a, std::size_t first) {
  return {coordinate(a[first], "X"), coordinate(a[first + 1], "Y")};
}

}  // namespace

ScenarioInput& ScenarioInput::instance() {
  static ScenarioInput s;
  return s;
}

// There is one entry per button name. Holding a button that is already held replaces its duration
// and restarts the count at the next poll, without a release in between.
void ScenarioInput::hold(std::string button, double seconds) {
  for (Hold& h : holds_)
    if (h.name == button) {
      h.duration = seconds;
      h.startedAt = -1;
      return;
    }
  holds_.push_back({std::move(button), seconds, -1});
}

void ScenarioInput::setAxis(const std::string& axis, float value) { Input::setAxis(axis, value, InputSource::Scenario); }

void ScenarioInput::pressKey(std::string key) { keys_.push_back({std::move(key), false}); }

// A hold first seen at t = 10.0 with a duration of 0.5 is pressed then and released by the first
// poll where t - 10.0 + 1/120 reaches 0.5. The start time comes from the poll and not from the
// command, so time between the two does not shorten the hold.
void ScenarioInput::poll() {
  double t = now();
  for (auto it = holds_.begin(); it != holds_.end();) {
    if (it->startedAt < 0) {
      it->startedAt = t;
      Input::setButton(it->name, true, InputSource::Scenario);
    } else if (t - it->startedAt + kTolerance >= it->duration) {
      Input::setButton(it->name, false, InputSource::Scenario);
      // erase returns the next entry, so the increment below has to be skipped or that entry would
      // miss this poll.
      it = holds_.erase(it);
      continue;
    }
    ++it;
  }
  // Releases first, so a key pressed again right after reads as a new press a frame later.
  for (auto it = keys_.begin(); it != keys_.end();) {
    if (it->down) {
      Input::setKey(it->name, false, InputSource::Scenario);
      it = keys_.erase(it);
    } else {
      ++it;
    }
  }
  // Only keys not yet down remain after the loop above, so each one is pressed here once and
  // released by the next poll.
  for (Key& k : keys_) {
    Input::setKey(k.name, true, InputSource::Scenario);
    k.down = true;
  }
}

void ScenarioInput::reset() {
  holds_.clear();
  keys_.clear();
}

void ScenarioInput::registerCommands() {
  scenario::addCommand("hold", "hold NAME DURATION", [](scenario::Context& ctx, const scenario::Args& a) {
    if (a.size() < 2) throw scenario::ScriptError("usage: hold NAME DURATION (e.g. hold Fire 0.5s)");
    // The last word is the duration and everything before it is the name, which is how names with
    // spaces work without quotes.
    double seconds = ctx.parseSeconds(a.back());
    instance().hold(requireKnown(ControlKind::Button, joinName(a, a.size() - 1), "hold"), seconds);
  });
  scenario::addCommand("axis", "axis NAME VALUE", [](scenario::Context&, const scenario::Args& a) {
    if (a.size() < 2) throw scenario::ScriptError("usage: axis NAME VALUE (e.g. axis Vertical 1)");
    const std::string& text = a.back();
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    float v = std::strtof(text.c_str(), &end);
    // The empty check matters: for an empty string strtof stops at the start, which is also the
    // end, and the test for leftover characters would pass.
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v))
      throw scenario::ScriptError("axis: '" + text + "' is not a number");
    instance().setAxis(requireKnown(ControlKind::Axis, joinName(a, a.size() - 1), "axis"), v);
  });
  scenario::addCommand("key", "key NAME", [](scenario::Context&, const scenario::Args& a) {
    if (a.empty()) throw scenario::ScriptError("usage: key NAME (e.g. key escape)");
    instance().pressKey(requireKnown(ControlKind::Key, joinName(a, a.size()), "key"));
  });
  // A tap lasts one frame, so code that polls the pointer sees it held.
  scenario::addCommand("tap", "tap X Y", [](scenario::Context& ctx, const scenario::Args& a) {
    if (a.size() != 2) throw scenario::ScriptError("usage: tap X Y (screen pixels from the bottom-left corner)");
    vec2 p = point(a, 0);
    PointerFeed::move(ui::kPrimaryPointer, p);
    PointerFeed::down(ui::kPrimaryPointer, p, InputSource::Scenario);
    // Advances the game one frame between down and up, so both are not delivered within the same
    // frame.
    ctx.runFrames(1);
    PointerFeed::up(ui::kPrimaryPointer, p, InputSource::Scenario);
  });
  // A fourth word picks the pointer, so a script can hold a second finger: "pointer down X Y 1".
  scenario::addCommand("pointer", "pointer down|up|move X Y [ID]", [](scenario::Context&, const scenario::Args& a) {
    if (a.size() != 3 && a.size() != 4) throw scenario::ScriptError("usage: pointer down|up|move X Y [ID]");
    vec2 p = point(a, 1);
    ui::PointerId id = ui::kPrimaryPointer;
    if (a.size() == 4) {
      const std::string& t = a[3];
      // Parses directly into the pointer id. A minus sign is accepted by from_chars, hence the
      // separate test for negative ids.
      auto r = std::from_chars(t.data(), t.data() + t.size(), id);
      if (r.ec != std::errc() || r.ptr != t.data() + t.size() || id < 0)
        throw scenario::ScriptError("pointer: expected a pointer id (0, 1, 2...), found '" + t + "'");
    }
    if (a[0] == "down") PointerFeed::down(id, p, InputSource::Scenario);
    else if (a[0] == "up") PointerFeed::up(id, p, InputSource::Scenario);
    else if (a[0] == "move") PointerFeed::move(id, p);
    else throw scenario::ScriptError("pointer: expected down, up or move, found '" + a[0] + "'");
  });
}

}  // namespace platform

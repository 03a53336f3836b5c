#include "platform/input/scenario_input.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/app/scenario.h"
#include "platform/core/engine.h"

namespace platform {
namespace {

// Half a frame: a hold of 0.5 s at 60 frames a second is held on exactly 30 frames.
constexpr double kTolerance = 1.0 / 120.0;

double now() { return Engine::exists() ? Engine::current().clock().unscaledTime : 0.0; }

std::string unquoted(const std::string& t) {
  return t.size() >= 2 && t.front() == '"' && t.back() == '"' ? t.substr(1, t.size() - 2) : t;
}

// Control names may have spaces ("Lean Left"): quoted, or simply every word before the value.
std::string joinName(const scenario::Args& a, std::size_t count) {
  std::string name;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) name += ' ';
    name += unquoted(a[i]);
  }
  return name;
}

}  // namespace

ScenarioInput& ScenarioInput::instance() {
  static ScenarioInput s;
  return s;
}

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

void ScenarioInput::poll() {
  double t = now();
  for (auto it = holds_.begin(); it != holds_.end();) {
    if (it->startedAt < 0) {
      it->startedAt = t;
      Input::setButton(it->name, true, InputSource::Scenario);
    } else if (t - it->startedAt + kTolerance >= it->duration) {
      Input::setButton(it->name, false, InputSource::Scenario);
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
    double seconds = ctx.parseSeconds(a.back());
    instance().hold(joinName(a, a.size() - 1), seconds);
  });
  scenario::addCommand("axis", "axis NAME VALUE", [](scenario::Context&, const scenario::Args& a) {
    if (a.size() < 2) throw scenario::ScriptError("usage: axis NAME VALUE (e.g. axis Vertical 1)");
    const std::string& text = a.back();
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v))
      throw scenario::ScriptError("axis: '" + text + "' is not a number");
    instance().setAxis(joinName(a, a.size() - 1), v);
  });
  scenario::addCommand("key", "key NAME", [](scenario::Context&, const scenario::Args& a) {
    if (a.empty()) throw scenario::ScriptError("usage: key NAME (e.g. key escape)");
    instance().pressKey(joinName(a, a.size()));
  });
}

}  // namespace platform

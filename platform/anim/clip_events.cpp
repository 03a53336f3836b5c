/*
 * Delivers an animation event to the components of one object by method name. The event's text is
 * turned into a Variant that the method found in a component's type info accepts, and the call
 * runs under the engine's guard. The caller keeps the list that stops a missing receiver from
 * being logged again.
 */
#include "platform/anim/clip_events.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace platform::anim {
namespace {

// An event argument as the receiving method takes it; false when it cannot be read that way.
bool convertArgument(const std::string& text, const MethodInfo& m, Variant& out) {
  if (m.arity == 0) {
    out = std::monostate{};
    return true;
  }
  const std::string& t = m.argType;
  // Empty text reads as 0. The number must use up the whole text, so "1.5" is read while "1.5x" is
  // refused, as are NaN, infinities and out-of-range values.
  auto asFloat = [&](Variant& v) {
    if (text.empty()) { v = 0.0f; return true; }
    char* end = nullptr;
    errno = 0;
    float f = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(f)) return false;
    v = f;
    return true;
  };
  auto asInt = [&](Variant& v) {
    if (text.empty()) { v = 0; return true; }
    char* end = nullptr;
    errno = 0;
    long i = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || errno == ERANGE || i < INT32_MIN || i > INT32_MAX) return false;
    v = static_cast<int>(i);
    return true;
  };
  auto asBool = [&](Variant& v) {
    if (text == "true" || text == "1") { v = true; return true; }
    if (text == "false" || text == "0" || text.empty()) { v = false; return true; }
    return false;
  };
  // A type name outside these four falls to the last branch, where int is tried before float: "3"
  // becomes an int, "2.5" a float, and "3000000000", too big for an int, also a float.
  if (t == "float") return asFloat(out);
  if (t == "int") return asInt(out);
  if (t == "bool") return asBool(out);
  if (t == "string") {
    out = text;
    return true;
  }
  // A method taking any argument: the most specific reading of the text.
  if (text.empty()) out = std::monostate{};
  else if (!asInt(out) && !asFloat(out) && !(text == "true" || text == "false" ? asBool(out) : false)) out = text;
  return true;
}

}  // namespace

void fireClipEvent(GameObject& object, const AnimationEvent& event, const std::string& clipName,
                   std::vector<std::string>& warned) {
  GameObject& go = object;
  // Collected before any call because a called method may add or remove components while the loop
  // runs; a ref that reads null by its turn is skipped.
  std::vector<Ref<Component>> receivers;
  for (auto& comp : go.components()) receivers.emplace_back(comp.get());
  bool answered = false;
  std::string site = "animation event " + event.method;
  for (auto& ref : receivers) {
    Component* comp = ref.get();
    if (!comp) continue;
    const MethodInfo* m = comp->typeInfo().findMethod(event.method);
    if (!m) continue;
    // Set before the conversion, so a bad argument is not also logged as a missing receiver.
    answered = true;
    Variant arg;
    if (!convertArgument(event.argument, *m, arg)) {
      Engine::current().reportCallbackError(
          comp, site.c_str(), "argument '" + event.argument + "' of clip " + clipName + " is not a " + m->argType);
      continue;
    }
    Engine::current().guard(comp, site.c_str(), [&] { m->call(comp, arg); });
  }
  if (!answered) {
    // The object is not part of the key, so another object sharing `warned` stays silent for the
    // same clip and method.
    std::string key = clipName + "/" + event.method;
    if (std::find(warned.begin(), warned.end(), key) == warned.end()) {
      warned.push_back(key);
      log::warnf("animation: event {} of clip {} on {} has no receiver", event.method, clipName, go.path());
    }
  }
}

}  // namespace platform::anim

/*
 * Runs a scenario script line by line against a game process and reports the outcome as an exit
 * code. runText installs a log sink, then hands each line to execute, which picks a built-in
 * command or a registered one. Conditions go from evaluateCondition through evaluateOperand to
 * evaluatePath, which finds live objects and reads their fields by reflection. Trouble travels as
 * exceptions that runText sorts into 1 or 2. inFrames_, frameErrors_ and commandError_ are shared
 * between frame stepping, the sink and reachingGameCode, to tell a command's own errors from those
 * of the frames it ran.
 */
#include "platform/app/scenario_runner.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace platform::scenario {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// Numbers and vector components this close count as equal, so a value stored as a float still
// matches its decimal literal: 0.1f is about 0.1000000015 and equals 0.1.
constexpr double kFloatTolerance = 1e-4;

// The text passes only if strtod consumes all of it, so "12px" fails. Its wide grammar applies
// here: leading blanks, a sign, hex, inf and nan are accepted. isDecimal and isWhole are the
// stricter readers.
bool isNumber(const std::string& t, double* out = nullptr) {
  if (t.empty()) return false;
  char* end = nullptr;
  double d = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size()) return false;
  if (out) *out = d;
  return true;
}

// A duration's number: plain decimal (no sign, no hex, no inf or nan), finite.
bool isDecimal(const std::string& t, double* out) {
  if (t.empty() || !(std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '.')) return false;
  // The test above rules out a leading sign, but + and - stay allowed for exponents such as 1e-3.
  // isNumber then rejects misplaced ones like 1-2, and isfinite rejects 1e999, which strtod turns
  // into infinity.
  if (t.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
  double d;
  if (!isNumber(t, &d) || !std::isfinite(d)) return false;
  *out = d;
  return true;
}

// A whole number in [lo, hi], written as one ("30", not "3e1" or "30.0").
bool isWhole(const std::string& t, long long lo, long long hi, long long* out) {
  long long v = 0;
  // from_chars takes no leading blank or plus sign and reports overflow through ec. "30.0" stops
  // at the dot, so p is short of the end and the text is refused.
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || p != t.data() + t.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// 86400 * 60 = 5,184,000 frames, which fits an int, so a count checked against this limit can be
// narrowed for runFrames.
constexpr long long kMaxScriptFrames = static_cast<long long>(kMaxScriptSeconds * 60);


bool isQuoted(const std::string& t) { return t.size() >= 2 && t.front() == '"' && t.back() == '"'; }
// Strips the outer quotes alone: a backslash sequence inside stays as written, and unquoted text
// comes back unchanged.
std::string unquote(const std::string& t) { return isQuoted(t) ? t.substr(1, t.size() - 2) : t; }
bool looksLikePath(const std::string& t) { return !t.empty() && (t[0] == '/' || t[0] == '@' || t[0] == ':'); }

// Where an object-naming head of a path ends: at the first ':' (component) or, after the last
// name, at the first '.' or '['.
std::size_t headEnd(std::string_view p) {
  if (p.empty()) return 0;
  if (p[0] == ':') {
    // Starts past the leading colon, which would otherwise end the head at once. ":Door#3.open"
    // gives the head ":Door#3".
    std::size_t i = 1;
    while (i < p.size() && p[i] != '.' && p[i] != '[' && p[i] != ':') ++i;
    return i;
  }
  std::size_t colon = p.find(':');
  std::string_view objectPart = p.substr(0, colon);
  std::size_t lastSlash = objectPart.rfind('/');
  // Dots count only from the last slash on, so a parent name may contain one: "/A.b/C.active" is
  // searched from "/C", and the head is "/A.b/C".
  std::size_t from = lastSlash == std::string_view::npos ? 0 : lastSlash;
  std::size_t dot = objectPart.find_first_of(".[", from);
  if (dot != std::string_view::npos) return dot;
  return colon == std::string_view::npos ? p.size() : colon;
}

// The callback returns false to end the walk, so the first object with this id is the answer; the
// result is null when none matches.
GameObject* findById(std::string_view id) {
  GameObject* found = nullptr;
  detail::forEachObject(true, [&](GameObject& o) {
    if (o.sceneId() == id) found = &o;
    return found == nullptr;
  });
  return found;
}

// Compares the full path as text. When several objects share a path, the first one visited is
// returned.
GameObject* findByPath(std::string_view path) {
  GameObject* found = nullptr;
  detail::forEachObject(true, [&](GameObject& o) {
    if (o.path() == path) found = &o;
    return found == nullptr;
  });
  return found;
}

// n counts from 0 in visiting order, across objects and across several components of one object.
// The type test stands before seen++, so seen grows for matches alone: with n = 1 the first match
// compares 0 and is passed over, the second compares 1 and is returned.
Component* nthComponentOfType(std::string_view typeName, int n) {
  Component* found = nullptr;
  int seen = 0;
  detail::forEachObject(true, [&](GameObject& o) {
    for (auto& c : o.components())
      if (c->typeInfo().isA(typeName) && seen++ == n) {
        found = c.get();
        return false;
      }
    return true;
  });
  return found;
}

// Reads one named member for a path step; where is the path so far, used for messages. An unknown
// name is a ScriptError, which ends an until at once. Reading through a null reference is a
// Failure, which until waits out because the reference may be set later.
Value member(const Value& v, const std::string& name, const std::string& where) {
  switch (v.kind) {
    case Value::Kind::Object: {
      GameObject& o = *v.object;
      if (name == "active" || name == "activeSelf") return Value::of(o.activeSelf());
      if (name == "activeInHierarchy") return Value::of(o.activeInHierarchy());
      if (name == "name") return Value::of(o.name());
      if (name == "tag") return Value::of(o.tag());
      if (name == "layer") return Value::of(static_cast<double>(o.layer()), true);
      if (name == "childCount") return Value::of(static_cast<double>(o.transform().childCount()), true);
      if (name == "position") return FieldTraits<vec3>::get(o.transform().position());
      if (name == "localPosition") return FieldTraits<vec3>::get(o.transform().localPosition());
      if (name == "localScale") return FieldTraits<vec3>::get(o.transform().localScale());
      if (name == "eulerAngles") return FieldTraits<vec3>::get(o.transform().eulerAngles());
      throw ScriptError(where + ": an object has active, activeInHierarchy, name, tag, layer, childCount, position, "
                        "localPosition, localScale, eulerAngles; use :Type." + name + " for a component's field");
    }
    case Value::Kind::Component: {
      Component& c = *v.component;
      if (name == "enabled") {
        // A component that is not a Behaviour has no switch to read, so it counts as enabled.
        auto* b = dynamic_cast<Behaviour*>(&c);
        return Value::of(b ? b->enabled() : true);
      }
      if (name == "isActiveAndEnabled") {
        // Without a Behaviour to ask, the state of the object's hierarchy decides alone.
        auto* b = dynamic_cast<Behaviour*>(&c);
        return Value::of(b ? b->isActiveAndEnabled() : c.gameObject().activeInHierarchy());
      }
      if (name == "gameObject") return Value::ofObject(&c.gameObject());
      // Reflected fields are looked up before the object shortcuts below, so a component field
      // called name or tag wins over the object's own.
      if (const FieldInfo* f = c.typeInfo().findField(name)) return f->get(&c);
      if (name == "active" || name == "activeInHierarchy" || name == "name" || name == "tag")
        return member(Value::ofObject(&c.gameObject()), name, where);
      std::string known;
      for (const FieldInfo* k : c.typeInfo().allFields()) known += (known.empty() ? "" : ", ") + k->name;
      throw ScriptError(where + ": " + c.typeInfo().name + " has no field '" + name + "'" +
                        (known.empty() ? "" : " (fields: " + known + ")"));
    }
    case Value::Kind::Record: {
      if (const FieldInfo* f = v.record->findField(name)) return f->get(v.recordData);
      throw ScriptError(where + ": " + v.record->name + " has no field '" + name + "'");
    }
    case Value::Kind::Array:
      if (name == "length" || name == "count" || name == "Length" || name == "Count")
        return Value::of(static_cast<double>(v.items.size()), true);
      throw ScriptError(where + ": a list has length and [index]");
    case Value::Kind::Vector: {
      static const std::string axes = "xyzw";
      // The position in "xyzw" is the component index, and it must lie within the vector, so .z of
      // a two-component vector is refused. The length test is needed because find would also
      // locate an empty name or a run such as "xy" at 0.
      auto i = axes.find(name);
      if (name.size() == 1 && i != std::string::npos && i < v.vector.size()) return Value::of(static_cast<double>(v.vector[i]));
      throw ScriptError(where + ": a vector has x, y, z, w");
    }
    case Value::Kind::String:
      if (name == "length" || name == "Length") return Value::of(static_cast<double>(v.text.size()), true);
      throw ScriptError(where + ": a text has length");
    case Value::Kind::Null: throw Failure(where + ": is null (a missing or destroyed reference), cannot read ." + name);
    default: throw ScriptError(where + ": cannot read ." + name + " of " + v.describe());
  }
}

bool valuesEqual(const Value& a, const Value& b) {
  using K = Value::Kind;
  if (a.kind == K::Number && b.kind == K::Number) return std::abs(a.number - b.number) <= kFloatTolerance;
  // A flag compares as 1 or 0 with no tolerance: true == 1 holds, true == 2 does not. The swapped
  // case below is sent back here so that both orders agree.
  if (a.kind == K::Bool && b.kind == K::Number) return (a.boolean ? 1.0 : 0.0) == b.number;
  if (a.kind == K::Number && b.kind == K::Bool) return valuesEqual(b, a);
  // Other mixed kinds are unequal rather than an error, so comparing a live object with null
  // simply gives false.
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case K::Null: return true;
    case K::Bool: return a.boolean == b.boolean;
    case K::String: return a.text == b.text;
    // Objects and components compare by identity, not by content.
    case K::Object: return a.object == b.object;
    case K::Component: return a.component == b.component;
    case K::Vector:
      if (a.vector.size() != b.vector.size()) return false;
      for (std::size_t i = 0; i < a.vector.size(); ++i)
        if (std::abs(a.vector[i] - b.vector[i]) > kFloatTolerance) return false;
      return true;
    case K::Array:
      if (a.items.size() != b.items.size()) return false;
      for (std::size_t i = 0; i < a.items.size(); ++i)
        if (!valuesEqual(a.items[i], b.items[i])) return false;
      return true;
    // Kinds with no rule above, records among them, are equal when their descriptions read the
    // same.
    default: return a.describe() == b.describe();
  }
}

// evaluateCondition matches these against whole tokens, so an operator needs blanks around it:
// "a<b" stays one token and is not split.
const char* kComparisons[] = {"==", "!=", "<=", ">=", "<", ">"};

// The last reader evaluateOperand tries, after roots and paths; a word that fits nothing here is a
// script error.
Value literal(const std::string& t) {
  double d;
  // The second argument marks a number as whole by its spelling: 3 is whole, while 3.0 and 3e0 are
  // not.
  if (isNumber(t, &d)) return Value::of(d, t.find_first_of(".eE") == std::string::npos);
  if (t == "true") return Value::of(true);
  if (t == "false") return Value::of(false);
  if (t == "null" || t == "none") return Value::null();
  if (isQuoted(t)) return Value::of(unquote(t));
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
    Value v;
    v.kind = Value::Kind::Vector;
    std::string inner = t.substr(1, t.size() - 2);
    std::stringstream ss(inner);
    std::string part;
    // Each part loses its leading blanks, and then isNumber must consume the rest, so [1, 2] is
    // read but [1 ,2] is refused. For [] the loop makes no pass and the vector has no components.
    while (std::getline(ss, part, ',')) {
      double x;
      if (!isNumber(std::string(part.begin() + static_cast<long>(part.find_first_not_of(' ') == std::string::npos ? 0 : part.find_first_not_of(' ')), part.end()), &x))
        throw ScriptError("bad number in list " + t);
      v.vector.push_back(static_cast<float>(x));
    }
    return v;
  }
  throw ScriptError("cannot read '" + t + "' (a number, true/false/null, \"text\", [list], a path or an expression root)");
}

}  // namespace

// Splits a line into quoted texts, bracketed lists and runs of non-blanks. Quotes and brackets
// stay on the token, so later readers can tell the text "5" from the number 5. For example, expect
// /A/"B C".active == [1, 2] gives four tokens.
std::vector<std::string> tokenize(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    // Tested at the start of a token only, so the # in :Type#3 remains part of the path.
    if (line[i] == '#') break;  // a comment runs to the end of the line
    std::size_t start = i;
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') {
        // A backslash takes the next character with it, so an escaped quote does not close the
        // text. The bound keeps a backslash at the very end of the line from skipping past it.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        ++i;
      }
      if (i >= line.size()) throw ScriptError("unterminated text: " + line.substr(start));
      ++i;
    } else if (line[i] == '[') {
      while (i < line.size() && line[i] != ']') ++i;
      if (i >= line.size()) throw ScriptError("unterminated list: " + line.substr(start));
      ++i;
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
        if (line[i] == '"') {  // a path with a quoted part: /Canvas/"Play Button"
          ++i;
          while (i < line.size() && line[i] != '"') ++i;
        }
        ++i;
      }
    }
    // After a path whose inner quote is not closed, i is one past the end of the line; substr
    // clamps the length, so the token is the rest of the line.
    out.push_back(line.substr(start, i - start));
  }
  return out;
}

Runner::Runner(GameProcess& process) : process_(process) {}

const std::string& Runner::dataDir() const { return process_.options().dataDir; }

// Steps the game by 1/60 s per frame, through the presenter if there is one and straight through
// the engine otherwise. Callback errors raised meanwhile are added to frameErrors_, so
// reachingGameCode can leave them out of the count for the command that ran the frames.
void Runner::runFrames(int frames) {
  Engine& engine = Engine::current();
  int before = engine.callbackErrorCount();
  struct InFrames {
    bool& flag;
    // Saves the earlier value before the constructor body sets the flag, which relies on flag
    // being declared first. Restoring it instead of clearing keeps an outer runFrames marked when
    // calls nest, and the destructor does so even if a frame throws.
    bool outer = flag;
    InFrames(bool& f) : flag(f) { flag = true; }
    ~InFrames() { flag = outer; }
  } inFrames{inFrames_};
  if (presenter_) {
    for (int i = 0; i < frames; ++i) presenter_->frame(kFrame);
  } else {
    engine.runFrames(frames, kFrame);
  }
  // The engine is looked up anew, because the one held above may be gone once the frames have run.
  if (Engine::exists()) frameErrors_ += Engine::current().callbackErrorCount() - before;
}

// Rounds to the nearest frame: 0.5 s is 30 frames, 0.01 s is 0.6 of a frame and runs one, 0.005 s
// is 0.3 and runs none. Durations from parseSeconds stay within int after this.
void Runner::runSeconds(double seconds) { runFrames(static_cast<int>(std::llround(seconds / kFrame))); }

double Runner::parseSeconds(std::string_view text) {
  std::string t(text);
  double mult = 1;
  // Tested before the plain s, since "500ms" ends in s too and would be left as "500m", which is
  // no number. With 0.001 as the factor it gives 0.5.
  if (t.size() > 2 && t.ends_with("ms")) {
    mult = 0.001;
    t.resize(t.size() - 2);
  } else if (!t.empty() && t.back() == 's') {
    t.pop_back();
  } else if (!t.empty() && t.back() == 'm') {
    mult = 60;
    t.pop_back();
  } else if (!t.empty() && t.back() == 'h') {
    mult = 3600;
    t.pop_back();
  }
  double d;
  if (!isDecimal(t, &d)) throw ScriptError("expected a duration like 2.5s, found '" + std::string(text) + "'");
  // Compared after scaling: 24h is 86400 and passes, 25h is 90000 and does not. A product that
  // overflows to infinity is refused here as well. isDecimal has already kept out negative values.
  if (d * mult > kMaxScriptSeconds)
    throw ScriptError("'" + std::string(text) + "' is longer than a script step may be (at most 24h of simulated time)");
  return d * mult;
}

// Resolves the head to an object or component, then applies each later step to the value so far.
// In "@7:Door.open" the head is @7, :Door finds a component on that object and .open reads its
// field. MissingObject marks a path that may resolve later, as opposed to one that is spelled
// wrong.
Value Runner::evaluatePath(std::string_view rawPath) {
  std::string pathText = unquote(std::string(rawPath));
  std::string_view p = pathText;
  if (p.empty()) throw ScriptError("empty path");
  std::size_t end = headEnd(p);
  std::string head(p.substr(0, end));
  Value v;
  // The head is empty for a path like ".x". Indexing it is still defined, as std::string yields a
  // null character there, and the last branch reports the path.
  if (head[0] == '@') {
    GameObject* o = findById(head.substr(1));
    if (!o) throw MissingObject("no object with id " + head + " in the loaded scenes");
    v = Value::ofObject(o);
  } else if (head[0] == '/') {
    GameObject* o = findByPath(head);
    if (!o) throw MissingObject("no object at " + head + " in the loaded scenes");
    v = Value::ofObject(o);
  } else if (head[0] == ':') {
    std::string type = head.substr(1);
    int n = 0;
    // The index counts from zero, so :Door and :Door#0 name the same component and :Door#2 is the
    // third.
    if (auto hash = type.find('#'); hash != std::string::npos) {
      double d;
      if (!isNumber(type.substr(hash + 1), &d) || d < 0) throw ScriptError("bad component index in " + head);
      n = static_cast<int>(d);
      type = type.substr(0, hash);
    }
    // Checked before the search so that a misspelled type ends an until at once, while a known
    // type with nothing live throws MissingObject and is waited for.
    if (!registry::find(type)) throw ScriptError("unknown component type '" + type + "' in " + head);
    Component* c = nthComponentOfType(type, n);
    if (!c) throw MissingObject("no live " + type + (n ? " #" + std::to_string(n) : "") + " in the loaded scenes");
    v = Value::ofComponent(c);
  } else {
    throw ScriptError("a path starts with @id, /, or :Type — found '" + head + "'");
  }
  std::string_view rest = p.substr(end);
  std::string where = head;
  while (!rest.empty()) {
    if (rest[0] == ':') {
      std::size_t e = 1;
      while (e < rest.size() && rest[e] != '.' && rest[e] != '[' && rest[e] != ':') ++e;
      std::string type(rest.substr(1, e - 1));
      // The step also works from a component, by way of its object, so ":A:B" reaches a B on the
      // same object as the A.
      GameObject* o = v.kind == Value::Kind::Object ? v.object : v.kind == Value::Kind::Component ? &v.component->gameObject() : nullptr;
      if (!o) throw ScriptError(where + " is not an object, so it has no :" + type);
      Component* c = o->getComponent(type);
      if (!c) {
        if (!registry::find(type)) throw ScriptError("unknown component type '" + type + "'");
        throw MissingObject(o->path() + " has no " + type);
      }
      v = Value::ofComponent(c);
      where += ":" + type;
      rest.remove_prefix(e);
    } else if (rest[0] == '.') {
      std::size_t e = 1;
      while (e < rest.size() && rest[e] != '.' && rest[e] != '[' && rest[e] != ':') ++e;
      std::string name(rest.substr(1, e - 1));
      v = member(v, name, where);
      where += "." + name;
      rest.remove_prefix(e);
    } else if (rest[0] == '[') {
      std::size_t close = rest.find(']');
      if (close == std::string_view::npos) throw ScriptError("missing ] in " + pathText);
      double d;
      if (!isNumber(std::string(rest.substr(1, close - 1)), &d)) throw ScriptError("bad index in " + pathText);
      auto i = static_cast<long>(d);
      if (v.kind == Value::Kind::Array) {
        // An index outside the list is a Failure, which lets until wait for a list to grow. For a
        // vector, a bad index falls through to the script error below.
        if (i < 0 || i >= static_cast<long>(v.items.size()))
          throw Failure(where + "[" + std::to_string(i) + "]: index out of range (length " + std::to_string(v.items.size()) + ")");
        // Copied out first, because the item lives inside v and assigning it directly would read
        // from the list being replaced.
        Value item = v.items[static_cast<std::size_t>(i)];
        v = item;
      } else if (v.kind == Value::Kind::Vector && i >= 0 && i < static_cast<long>(v.vector.size())) {
        v = Value::of(static_cast<double>(v.vector[static_cast<std::size_t>(i)]));
      } else {
        throw ScriptError(where + " is not a list");
      }
      where += "[" + std::to_string(i) + "]";
      rest.remove_prefix(close + 1);
    } else {
      throw ScriptError("cannot read the rest of the path: " + std::string(rest));
    }
  }
  return v;
}

// A component stands for the object it sits on, and a reference read from a field is accepted too.
GameObject& Runner::objectAt(std::string_view path) {
  Value v = evaluatePath(path);
  if (v.kind == Value::Kind::Object) return *v.object;
  if (v.kind == Value::Kind::Component) return v.component->gameObject();
  throw ScriptError(std::string(path) + " does not name an object");
}

// term (('+'|'-') term)*; a term is a literal, a path, or a registered root with its arguments.
Value Runner::evaluateOperand(const std::vector<std::string>& tokens) {
  if (tokens.empty()) throw ScriptError("missing value");
  Value total;
  bool haveTotal = false;
  int sign = 1;
  std::size_t i = 0;
  while (i < tokens.size()) {
    const std::string& t = tokens[i];
    Value term;
    // Roots are tried first, so a registered name wins over a literal spelled the same way.
    if (const RootEntry* root = findRoot(t)) {
      // The last argument sits at i + argCount, which must be a valid index: for log.count "x"
      // that is 0 + 1 with two tokens, so it passes.
      if (i + static_cast<std::size_t>(root->argCount) >= tokens.size())
        throw ScriptError(t + " needs " + std::to_string(root->argCount) + " argument(s)");
      Args args;
      for (int k = 0; k < root->argCount; ++k) args.push_back(unquote(tokens[i + 1 + static_cast<std::size_t>(k)]));
      term = root->fn(*this, args);
      i += 1 + static_cast<std::size_t>(root->argCount);
    } else if (looksLikePath(t) || (isQuoted(t) && looksLikePath(unquote(t)))) {
      term = evaluatePath(t);
      ++i;
    } else {
      term = literal(t);
      ++i;
    }
    // The first term is taken whatever its kind, so a lone text, list or object can be an operand.
    // The demand for numbers starts with the second term.
    if (!haveTotal) {
      total = term;
      haveTotal = true;
    } else {
      if (total.kind != Value::Kind::Number || term.kind != Value::Kind::Number)
        throw ScriptError("+ and - join numbers only");
      // Terms are applied left to right, so 10 - 3 + 1 gives 8. The result stays whole only while
      // each term is whole.
      total.number += sign * term.number;
      total.integral = total.integral && term.integral;
    }
    if (i < tokens.size()) {
      // The operator has to be a token of its own: "5 -3" is refused because "-3" is no operator,
      // while "5 - -3" gives 8.
      if (tokens[i] == "+") sign = 1;
      else if (tokens[i] == "-") sign = -1;
      else throw ScriptError("expected + or - or a comparison, found '" + tokens[i] + "'");
      ++i;
      if (i >= tokens.size()) throw ScriptError("missing value after " + tokens[i - 1]);
    }
  }
  return total;
}

// Splits the tokens at the one comparison and evaluates each side by itself; without a comparison,
// the whole must be a flag. The explanation is filled in before either return, whatever the
// result, so until can report the values it saw last.
bool Runner::evaluateCondition(const std::string& expr, std::string* explanation) {
  auto tokens = tokenize(expr);
  // The token count stands for "no comparison found yet".
  std::size_t opAt = tokens.size();
  std::string op;
  for (std::size_t i = 0; i < tokens.size(); ++i)
    for (const char* c : kComparisons)
      if (tokens[i] == c) {
        if (opAt != tokens.size()) throw ScriptError("one comparison per expression");
        opAt = i;
        op = c;
      }
  if (opAt == tokens.size()) {
    Value v = evaluateOperand(tokens);
    if (v.kind != Value::Kind::Bool) throw ScriptError("'" + expr + "' is not true or false (compare it with ==)");
    if (explanation) *explanation = "expected true, found " + v.describe();
    return v.boolean;
  }
  // An operator at either end leaves that side empty, which evaluateOperand reports as a missing
  // value.
  Value left = evaluateOperand({tokens.begin(), tokens.begin() + static_cast<long>(opAt)});
  Value right = evaluateOperand({tokens.begin() + static_cast<long>(opAt) + 1, tokens.end()});
  bool result;
  if (op == "==") result = valuesEqual(left, right);
  else if (op == "!=") result = !valuesEqual(left, right);
  else {
    if (left.kind != Value::Kind::Number || right.kind != Value::Kind::Number)
      throw ScriptError(op + " compares numbers; found " + left.describe() + " and " + right.describe());
    // The tolerance keeps ordering in step with ==. 1.00005 and 1.0001 count as equal, so < is
    // false for them and <= is true.
    if (op == "<") result = left.number < right.number - kFloatTolerance;
    else if (op == "<=") result = left.number <= right.number + kFloatTolerance;
    else if (op == ">") result = left.number > right.number + kFloatTolerance;
    else result = left.number >= right.number - kFloatTolerance;
  }
  if (explanation) *explanation = "expected " + op + " " + right.describe() + ", found " + left.describe();
  return result;
}

namespace {

// The spelling picks the type a called method receives: 5 is an int, 5.0 and 5e0 are floats, true
// and false are flags, and the rest is text. Quotes force text, since neither isNumber nor the
// word tests match a token that still has them.
Variant parseArgument(const std::string& t) {
  double d;
  if (isNumber(t, &d)) {
    if (t.find_first_of(".eE") == std::string::npos) return static_cast<int>(d);
    return static_cast<float>(d);
  }
  if (t == "true") return true;
  if (t == "false") return false;
  return unquote(t);
}

// A newline becomes the two characters \n, so a line break inside a text does not split the dump.
std::string jsonEscape(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '"' || c == '\\') o += '\\';
    if (c == '\n') {
      o += "\\n";
      continue;
    }
    o += c;
  }
  return o;
}

// Lists and records are written out recursively, but an object or component is reduced to its
// description. References that point back at each other therefore cannot make this recurse without
// end.
std::string toJson(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return v.boolean ? "true" : "false";
    case Value::Kind::Number: return v.describe();
    case Value::Kind::String: return "\"" + jsonEscape(v.text) + "\"";
    case Value::Kind::Vector: return v.describe();
    case Value::Kind::Object:
    case Value::Kind::Component: return "\"" + jsonEscape(v.describe()) + "\"";
    case Value::Kind::Array: {
      std::string s = "[";
      for (std::size_t i = 0; i < v.items.size(); ++i) s += (i ? ", " : "") + toJson(v.items[i]);
      return s + "]";
    }
    case Value::Kind::Record: {
      std::string s = "{";
      bool first = true;
      for (const FieldInfo* f : v.record->allFields()) {
        s += (first ? "\"" : ", \"") + f->name + "\": " + toJson(f->get(v.recordData));
        first = false;
      }
      return s + "}";
    }
  }
  return "null";
}

// Writes the object's own state and its components with their reflected fields, but just the names
// of its direct children, so dumping a root does not pull in the whole tree.
std::string dumpObject(const GameObject& o) {
  std::string s = "{\"name\": \"" + jsonEscape(o.name()) + "\", \"path\": \"" + jsonEscape(o.path()) +
                  "\", \"active\": " + (o.activeSelf() ? "true" : "false") +
                  ", \"activeInHierarchy\": " + (o.activeInHierarchy() ? "true" : "false") + ", \"tag\": \"" +
                  jsonEscape(o.tag()) + "\", \"layer\": " + std::to_string(o.layer()) + ", \"components\": [";
  bool firstC = true;
  for (auto& c : o.components()) {
    s += (firstC ? "" : ", ");
    firstC = false;
    s += "{\"type\": \"" + c->typeInfo().name + "\"";
    if (auto* b = dynamic_cast<const Behaviour*>(c.get())) s += std::string(", \"enabled\": ") + (b->enabled() ? "true" : "false");
    for (const FieldInfo* f : c->typeInfo().allFields()) s += ", \"" + f->name + "\": " + toJson(f->get(c.get()));
    s += "}";
  }
  s += "], \"children\": [";
  for (int i = 0; i < o.transform().childCount(); ++i)
    s += (i ? ", \"" : "\"") + jsonEscape(o.transform().child(i)->gameObject().name()) + "\"";
  return s + "]}";
}

}  // namespace

// Runs fn and throws a Failure if the engine's callback error count rose meanwhile, since such
// errors are counted rather than seen here as exceptions. Errors from frames that fn ran are
// subtracted: a rise of 3 with 2 of them added to frameErrors_ leaves 1 for the command. Without
// an engine there is no count, so fn just runs.
template <class F>
void Runner::reachingGameCode(const std::string& what, F&& fn) {
  if (!Engine::exists()) return fn();
  int before = Engine::current().callbackErrorCount();
  int framesBefore = frameErrors_;
  // Cleared so that the message below cannot quote an error from an earlier command; the log sink
  // in runText fills it again.
  commandError_.clear();
  fn();
  if (!Engine::exists()) return;
  int raised = Engine::current().callbackErrorCount() - before - (frameErrors_ - framesBefore);
  if (raised > 0)
    throw Failure(what + ": the game code it reached threw" +
                  (commandError_.empty() ? std::string(" (logged earlier; see the log)") : ": " + commandError_));
}

// The first token picks the command. Built-in names are tested before the registered ones, so a
// registered command that shares a built-in name is not reached. A plain return means success.
void Runner::execute(const std::string& line) {
  auto tokens = tokenize(line);
  if (tokens.empty()) return;
  const std::string& cmd = tokens[0];
  Args args(tokens.begin() + 1, tokens.end());
  // The raw text after the command word, for commands that take the rest of the line as one
  // expression or message instead of as separate tokens.
  auto rest = [&] {
    auto pos = line.find(cmd) + cmd.size();
    std::string r = line.substr(pos);
    auto hash = r.find(" #");
    if (hash != std::string::npos) r = r.substr(0, hash);
    return r;
  };

  // The process is stopped before the folder is emptied, so whatever stopping writes there is
  // cleared too, and the new start finds the emptied folder. The entries are removed, not the
  // folder itself.
  if (cmd == "fresh") {
    process_.stop();
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(dataDir(), ec)) fs::remove_all(entry.path(), ec);
    process_.start();
    return;
  }
  // Like fresh, but the data folder is left alone, so a script can check what carries over to the
  // next start.
  if (cmd == "restart") {
    process_.stop();
    process_.start();
    return;
  }
  // A bare boot leaves index at 0. The upper bound given to isWhole makes the later cast to int
  // lossless.
  if (cmd == "boot") {
    long long index = 0;
    if (args.size() > 1 || (args.size() == 1 && !isWhole(args[0], 0, std::numeric_limits<int>::max(), &index)))
      throw ScriptError("boot takes a build index (0, 1, 2...)");
    if (!SceneManager::loadSceneImmediately(static_cast<int>(index)))
      throw ScriptError("scene " + std::to_string(index) + " could not load (see the log)");
    return;
  }
  if (cmd == "run") {
    if (args.size() == 2 && (args[1] == "frames" || args[1] == "frame")) {
      long long n = 0;
      if (!isWhole(args[0], 0, kMaxScriptFrames, &n))
        throw ScriptError("run N frames needs a whole number of frames from 0 to " + std::to_string(kMaxScriptFrames) +
                          ", found '" + args[0] + "'");
      runFrames(static_cast<int>(n));
    } else if (args.size() == 1) {
      runSeconds(parseSeconds(args[0]));
    } else {
      throw ScriptError("run 2.5s | run 30 frames");
    }
    return;
  }
  if (cmd == "expect") {
    std::string why;
    if (!evaluateCondition(rest(), &why)) throw Failure(why);
    return;
  }
  if (cmd == "until") {
    std::string r = rest();
    // The last " within " counts, so the expression may contain that word itself, say in a quoted
    // text. The 8 below is the length of this separator with both blanks.
    auto w = r.rfind(" within ");
    if (w == std::string::npos) throw ScriptError("until EXPR within 10s");
    std::string expr = r.substr(0, w);
    auto limitTokens = tokenize(r.substr(w + 8));
    if (limitTokens.size() != 1) throw ScriptError("until EXPR within 10s: one duration after 'within'");
    double limit = parseSeconds(limitTokens[0]);
    int frames = static_cast<int>(std::llround(limit / kFrame));
    std::string why;
    bool missing = false;
    // Checks once before the first frame and once after each, so 0.1s means 6 frames and 7 checks,
    // and 0s still checks once.
    for (int i = 0; i <= frames; ++i) {
      try {
        // A missing object or a Failure, such as a null reference, counts as "not yet". Other
        // script errors are not caught here, because waiting cannot mend a malformed expression.
        if (evaluateCondition(expr, &why)) return;
        missing = false;
      } catch (const MissingObject& m) {
        why = m.what();  // the object may not exist yet
        missing = true;
      } catch (const Failure& f) {
        why = f.what();
        missing = false;
      }
      if (i < frames) runFrames(1);
    }
    // The last attempt decides the outcome: a path that still names nothing ends as a script
    // error, a condition that is still unmet as a failure.
    if (missing) throw MissingObject("after " + limitTokens[0] + " still " + why);
    throw Failure("still not true after " + limitTokens[0] + ": " + why);
  }
  if (cmd == "dump") {
    if (args.size() != 1) throw ScriptError("dump PATH");
    Value v = evaluatePath(args[0]);
    // An object named directly is expanded; toJson would give just its description.
    if (v.kind == Value::Kind::Object) std::cout << dumpObject(*v.object) << "\n";
    else std::cout << toJson(v) << "\n";
    return;
  }
  if (cmd == "call") {
    if (args.empty() || args.size() > 2) throw ScriptError("call PATH:Type.method [ARG]");
    std::string target = unquote(args[0]);
    // The last dot separates the method: "/Canvas:Shop.Buy" splits into the path "/Canvas:Shop"
    // and the method "Buy".
    auto dot = target.rfind('.');
    if (dot == std::string::npos) throw ScriptError("call needs PATH:Type.method");
    Value v = evaluatePath(target.substr(0, dot));
    if (v.kind != Value::Kind::Component) throw ScriptError("call needs a component (PATH:Type)");
    std::string method = target.substr(dot + 1);
    const MethodInfo* m = v.component->typeInfo().findMethod(method);
    if (!m) throw ScriptError(v.component->typeInfo().name + " has no method '" + method + "'");
    Variant arg = args.size() == 2 ? parseArgument(args[1]) : Variant{};
    Component* c = v.component;
    // Running through both the engine's guard and reachingGameCode makes an error that is counted
    // as a callback error fail this line, not just appear in the log.
    reachingGameCode("call " + target, [&] { Engine::current().guard(c, "call", [&] { m->call(c, arg); }); });
    return;
  }
  if (cmd == "wallclock") {
    // The clock itself refuses moments it cannot hold; its message becomes the script error.
    if (args.size() == 2 && args[0] == "set") {
      std::string text = unquote(args[1]);
      try {
        WallClock::setChecked(WallClock::parseChecked(text));
      } catch (const std::exception& e) {
        throw ScriptError("wallclock set " + text + ": " + e.what());
      }
      return;
    }
    // Parsed apart from parseSeconds, because it also takes d for days and does not apply the 24h
    // cap: 2d is 2 * 86400 = 172800 seconds. isDecimal refuses a sign, so a script cannot ask for
    // a negative step.
    if (args.size() == 2 && args[0] == "advance") {
      const std::string& a = args[1];
      std::string t = a;
      double mult = 1;
      if (t.size() > 2 && t.ends_with("ms")) {
        mult = 0.001;
        t.resize(t.size() - 2);
      } else if (!t.empty() && (t.back() == 's' || t.back() == 'm' || t.back() == 'h' || t.back() == 'd')) {
        mult = t.back() == 's' ? 1 : t.back() == 'm' ? 60 : t.back() == 'h' ? 3600 : 86400;
        t.pop_back();
      }
      double d;
      if (!isDecimal(t, &d)) throw ScriptError("expected a duration like 30h or 2d, found '" + a + "'");
      try {
        WallClock::advanceChecked(d * mult);
      } catch (const std::exception& e) {
        throw ScriptError("wallclock advance " + a + ": " + e.what());
      }
      return;
    }
    throw ScriptError("wallclock set ISO-8601 | wallclock advance 30h (ms, s, m, h, d)");
  }
  if (cmd == "screenshot") {
    screenshot(args);
    return;
  }
  if (cmd == "echo") {
    std::string text = rest();
    // Drops the blanks after the command word. If nothing else follows, find_first_not_of gives
    // npos and the whole text is erased, which prints an empty line.
    text.erase(0, text.find_first_not_of(' '));
    std::cout << text << "\n" << std::flush;
    return;
  }
  // The command receives its arguments as raw tokens with any quotes still on, unlike a root,
  // whose arguments evaluateOperand has unquoted.
  if (const CommandEntry* c = findCommand(cmd)) {
    reachingGameCode(line, [&] { c->fn(*this, args); });
    return;
  }
  throw ScriptError("unknown command '" + cmd + "'");
}

// The one file a screenshot may write: a .png that is a plain file or not there yet, in a folder
// that exists. Anything else (a folder, a device, a pipe, a link, another kind of file, a missing
// folder) is refused before a pixel is read, so a script cannot use it to touch other files.
void Runner::screenshot(const Args& args) {
  if (args.size() != 1) throw ScriptError("screenshot FILE.png");
  if (!presenter_)
    throw ScriptError("screenshot needs a window: headless runs draw nothing (run the script with --window)");
  std::string name = unquote(args[0]);
  fs::path file(name);
  std::string ext = file.extension().string();
  // Lowercased so that .PNG is accepted. The cast to unsigned char is needed because tolower is
  // undefined for negative values.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name.empty() || ext != ".png" || file.filename() == ".png")
    throw ScriptError("screenshot writes a PNG: the file name ends in .png, not '" + name + "'");
  std::error_code ec;
  // Made absolute so that a bare file name also has a parent folder to check below.
  file = fs::absolute(file, ec);
  if (ec) throw ScriptError("screenshot " + name + ": " + ec.message());
  // symlink_status looks at the link itself, where status would follow it and let a link to a
  // plain file pass. A name that does not exist yet goes through.
  auto status = fs::symlink_status(file, ec);
  if (!ec && fs::exists(status) && !fs::is_regular_file(status))
    throw ScriptError("screenshot " + name + ": " + file.string() + " exists and is not a plain file" +
                      (fs::is_symlink(status) ? " (a symbolic link)" : ""));
  fs::path folder = file.parent_path();
  if (!fs::is_directory(folder, ec))
    throw ScriptError("screenshot " + name + ": the folder " + folder.string() + " does not exist");
  presenter_->screenshot(file.string());
}

// The sink installed by runText captures this, so it must not outlive the Runner.
Runner::~Runner() { stopWatchingLog(); }

// try_emplace leaves an existing entry alone, so a text named twice in a script shares one count.
void Runner::watchLog(const std::string& text) { logCounts_.try_emplace(text, 0); }

// A negative id means no sink is installed, so calling this again does nothing. runText, its scope
// guard and the destructor all rely on that.
void Runner::stopWatchingLog() {
  if (logSink_ >= 0) log::removeSink(logSink_);
  logSink_ = -1;
}

// Zero means the text was watched and not seen. A text without an entry was not counted at all, so
// it throws instead of giving a misleading zero.
long long Runner::logLineCount(const std::string& text) const {
  auto it = logCounts_.find(text);
  if (it == logCounts_.end())
    throw ScriptError("log.count \"" + text + "\": only texts written after log.count in the script are counted");
  return it->second;
}

int Runner::runText(const std::string& text, const std::string& name) {
  // Every text the script will count, so the log sink keeps one number per text.
  logCounts_.clear();
  {
    std::istringstream scan(text);
    std::string line;
    while (std::getline(scan, line)) {
      std::vector<std::string> tokens;
      try {
        tokens = tokenize(line);
      } catch (const ScriptError&) {
        continue;  // reported when the line runs
      }
      // The bound skips a log.count that ends its line and so has no text; evaluateOperand reports
      // that when the line runs.
      for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
        if (tokens[i] == "log.count") watchLog(unquote(tokens[i + 1]));
    }
  }
  stopWatchingLog();
  logSink_ = log::addSink([this](log::Level level, std::string_view line) {
    // A log line adds one to each text it contains, however often the text occurs in it.
    for (auto& [fragment, count] : logCounts_)
      if (line.find(fragment) != std::string_view::npos) ++count;
    // Lines logged during frames are left out, so this holds the latest error of the command
    // itself. It is copied because the view belongs to the logger.
    if (level == log::Level::Error && !inFrames_) commandError_ = std::string(line);
  });
  // Removes the sink on every way out of the function, including the early returns below.
  struct StopWatching {
    Runner& r;
    ~StopWatching() { r.stopWatchingLog(); }
  } stopWatching{*this};

  std::istringstream in(text);
  std::string line;
  int number = 0;
  int expectations = 0;
  while (std::getline(in, line)) {
    // Skipped lines are numbered too, so messages give the position in the script as written.
    ++number;
    auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    line = line.substr(first);
    // Handlers go from specific to general: std::exception comes last because Failure and
    // ScriptError derive from it. MissingObject is caught as the ScriptError it is.
    try {
      // Tokenized inside the try so that an unterminated text is reported with its line; execute
      // splits the line again for itself.
      auto tokens = tokenize(line);
      if (!tokens.empty() && (tokens[0] == "expect" || tokens[0] == "until")) ++expectations;
      execute(line);
    } catch (const Failure& f) {
      std::cerr << name << ":" << number << ": FAILED: " << line << "\n  " << f.what() << "\n";
      return 1;
    } catch (const Interrupted& i) {
      std::cerr << name << ":" << number << ": stopped: " << line << "\n  " << i.what()
                << "; the lines from here on did not run\n";
      return 1;
    } catch (const ScriptError& e) {
      std::cerr << name << ":" << number << ": script error: " << line << "\n  " << e.what() << "\n";
      return 2;
    } catch (const MissingReference& e) {
      std::cerr << name << ":" << number << ": FAILED: " << line << "\n  " << e.what() << "\n";
      return 1;
    } catch (const std::exception& e) {
      std::cerr << name << ":" << number << ": script error: " << line << "\n  " << e.what() << "\n";
      return 2;
    }
  }
  if (expectations == 0) {
    // A script that checks nothing passes whatever the game does.
    std::cerr << name << ": script error: no expect or until line; the script checks nothing\n";
    return 2;
  }
  std::cout << name << ": ok (" << expectations << " expectations)\n";
  return 0;
}

// A file that cannot be read gives 2, the same as a script error. Directories are tested for first
// because on some systems opening one succeeds and only the reading fails.
int Runner::runFile(const std::string& file) {
  std::error_code ec;
  auto status = fs::status(file, ec);
  if (ec || !fs::exists(status)) {
    std::cerr << file << ": cannot open the script: no such file\n";
    return 2;
  }
  if (fs::is_directory(status)) {
    std::cerr << file << ": cannot open the script: it is a directory\n";
    return 2;
  }
  // Binary mode keeps line ends as they are; a carriage return left at the end of a line is a
  // blank to tokenize.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << file << ": cannot open the script: " << std::generic_category().message(errno) << "\n";
    return 2;
  }
  std::string text;
  // A short last block makes read fail although it delivered bytes, so gcount is tested too: 5000
  // bytes arrive as 4096 and then 904.
  char buf[4096];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) text.append(buf, static_cast<std::size_t>(in.gcount()));
  // Reaching the end also puts the stream in a failed state, so bad is the test that singles out a
  // real read error.
  if (in.bad()) {
    std::cerr << file << ": cannot read the script\n";
    return 2;
  }
  return runText(text, file);
}

// Registers the roots for scenes, time, the app and the log; the built-in commands are handled in
// execute instead. It has to run before a script uses these names. Each lambda reads its source
// when evaluated, so until gets a fresh value on each check.
void registerCoreCommands() {
  addRoot("scene.index", 0, [](Context&, const Args&) { return Value::of(static_cast<double>(SceneManager::activeSceneIndex()), true); });
  addRoot("scene.name", 0, [](Context&, const Args&) { return Value::of(SceneManager::activeSceneName()); });
  addRoot("scene.requested", 0, [](Context&, const Args&) { return Value::of(static_cast<double>(SceneManager::requestedIndex()), true); });
  addRoot("time.scale", 0, [](Context&, const Args&) { return Value::of(static_cast<double>(Time::timeScale())); });
  addRoot("time.game", 0, [](Context&, const Args&) { return Value::of(Engine::current().clock().time); });
  addRoot("time.real", 0, [](Context&, const Args&) { return Value::of(Engine::current().clock().unscaledTime); });
  addRoot("time.frame", 0, [](Context&, const Args&) { return Value::of(static_cast<double>(Time::frameCount()), true); });
  addRoot("wallclock.now", 0, [](Context&, const Args&) { return Value::of(WallClock::formatUtc(WallClock::now())); });
  addRoot("app.opened", 0, [](Context&, const Args&) { return Value::of(App::lastOpenedAddress()); });
  addRoot("app.quit", 0, [](Context&, const Args&) { return Value::of(App::quitRequested()); });
  addRoot("log.count", 1, [](Context& ctx, const Args& a) {
    // The counts belong to Runner, not to Context, hence the cast. a[0] exists because
    // evaluateOperand checks the argument count first, and it arrives unquoted, just like the key
    // that watchLog stored.
    auto* runner = dynamic_cast<Runner*>(&ctx);
    if (!runner) throw ScriptError("log.count is read by the script runner only");
    return Value::of(static_cast<double>(runner->logLineCount(a[0])), true);
  });
}

}  // namespace platform::scenario

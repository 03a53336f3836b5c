#pragma once
// Scenario scripts drive a headless run line by line (see README "Scenario scripts").
// Each subsystem registers its own commands and expression roots here:
//
//   scenario::addCommand("click", "click PATH", [](scenario::Context& ctx, const scenario::Args& a) {...});
//   scenario::addRoot("store.int", 1, [](scenario::Context& ctx, const scenario::Args& a) { return Value::of(...); });
//
// A command throws scenario::ScriptError for a malformed line (exit 2) and
// scenario::Failure when what it checks does not hold (exit 1). A path that names no live
// object is a script error too (MissingObject), except while `until` waits for it to appear.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/reflection.h"

namespace platform::scenario {

using Args = std::vector<std::string>;

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// "@nope", "/No/Such", ":Type" with none live, "/Canvas:Type" on an object without one.
class MissingObject : public ScriptError {
 public:
  using ScriptError::ScriptError;
};

// The longest stretch one `run`, `until` or `hold` may cover: a day of simulated time. Anything
// longer (1e308s, inf) is a typo, not a test.
inline constexpr double kMaxScriptSeconds = 24 * 3600;

class Context {
 public:
  virtual ~Context() = default;
  // Advance the simulated clock.
  virtual void runFrames(int frames) = 0;
  virtual void runSeconds(double seconds) = 0;
  // Resolves "@id", "/Abs/Path", ":Type", ":Type#3", with ":Type" and ".field" chains; throws
  // ScriptError (MissingObject when the path names nothing live).
  virtual Value evaluatePath(std::string_view path) = 0;
  // Resolves a path that must name an object (or a component's object).
  virtual GameObject& objectAt(std::string_view path) = 0;
  // Parses a duration: "0.5s", "0.5" (seconds), "500ms", "2m", "1h"; a finite number from 0 to
  // kMaxScriptSeconds, or a ScriptError.
  virtual double parseSeconds(std::string_view text) = 0;
  virtual const std::string& dataDir() const = 0;
};

using Command = std::function<void(Context&, const Args&)>;
using Root = std::function<Value(Context&, const Args&)>;

void addCommand(std::string name, std::string usage, Command fn);
// A root takes `argCount` whitespace-separated tokens after it: `store.int Coins`.
void addRoot(std::string name, int argCount, Root fn);

struct CommandEntry {
  std::string usage;
  Command fn;
};
struct RootEntry {
  int argCount = 0;
  Root fn;
};
const CommandEntry* findCommand(std::string_view name);
const RootEntry* findRoot(std::string_view name);

}  // namespace platform::scenario

#pragma once
// Runs a scenario script against a headless game process. Exit codes: 0 every expectation
// held, 1 an expectation failed, 2 the script itself is wrong (including a script that cannot
// be read and one that checks nothing).
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app/game_process.h"
#include "platform/app/scenario.h"

namespace platform::scenario {

// What a scripted run in a window puts around the engine: each simulated frame is also drawn and
// shown, and `screenshot` pictures the current one. Headless runs have none.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Runs one engine frame of `realDelta` seconds and shows it; throws Interrupted when the
  // window has been closed.
  virtual void frame(double realDelta) = 0;
  // Writes the current frame, as drawn, to `file` (an absolute path, checked by the runner) as
  // a PNG; throws ScriptError when it cannot.
  virtual void screenshot(const std::string& file) = 0;
};

// The run was stopped from outside (its window closed) before the script ended: exit 1.
class Interrupted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Runner final : public Context {
 public:
  explicit Runner(GameProcess& process);
  ~Runner() override;
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;
  int runFile(const std::string& file);
  int runText(const std::string& text, const std::string& name);
  // Frames go through `presenter` (a window) instead of straight to the engine; null: headless.
  void setPresenter(Presenter* presenter) { presenter_ = presenter; }

  // Context
  void runFrames(int frames) override;
  void runSeconds(double seconds) override;
  Value evaluatePath(std::string_view path) override;
  GameObject& objectAt(std::string_view path) override;
  double parseSeconds(std::string_view text) override;
  const std::string& dataDir() const override;

  // Evaluates a whole expression ("store.int Coins == 500"); for tests of the runner.
  bool evaluateCondition(const std::string& expr, std::string* explanation = nullptr);
  Value evaluateOperand(const std::vector<std::string>& tokens);

  // How many log lines since the script began contained `text`. Only the texts the script
  // names after `log.count` are counted (it is read whole before it runs), so a long script
  // keeps a number per text, not every line.
  long long logLineCount(const std::string& text) const;

 private:
  void execute(const std::string& line);
  // Runs a command that reaches game code directly; a callback error it causes outside the
  // frames it plays out fails the script, as an exception in a called method would.
  template <class F>
  void reachingGameCode(const std::string& what, F&& fn);
  void watchLog(const std::string& text);
  void stopWatchingLog();

  void screenshot(const Args& args);

  GameProcess& process_;
  Presenter* presenter_ = nullptr;
  std::map<std::string, long long, std::less<>> logCounts_;
  int logSink_ = -1;
  bool inFrames_ = false;
  int frameErrors_ = 0;       // callback errors raised inside runFrames, by the engine's count
  std::string commandError_;  // the last error line logged by the current command outside frames
};

// Splits a line into tokens: words, "quoted texts" (quotes kept), [bracketed lists].
std::vector<std::string> tokenize(const std::string& line);
// Registers the runner's own commands and roots (run, until, expect, scene.index, ...).
void registerCoreCommands();

}  // namespace platform::scenario

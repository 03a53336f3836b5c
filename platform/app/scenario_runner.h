#pragma once
// Runs a scenario script against a headless game process. Exit codes: 0 every expectation
// held, 1 an expectation failed, 2 the script itself is wrong.
#include <string>
#include <vector>

#include "platform/app/game_process.h"
#include "platform/app/scenario.h"

namespace platform::scenario {

class Runner final : public Context {
 public:
  explicit Runner(GameProcess& process);
  int runFile(const std::string& file);
  int runText(const std::string& text, const std::string& name);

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

 private:
  void execute(const std::string& line);
  GameProcess& process_;
};

// Splits a line into tokens: words, "quoted texts" (quotes kept), [bracketed lists].
std::vector<std::string> tokenize(const std::string& line);
// Registers the runner's own commands and roots (run, until, expect, scene.index, ...).
void registerCoreCommands();

}  // namespace platform::scenario

/*
 * Keeps two name-keyed tables, one of script commands and one of expression roots, that other code
 * fills and the script runner reads. Each table is a function-local static built on first use, so
 * registration works in any order; adding a name again replaces its entry.
 */
#include "platform/app/scenario.h"

#include <map>

namespace platform::scenario {
namespace {
std::map<std::string, CommandEntry, std::less<>>& commands() {
  static std::map<std::string, CommandEntry, std::less<>> c;
  return c;
}
std::map<std::string, RootEntry, std::less<>>& roots() {
  static std::map<std::string, RootEntry, std::less<>> r;
  return r;
}
}  // namespace

void addCommand(std::string name, std::string usage, Command fn) { commands()[std::move(name)] = {std::move(usage), std::move(fn)}; }
void addRoot(std::string name, int argCount, Root fn) { roots()[std::move(name)] = {argCount, std::move(fn)}; }

const CommandEntry* findCommand(std::string_view name) {
  auto it = commands().find(name);
  return it == commands().end() ? nullptr : &it->second;
}
const RootEntry* findRoot(std::string_view name) {
  auto it = roots().find(name);
  return it == roots().end() ? nullptr : &it->second;
}

}  // namespace platform::scenario

#pragma once

namespace precinct {
// Registers every module of the build: component types, scenario commands, app modules.
void registerModules();
}  // namespace precinct

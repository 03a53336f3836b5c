#pragma once
// YAML text loaded with its aliases held in check. yaml-cpp shares an aliased node instead of
// copying it, so a few lines can describe a tree far larger than the file, or one that holds
// itself; whoever walks such a tree then runs out of time, memory or stack. Scene files,
// templates, assets.yaml and the settings file come from outside, so they are loaded through here.
#include <yaml-cpp/yaml.h>

#include <cstddef>
#include <string_view>

namespace platform {

struct YamlBounds {
  // Alias references as the walker will meet them: an alias inside an aliased node counts
  // once for every use of the outer one.
  std::size_t aliasUses = 10000;
  // Lists and mappings inside one another, aliases expanded.
  std::size_t depth = 200;
};

// Parses the first document of `text`. An alias that refers back into the node that holds it,
// or an expansion past `bounds`, throws YAML::ParserException marked at the alias (or the
// node) that crossed the line, so callers report it as they report any other YAML error.
YAML::Node loadBounded(std::string_view text, const YamlBounds& bounds = {});

}  // namespace platform

/*
 * Keeps the names of the 32 layers and a bit matrix of which pairs collide, and fills both from a
 * YAML file. Both tables are function-local statics, so they exist from the first call that needs
 * them. load() starts from reset(), reads the names first and the ignored pairs second, because a
 * pair may refer to a layer by name. Whatever it cannot accept goes to fail(), which throws.
 */
#include "platform/physics/physics_settings.h"

#include <yaml-cpp/yaml.h>

#include <filesystem>
#include <stdexcept>

namespace platform {
namespace {

[[noreturn]] void fail(const std::string& file, const YAML::Mark& mark, const std::string& what) {
  std::string where = file;
  if (!mark.is_null()) where += ":" + std::to_string(mark.line + 1) + ":" + std::to_string(mark.column + 1);
  throw std::runtime_error(where + ": " + what);
}

}  // namespace

std::array<uint32_t, 32>& PhysicsSettings::matrix() {
  static std::array<uint32_t, 32> m = [] {
    std::array<uint32_t, 32> all;
    // With all bits set, every layer collides with every other before a file has been loaded.
    all.fill(~0u);
    return all;
  }();
  return m;
}

std::array<std::string, 32>& PhysicsSettings::names() {
  static std::array<std::string, 32> n;
  return n;
}

void PhysicsSettings::setLayersCollide(int a, int b, bool collide) {
  // A layer out of range is ignored here, and layersCollide() answers true for it.
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  auto& m = matrix();
  auto bit = [](int i) { return 1u << i; };
  if (collide) {
    // Both rows are written to keep the matrix symmetric: pair 3 and 5 is bit 5 of row 3 and bit 3
    // of row 5.
    m[static_cast<std::size_t>(a)] |= bit(b);
    m[static_cast<std::size_t>(b)] |= bit(a);
  } else {
    m[static_cast<std::size_t>(a)] &= ~bit(b);
    m[static_cast<std::size_t>(b)] &= ~bit(a);
  }
}

void PhysicsSettings::reset() {
  matrix().fill(~0u);
  names().fill({});
  names()[0] = "Default";
}

// layers: {NUMBER: NAME}; ignore: [[A, B], ...] with layer numbers or names.
void PhysicsSettings::load(const std::string& file) {
  reset();
  if (!std::filesystem::exists(file)) return;
  YAML::Node root;
  try {
    root = YAML::LoadFile(file);
  } catch (const YAML::Exception& e) {
    fail(file, e.mark, e.msg);
  }
  // An empty file parses to a null node, not a mapping, so it is refused too.
  if (!root.IsMap()) fail(file, root.Mark(), "expected a mapping with layers and ignore");
  for (auto it : root) {
    const std::string key = it.first.Scalar();
    if (key != "layers" && key != "ignore") fail(file, it.first.Mark(), "unknown key \"" + key + "\" (expected layers or ignore)");
  }
  std::array<std::string, 32> loaded;
  loaded[0] = "Default";
  if (YAML::Node layers = root["layers"]) {
    if (!layers.IsMap()) fail(file, layers.Mark(), "layers: expected a mapping of layer number to name");
    for (auto it : layers) {
      int n = -1;
      try {
        // A key that is no number leaves n at -1, and the range check below reports it.
        n = it.first.as<int>();
      } catch (const YAML::Exception&) {
      }
      if (n < 0 || n > 31) fail(file, it.first.Mark(), "layers: expected a layer number from 0 to 31, found " + it.first.Scalar());
      if (!it.second.IsScalar() || it.second.Scalar().empty())
        fail(file, it.second.Mark(), "layers: expected a name for layer " + std::to_string(n));
      for (int k = 0; k < 32; ++k)
        if (k != n && loaded[static_cast<std::size_t>(k)] == it.second.Scalar())
          fail(file, it.second.Mark(), "layers: the name " + it.second.Scalar() + " is also layer " + std::to_string(k));
      loaded[static_cast<std::size_t>(n)] = it.second.Scalar();
    }
  }
  auto layerOf = [&](const YAML::Node& n) {
    if (!n.IsScalar()) fail(file, n.Mark(), "ignore: expected a layer number or name");
    // Names are tried before numbers: if layer 3 is named "7", the entry 7 means layer 3.
    for (int k = 0; k < 32; ++k)
      if (!loaded[static_cast<std::size_t>(k)].empty() && loaded[static_cast<std::size_t>(k)] == n.Scalar()) return k;
    try {
      int v = n.as<int>();
      if (v >= 0 && v <= 31) return v;
    } catch (const YAML::Exception&) {
    }
    fail(file, n.Mark(), "ignore: no layer " + n.Scalar());
  };
  names() = loaded;
  if (YAML::Node ignore = root["ignore"]) {
    if (!ignore.IsSequence()) fail(file, ignore.Mark(), "ignore: expected a list of [layer, layer] pairs");
    for (auto pair : ignore) {
      if (!pair.IsSequence() || pair.size() != 2) fail(file, pair.Mark(), "ignore: expected a pair [layer, layer]");
      setLayersCollide(layerOf(pair[0]), layerOf(pair[1]), false);
    }
  }
}

}  // namespace platform

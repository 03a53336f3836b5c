/*
 * Turns a YAML list of weapons into checked WeaponStats records and stops at the first problem
 * with a std::runtime_error that says where it is. load parses the file, refuses keys outside
 * kFields, then pulls the fields through a Reader, whose helpers check type and lower bound; the
 * upper limit and the check between two fields sit in load itself. shipped runs load on the
 * content folder's table and keeps one result per folder for the life of the process.
 */
#include "platform/packages/shooter/weapon_table.h"

#include <yaml-cpp/yaml.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "platform/core/assets.h"

namespace platform {
namespace {

[[noreturn]] void fail(const std::string& file, const YAML::Mark& mark, const std::string& what) {
  std::string where = file;
  if (mark.line >= 0) where += ":" + std::to_string(mark.line + 1);
  throw std::runtime_error(where + ": " + what);
}

// Holds references to the file name and the entry, so it must not outlive the loop pass that made
// it.
struct Reader {
  const std::string& file;
  const YAML::Node& entry;
  std::string weapon;

  const YAML::Node need(const char* key) const {
    // On a const node the lookup adds nothing to the entry, and a missing key gives a node that
    // tests false. That node has no position of its own, so the error uses the entry's mark.
    YAML::Node n = entry[key];
    if (!n) fail(file, entry.Mark(), "weapon \"" + weapon + "\": missing field \"" + key + "\"");
    if (!n.IsScalar()) fail(file, n.Mark(), "weapon \"" + weapon + "\": field \"" + key + "\" must be a value");
    return n;
  }
  float number(const char* key, float min, bool above) const {
    YAML::Node n = need(key);
    float v;
    try {
      // fail never returns, so v is set whenever the code after the catch runs.
      v = n.as<float>();
    } catch (const YAML::Exception&) {
      fail(file, n.Mark(), "weapon \"" + weapon + "\": field \"" + key + "\" must be a number, found \"" + n.Scalar() + "\"");
    }
    // YAML can spell infinity and NaN as valid floats, so those are refused first. `above` makes
    // the bound exclusive: with min 0, damage 0 is refused while spread 0 passes.
    if (!std::isfinite(v) || (above ? v <= min : v < min))
      fail(file, n.Mark(), "weapon \"" + weapon + "\": field \"" + key + "\" must be " + (above ? "above " : "at least ") +
                               std::to_string(min) + ", found " + n.Scalar());
    return v;
  }
  int whole(const char* key, int min) const {
    YAML::Node n = need(key);
    int v;
    try {
      // The conversion must use up the whole text, so "2.5" is refused instead of being cut to 2.
      v = n.as<int>();
    } catch (const YAML::Exception&) {
      fail(file, n.Mark(), "weapon \"" + weapon + "\": field \"" + key + "\" must be a whole number, found \"" + n.Scalar() + "\"");
    }
    if (v < min)
      fail(file, n.Mark(), "weapon \"" + weapon + "\": field \"" + key + "\" must be at least " + std::to_string(min) +
                               ", found " + n.Scalar());
    return v;
  }
  bool flag(const char* key) const {
    YAML::Node n = need(key);
    try {
      return n.as<bool>();
    } catch (const YAML::Exception&) {
      fail(file, n.Mark(), "weapon \"" + weapon + "\": field \"" + key + "\" must be true or false, found \"" + n.Scalar() + "\"");
    }
  }
};

// Must name the same fields that load reads: one that load requires but this list lacks could
// never be supplied, since its key would be refused as unknown.
const char* const kFields[] = {"name",   "damage", "pellets",  "interval", "automatic", "magazine", "reserve",
                               "maxReserve", "reloadTime", "spread", "moveSpread", "bloom", "maxBloom", "recoil",
                               "zoomFov", "scope", "sway", "range", "clip"};

}  // namespace

// Every field is required, so the defaults in WeaponStats never stand in for something the file
// leaves out.
std::vector<WeaponStats> WeaponTable::load(const std::string& file) {
  YAML::Node root;
  try {
    root = YAML::LoadFile(file);
  } catch (const YAML::BadFile&) {
    throw std::runtime_error(file + ": cannot be read");
  } catch (const YAML::ParserException& e) {
    fail(file, e.mark, e.msg);
  }
  YAML::Node list = root["weapons"];
  if (!list || !list.IsSequence()) fail(file, root.Mark(), "expected a list \"weapons\"");
  std::vector<WeaponStats> out;
  for (const YAML::Node& e : list) {
    if (!e.IsMap()) fail(file, e.Mark(), "each weapon must be a mapping");
    // Runs before the fields are read, so a misspelt "magazin" is reported as unknown, at its own
    // line, and not as a missing "magazine".
    for (auto kv : e) {
      std::string key = kv.first.Scalar();
      bool known = false;
      for (const char* f : kFields) known = known || key == f;
      if (!known) fail(file, kv.first.Mark(), "unknown weapon field \"" + key + "\"");
    }
    // Until the name is read, errors call the weapon by its place in the list, counted from 1: the
    // second entry is "#2".
    Reader r{file, e, "#" + std::to_string(out.size() + 1)};
    WeaponStats s;
    s.name = r.need("name").Scalar();
    r.weapon = s.name;
    s.damage = r.number("damage", 0, true);
    s.pellets = r.whole("pellets", 1);
    // Zero is refused because WeaponStats::rate divides by the interval.
    s.interval = r.number("interval", 0, true);
    s.automatic = r.flag("automatic");
    s.magazine = r.whole("magazine", 1);
    s.reserve = r.whole("reserve", 0);
    s.maxReserve = r.whole("maxReserve", 0);
    if (s.reserve > s.maxReserve)
      fail(file, e["reserve"].Mark(), "weapon \"" + s.name + "\": reserve is more than maxReserve");
    s.reloadTime = r.number("reloadTime", 0, true);
    s.spread = r.number("spread", 0, false);
    s.moveSpread = r.number("moveSpread", 0, false);
    s.bloom = r.number("bloom", 0, false);
    s.maxBloom = r.number("maxBloom", 0, false);
    s.recoil = r.number("recoil", 0, false);
    s.zoomFov = r.number("zoomFov", 1, false);
    if (s.zoomFov >= 179) fail(file, e["zoomFov"].Mark(), "weapon \"" + s.name + "\": zoomFov must be below 179");
    s.scope = r.flag("scope");
    s.sway = r.number("sway", 0, false);
    s.range = r.number("range", 0, true);
    s.clip = r.need("clip").Scalar();
    out.push_back(std::move(s));
  }
  if (out.empty()) fail(file, list.Mark(), "the weapon list is empty");
  return out;
}

// Map entries do not move when others are added, so a returned reference stays valid after the
// content folder changes. If load throws, nothing is stored and the next call reads the file
// again.
const std::vector<WeaponStats>& WeaponTable::shipped() {
  static std::map<std::string, std::vector<WeaponStats>> byFolder;
  const std::string dir = Assets::contentDir();
  auto it = byFolder.find(dir);
  if (it == byFolder.end()) it = byFolder.emplace(dir, load((std::filesystem::path(dir) / "weapons.yaml").string())).first;
  return it->second;
}

}  // namespace platform

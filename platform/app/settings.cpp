#include "platform/app/settings.h"

#include <yaml-cpp/yaml.h>

#include <filesystem>
#include <map>

#include "platform/core/log.h"

namespace platform {
namespace {

struct SettingsState {
  std::string file;
  std::map<std::string, std::string, std::less<>> values;   // from the file, flattened
  std::map<std::string, std::string, std::less<>> overrides;
};

SettingsState& state() {
  static SettingsState s;
  return s;
}

void flatten(const YAML::Node& n, const std::string& prefix, std::map<std::string, std::string, std::less<>>& out) {
  if (n.IsMap()) {
    for (auto it = n.begin(); it != n.end(); ++it)
      flatten(it->second, prefix.empty() ? it->first.Scalar() : prefix + "." + it->first.Scalar(), out);
  } else if (n.IsScalar()) {
    out[prefix] = n.Scalar();
  } else if (n.IsSequence()) {
    // Lists (key bindings) are kept as comma-separated text.
    std::string joined;
    for (auto e : n)
      if (e.IsScalar()) joined += (joined.empty() ? "" : ",") + e.Scalar();
    out[prefix] = joined;
  }
}

const std::string* lookup(std::string_view key) {
  auto& s = state();
  if (auto it = s.overrides.find(key); it != s.overrides.end()) return &it->second;
  if (auto it = s.values.find(key); it != s.values.end()) return &it->second;
  return nullptr;
}

}  // namespace

void Settings::load(const std::string& file) {
  auto& s = state();
  s.file = file;
  s.values.clear();
  if (!std::filesystem::exists(file)) return;
  try {
    flatten(YAML::LoadFile(file), "", s.values);
  } catch (const YAML::Exception& e) {
    log::errorf("{}:{}: settings ignored: {}", file, e.mark.line + 1, e.msg);
    s.values.clear();
  }
}

const std::string& Settings::file() { return state().file; }

std::string Settings::getString(std::string_view key, std::string_view fallback) {
  const std::string* v = lookup(key);
  return v ? *v : std::string(fallback);
}

double Settings::getNumber(std::string_view key, double fallback) {
  const std::string* v = lookup(key);
  if (!v) return fallback;
  try {
    std::size_t used = 0;
    double d = std::stod(*v, &used);
    if (used == v->size()) return d;
  } catch (const std::exception&) {
  }
  log::warnf("setting {} = '{}' is not a number; using {}", key, *v, fallback);
  return fallback;
}

bool Settings::getBool(std::string_view key, bool fallback) {
  const std::string* v = lookup(key);
  if (!v) return fallback;
  if (*v == "true" || *v == "yes" || *v == "1") return true;
  if (*v == "false" || *v == "no" || *v == "0") return false;
  log::warnf("setting {} = '{}' is not true or false; using {}", key, *v, fallback ? "true" : "false");
  return fallback;
}

bool Settings::has(std::string_view key) { return lookup(key) != nullptr; }

void Settings::set(std::string_view key, std::string value) { state().overrides[std::string(key)] = std::move(value); }

void Settings::clear() {
  state().overrides.clear();
  state().values.clear();
}

}  // namespace platform

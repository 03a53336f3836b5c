/*
 * Reads a YAML mapping into dotted text keys and answers typed lookups from them. One process-wide
 * state holds two maps, what the last load read and what was set during the run, and every lookup
 * tries the second first. Values stay text until a getter converts them, so a bad number or switch
 * is reported when it is read, not when the file loads.
 */
#include "platform/app/settings.h"

#include <yaml-cpp/yaml.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <iterator>
#include <optional>
#include <system_error>

#include "platform/core/log.h"
#include "platform/scene_file/bounded_yaml.h"

namespace platform {
namespace {

struct SettingsState {
  std::string file;
  std::map<std::string, std::string, std::less<>> values;   // from the file, flattened
  std::map<std::string, std::string, std::less<>> overrides;
};

// Built on the first call, so settings can be used while other files' statics are still being set
// up.
SettingsState& state() {
  static SettingsState s;
  return s;
}

// Recurses with the path so far as `prefix`: a map `ads` holding `fill_rate: 0.5` ends up as
// "ads.fill_rate" = "0.5". A key with a null value matches no branch and is not stored, so its
// reader gets the fallback.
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

// The pointer leads into one of the maps and lasts only until that entry is cleared, so callers
// copy the text at once.
const std::string* lookup(std::string_view key) {
  auto& s = state();
  if (auto it = s.overrides.find(key); it != s.overrides.end()) return &it->second;
  if (auto it = s.values.find(key); it != s.values.end()) return &it->second;
  return nullptr;
}

// The file's text, or why it cannot be had (empty when there is no file at all).
std::optional<std::string> readSettingsText(const std::string& file, std::string& why) {
  std::error_code ec;
  auto status = std::filesystem::status(file, ec);
  // Must come before the test of `ec`, which may also be set for a missing file; `why` then stays
  // empty and load() says nothing.
  if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
  if (ec) {
    why = ec.message();  // a folder on the way that is not ours to read
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(status)) {
    why = std::filesystem::is_directory(status) ? "it is a folder, not a file" : "it is not a regular file";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text;
  if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) {
    why = "it cannot be read";
    return std::nullopt;
  }
  return text;
}

}  // namespace

void Settings::load(const std::string& file) {
  auto& s = state();
  s.file = file;
  // Cleared before reading, so a missing or unreadable file leaves nothing from an earlier load.
  // Overrides are kept.
  s.values.clear();
  std::string why;
  std::optional<std::string> text = readSettingsText(file, why);
  if (!text) {
    if (!why.empty()) log::warnf("{}: settings ignored, running on the defaults: {}", file, why);
    return;
  }
  try {
    flatten(scene_file::loadBounded(*text), "", s.values);
  } catch (const YAML::Exception& e) {
    // The parser counts lines and columns from 0; the log counts from 1.
    log::errorf("{}:{}:{}: settings ignored, running on the defaults: {}", file, e.mark.line + 1, e.mark.column + 1, e.msg);
    // An exception midway through flatten() may leave some keys stored; the file applies whole or
    // not at all.
    s.values.clear();
  }
}

const std::string& Settings::file() { return state().file; }

std::string Settings::getString(std::string_view key, std::string_view fallback) {
  const std::string* v = lookup(key);
  return v ? *v : std::string(fallback);
}

double Settings::getNumber(std::string_view key, double fallback, double min, double max) {
  const std::string* v = lookup(key);
  if (!v) return fallback;
  double d = std::numeric_limits<double>::quiet_NaN();
  try {
    std::size_t used = 0;
    d = std::stod(*v, &used);
    // stod stops at the first character it cannot use: "12px" gives 12 with 2 of 4 characters
    // used, and is refused.
    if (used != v->size()) d = std::numeric_limits<double>::quiet_NaN();
  } catch (const std::exception&) {  // not a number, or beyond what a double holds
  }
  // Both bounds are included. The finite test is needed because stod accepts "inf" and "nan".
  if (std::isfinite(d) && d >= min && d <= max) return d;
  log::warnf("setting {} = '{}' is not a number from {} to {}; using {}", key, *v, min, max, fallback);
  return fallback;
}

double Settings::getNumber(std::string_view key, double fallback) {
  // lowest() is the most negative double; min() would be the smallest positive one and refuse
  // zero.
  return getNumber(key, fallback, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
}

bool Settings::getBool(std::string_view key, bool fallback) {
  const std::string* v = lookup(key);
  if (!v) return fallback;
  // Matching is exact, so "True" is warned about and reads as the fallback.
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

std::vector<std::pair<std::string, std::string>> Settings::entries() {
  std::map<std::string, std::string, std::less<>> all = state().values;
  for (const auto& [k, v] : state().overrides) all[k] = v;
  return {all.begin(), all.end()};
}

}  // namespace platform

#pragma once
// User settings: ~/.config/precinct/settings.yaml (or --settings FILE), a flat or nested YAML
// mapping read as dotted keys ("ads.fill_rate"). Every key has a built-in default at its use.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class Settings {
 public:
  // Missing file: defaults only. A file that cannot be read (no access, a folder, not a file)
  // or does not parse is logged with its file (and line) and ignored: the run goes on with the
  // defaults. Never throws.
  static void load(const std::string& file);
  static const std::string& file();
  static std::string getString(std::string_view key, std::string_view fallback);
  // A finite number from `min` to `max`. Anything else (not a number, NaN, infinite, out of
  // range) is logged and reads as `fallback`. Every numeric setting names its range here.
  static double getNumber(std::string_view key, double fallback, double min, double max);
  // Any finite number.
  static double getNumber(std::string_view key, double fallback);
  static bool getBool(std::string_view key, bool fallback);
  static bool has(std::string_view key);
  // Overrides for this run (command line, tests, scenarios).
  static void set(std::string_view key, std::string value);
  static void clear();
  // Every key in effect (file values with this run's overrides over them), sorted by key.
  static std::vector<std::pair<std::string, std::string>> entries();
};

}  // namespace platform

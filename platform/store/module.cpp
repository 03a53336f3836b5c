/*
 * Connects the progress store to the app's start and stop and to scenario scripts. On start it
 * picks the backend: a SQLite file in the data directory, or null when there is no such directory.
 * The script values and the set command go through the static Store functions, so they act on
 * whichever backend is in use at that moment.
 */
#include "platform/store/module.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/app/app.h"
#include "platform/app/scenario.h"
#include "platform/core/log.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"

namespace platform::store {
namespace {

class StoreModule final : public AppModule {
 public:
  const char* name() const override { return "store"; }
  void start() override {
    if (App::dataDir().empty()) {
      log::warn("progress store: no data directory; progress lasts for this run only");
      Store::use(nullptr);
      return;
    }
    Store::use(std::make_unique<SqliteStore>((std::filesystem::path(App::dataDir()) / "progress.db").string()));
  }
  // Letting go of a SqliteStore runs its destructor, which tries once more to write unsaved
  // changes before it closes the file.
  void stop() override { Store::use(nullptr); }
};

std::string unquoted(const std::string& t) {
  // The length test keeps a lone quote mark from counting as both the opening and the closing one;
  // a bare pair of quotes becomes empty text.
  return t.size() >= 2 && t.front() == '"' && t.back() == '"' ? t.substr(1, t.size() - 2) : t;
}

void setCommand(scenario::Context&, const scenario::Args& a) {
  static const char* usage = "store set int|float|string KEY VALUE";
  if (a.size() < 4 || a[0] != "set") throw scenario::ScriptError(usage);
  const std::string& type = a[1];
  std::string key = unquoted(a[2]);
  std::string value = unquoted(a[3]);
  if (a.size() > 4) {
    if (type != "string") throw scenario::ScriptError(usage);
    for (std::size_t i = 4; i < a.size(); ++i) value += " " + a[i];  // an unquoted text of several words
  }
  if (type == "int") {
    int v = 0;
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // Both tests are needed: 2147483648 sets an error for being out of range, while 12abc parses
    // as 12 without error but stops before the end.
    if (ec != std::errc() || p != value.data() + value.size())
      throw scenario::ScriptError("store set int: '" + value + "' is not a whole number in integer range");
    Store::setInt(key, v);
  } else if (type == "float") {
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(value.c_str(), &end);
    // For empty text strtof returns 0 with end at the start, which is also the end, so emptiness
    // needs its own test. 1e50 overflows and sets ERANGE; errno is cleared beforehand so that an
    // older error is not mistaken for this one.
    if (value.empty() || end != value.c_str() + value.size() || errno == ERANGE || std::isnan(v))
      throw scenario::ScriptError("store set float: '" + value + "' is not a number");
    Store::setFloat(key, v);
  } else if (type == "string") {
    Store::setString(key, value);
  } else {
    throw scenario::ScriptError(std::string(usage) + " (unknown type '" + type + "')");
  }
}

}  // namespace

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  // Static because App is handed a bare pointer, which must stay good after this function returns.
  static StoreModule module;
  App::addModule(&module);
  scenario::addRoot("store.int", 1, [](scenario::Context&, const scenario::Args& a) {
    return Value::of(static_cast<double>(Store::getInt(a.at(0))), true);
  });
  scenario::addRoot("store.float", 1, [](scenario::Context&, const scenario::Args& a) {
    return Value::of(static_cast<double>(Store::getFloat(a.at(0))));
  });
  scenario::addRoot("store.string", 1,
                    [](scenario::Context&, const scenario::Args& a) { return Value::of(Store::getString(a.at(0))); });
  scenario::addRoot("store.has", 1,
                    [](scenario::Context&, const scenario::Args& a) { return Value::of(Store::hasKey(a.at(0))); });
  scenario::addCommand("store", "store set int|float|string KEY VALUE", setCommand);
}

}  // namespace platform::store

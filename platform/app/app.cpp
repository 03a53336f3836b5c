/*
 * Keeps the process-wide state behind App's static functions in one object that `state()` hands
 * out. The setters store values for later calls to read, and quitting is just a flag that callers
 * poll. Modules live in two lists: those registered, and those running in the order they started,
 * so starting can be repeated and stopping can walk backwards.
 */
#include "platform/app/app.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/core/log.h"

namespace platform {
namespace {

struct AppState {
  std::string dataDir;
  bool headless = true;
  Screen screen;
  int targetFrameRate = 60;
  bool quit = false;
  std::string lastAddress;
  std::function<bool(const std::string&)> opener;
  std::vector<AppModule*> modules;
  std::vector<AppModule*> started;
};

// Built on the first call, so a static initialiser in another source file can already use App.
AppState& state() {
  static AppState s;
  return s;
}

}  // namespace

const std::string& App::dataDir() { return state().dataDir; }

void App::setDataDir(std::string dir) {
  // With an error code the call reports failure without throwing; the path is stored even then.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) log::errorf("cannot create the data directory {}: {}", dir, ec.message());
  state().dataDir = std::move(dir);
}

bool App::headless() { return state().headless; }
void App::setHeadless(bool on) { state().headless = on; }
Screen App::screen() { return state().screen; }
void App::setScreen(Screen s) { state().screen = s; }
int App::targetFrameRate() { return state().targetFrameRate; }
// Zero or a negative rate falls back to 60: 30 stays 30, while 0 and -5 become 60.
void App::setTargetFrameRate(int fps) { state().targetFrameRate = fps > 0 ? fps : 60; }
void App::quit() { state().quit = true; }
bool App::quitRequested() { return state().quit; }
void App::clearQuit() { state().quit = false; }

bool App::openAddress(std::string_view url) {
  std::string u(url);
  bool web = u.rfind("https://", 0) == 0 || u.rfind("http://", 0) == 0;
  // Only web pages: anything else could start a program or open a local file.
  if (!web || u.find_first_of(" \t\r\n\"'`") != std::string::npos) {
    log::warnf("not opening '{}': only http and https addresses are opened", u);
    return false;
  }
  // Recorded before the opener runs, so the address is kept even when the opener returns false.
  state().lastAddress = u;
  if (state().opener) return state().opener(u);
  log::infof("open address {}", u);
  return true;
}

const std::string& App::lastOpenedAddress() { return state().lastAddress; }
void App::setAddressOpener(std::function<bool(const std::string&)> opener) { state().opener = std::move(opener); }

void App::addModule(AppModule* m) {
  auto& mods = state().modules;
  if (std::find(mods.begin(), mods.end(), m) == mods.end()) mods.push_back(m);
}

void App::startModules() {
  auto& s = state();
  // A module's `start` must not register a new module, since growing the list would invalidate
  // this loop.
  for (AppModule* m : s.modules) {
    if (std::find(s.started.begin(), s.started.end(), m) != s.started.end()) continue;
    m->start();
    s.started.push_back(m);
  }
}

void App::stopModules() {
  auto& s = state();
  while (!s.started.empty()) {
    AppModule* m = s.started.back();
    // Taken off the list before `stop` runs, so a nested call cannot stop it twice.
    s.started.pop_back();
    m->stop();
  }
}

}  // namespace platform

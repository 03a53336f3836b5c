#pragma once
// A headless game process for component tests: its own data directory per test, settings
// cleared, and boot/stop/restart as the game process does them (modules started and stopped
// around a fresh engine; the wall clock runs on across a relaunch).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/app/app.h"
#include "platform/app/settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/scene_file/scene_loader.h"

namespace precinct_test {

class AppTest : public ::testing::Test {
 protected:
  explicit AppTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    platform::log::setEcho(false);
    platform::Settings::clear();
    platform::App::setHeadless(true);
    platform::App::setScreen({});
    dir = std::filesystem::temp_directory_path() /
          (prefix_ + "-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    platform::App::setDataDir(dir.string());
  }
  void TearDown() override {
    stop();
    std::filesystem::remove_all(dir);
    platform::Settings::clear();
  }
  // Boots with the modules registered and the settings set so far.
  void boot() {
    engine = std::make_unique<platform::Engine>();
    platform::scene_file::install();
    platform::App::startModules();
  }
  void stop() {
    if (!engine) return;
    auto wall = platform::WallClock::now();
    platform::App::stopModules();
    engine.reset();
    platform::WallClock::set(wall);
  }
  // A new process on the same data directory.
  void restart() {
    stop();
    boot();
  }
  void frames(int n) { engine->runFrames(n); }
  void seconds(double s) { engine->runSeconds(s); }

  std::filesystem::path dir;
  std::unique_ptr<platform::Engine> engine;

 private:
  std::string prefix_;
};

}  // namespace precinct_test

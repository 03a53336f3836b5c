#pragma once
// A headless engine with the advertising and analytics services started as at boot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "game/services/admob_mediation_manager.h"
#include "game/services/module.h"
#include "game/services/rewarded_video_listenrer.h"
#include "platform/app/app.h"
#include "platform/app/settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/scene_file/scene_loader.h"

namespace game::testing {

// A screen offering a rewarded video.
class RewardScreen : public platform::Behaviour, public RewardedVideoListenrer {
 public:
  void RewardedVideoComplete() override {
    ++rewards;
    calledOn = std::this_thread::get_id();
  }
  int rewards = 0;
  std::thread::id calledOn;
};

class ServicesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::log::setEcho(false);
    platform::Settings::clear();
    platform::App::setHeadless(true);
    platform::App::setScreen({});
    dir = std::filesystem::temp_directory_path() /
          ("precinct-services-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    platform::App::setDataDir(dir.string());
    game::services::registerModule();
  }
  void TearDown() override {
    stop();
    std::filesystem::remove_all(dir);
    platform::Settings::clear();
  }
  // Boots with the settings set so far.
  void boot() {
    engine = std::make_unique<platform::Engine>();
    platform::scene_file::install();
    platform::App::startModules();
  }
  void stop() {
    if (!engine) return;
    platform::App::stopModules();
    engine.reset();
  }
  AdmobMediationManager* loadManager(const std::string& fields = "") {
    platform::scene_file::buildFromString("objects:\n  - name: Ads\n    components:\n      - type: AdmobMediationManager\n" +
                                          fields);
    return AdmobMediationManager::Instance();
  }
  RewardScreen* screen(const char* name) {
    return platform::GameObject::create(name)->addComponent<RewardScreen>();
  }
  void frames(int n) { engine->runFrames(n); }
  void seconds(double s) { engine->runSeconds(s); }

  std::filesystem::path dir;
  std::unique_ptr<platform::Engine> engine;
};

}  // namespace game::testing

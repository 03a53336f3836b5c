/*
 * Prepares tests that run the ads manager and reward listeners without a display. A derived test
 * calls boot() itself, so it can still change settings before the services start, and then adds a
 * manager and screens to the scene.
 */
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
#include "tests/support/app_test.h"

namespace game::testing {

// A screen offering a rewarded video.
class RewardScreen : public platform::Behaviour, public RewardedVideoListenrer {
 public:
  void RewardedVideoComplete() override {
    ++rewards;
    // Kept so a test can prove which thread paid the reward.
    calledOn = std::this_thread::get_id();
  }
  int rewards = 0;
  std::thread::id calledOn;
};

class ServicesFixture : public precinct_test::AppTest {
 protected:
  ServicesFixture() : AppTest("precinct-services") {}
  void SetUp() override {
    AppTest::SetUp();
    game::services::registerModule();
  }
  // `fields` continues the component's entry, so its lines need eight spaces of indentation. If an
  // earlier manager is still kept, that one is returned.
  AdmobMediationManager* loadManager(const std::string& fields = "") {
    platform::scene_file::buildFromString("objects:\n  - name: Ads\n    components:\n      - type: AdmobMediationManager\n" +
                                          fields);
    return AdmobMediationManager::Instance();
  }
  RewardScreen* screen(const char* name) {
    return platform::GameObject::create(name)->addComponent<RewardScreen>();
  }
};

}  // namespace game::testing

#pragma once
// A headless engine with the advertising service started, stepped at 1/60 s a frame.
#include <gtest/gtest.h>

#include <memory>

#include "platform/app/app.h"
#include "platform/app/settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/ads/ads_module.h"

namespace platform::testing {

class AdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    Settings::clear();
    App::setHeadless(true);
    App::setScreen(Screen{});
    engine = std::make_unique<Engine>();
  }
  void TearDown() override {
    ads::adsModule().stop();
    engine.reset();
    Settings::clear();
  }
  // Starts the service with the settings set so far.
  ads::Service& start() {
    ads::adsModule().start();
    return *ads::Service::current();
  }
  void frames(int n) { engine->runFrames(n); }
  void seconds(double s) { engine->runSeconds(s); }

  std::unique_ptr<Engine> engine;
};

}  // namespace platform::testing

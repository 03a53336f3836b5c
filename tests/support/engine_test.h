#pragma once
// A fresh engine per test, with the scene-file loader installed and log lines captured.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/scene_file/scene_loader.h"

namespace precinct_test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::log::setEcho(false);
    engine = std::make_unique<platform::Engine>();
    platform::scene_file::install();
  }
  void TearDown() override { engine.reset(); }

  // Headless frames at 1/60 s.
  void frames(int n) { engine->runFrames(n); }

  std::unique_ptr<platform::Engine> engine;
  platform::log::Capture logs;
};

}  // namespace precinct_test

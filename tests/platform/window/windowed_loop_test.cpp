#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <filesystem>

#include "platform/app/app.h"
#include "platform/core/assets.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/window/windowed_loop.h"
#include "tests/support/engine_test.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct Quitter : Behaviour {
  float after = 0.3f;
  void update() override {
    if (Time::realtimeSinceStartup() >= after) App::quit();
  }
  static void describe(Describe<Quitter>& d) { d.field("after", &Quitter::after); }
};

class WindowedLoop : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (!window::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    render::registerModule();
    registerType<Quitter>();
    Assets::clear();
    Assets::addMaterial({"red", {1, 0, 0, 1}});
    App::clearQuit();
    shot = fs::temp_directory_path() / ("windowed_" + std::to_string(::getpid()) + ".png");
    fs::remove(shot);
    scene_file::buildFromString(R"(
objects:
  - name: Env
    components: [{type: RenderEnvironment, ambientLight: [1, 1, 1]}]
  - name: Cam
    tag: MainCamera
    components: [{type: Camera, clearFlags: SolidColour, backgroundColour: [0, 0, 1]}]
  - name: Box
    position: [0, 0, 3]
    components: [{type: MeshRenderer, materials: ["material:red"]}]
)");
  }
  void TearDown() override {
    fs::remove(shot);
    App::clearQuit();
    App::setHeadless(true);
    EngineTest::TearDown();
  }
  fs::path shot;
};

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  std::array<int, 3> at(int x, int y) const {
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

Png readPng(const fs::path& file) {
  Png p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return p;
  image.format = PNG_FORMAT_RGBA;
  p.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) {
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
  }
  return p;
}

TEST_F(WindowedLoop, ScreenshotThenQuitAfterOnTheMeasuredClock) {
  window::WindowOptions o;
  o.width = 320;
  o.height = 240;
  o.screenshotAt = 0.2;
  o.screenshotFile = shot.string();
  o.quitAfter = 0.5;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(window::runWindowed(o), 0);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(took, 0.5);
  EXPECT_TRUE(logs.contains("written to"));
  Png png = readPng(shot);
  ASSERT_EQ(png.width, 320);
  ASSERT_EQ(png.height, 240);
  EXPECT_EQ(png.at(160, 120), (std::array<int, 3>{255, 0, 0}));  // the box
  EXPECT_EQ(png.at(5, 5), (std::array<int, 3>{0, 0, 255}));       // the background
  // The engine ran on real time, paced near 60 frames a second.
  EXPECT_GE(Time::realtimeSinceStartup(), 0.45f);
  EXPECT_GT(Time::frameCount(), 10u);
  EXPECT_LT(Time::frameCount(), 60u);
  EXPECT_FALSE(App::headless());
}

TEST_F(WindowedLoop, GameQuitEndsTheRunAndAMissingShotFileIsRefused) {
  GameObject::create("Q")->addComponent<Quitter>()->after = 0.1f;
  window::WindowOptions o;
  o.width = 200;
  o.height = 150;
  o.quitAfter = 5;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(window::runWindowed(o), 0);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);

  window::WindowOptions bad;
  bad.screenshotAt = 1;
  EXPECT_EQ(window::runWindowed(bad), 2);
  EXPECT_TRUE(logs.contains("needs a file"));
}

}  // namespace

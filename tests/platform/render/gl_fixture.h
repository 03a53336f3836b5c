#pragma once
// A hidden window with a GL context for tests that draw; skips when there is no display
// (./scripts/test runs these under xvfb-run with Mesa's software GL).
#include <gtest/gtest.h>

#include <memory>

#include "platform/app/app.h"
#include "platform/render/gl_renderer.h"
#include "platform/window/gl_window.h"
#include "tests/support/engine_test.h"

namespace precinct_test {

class GlTest : public EngineTest {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;

  void SetUp() override {
    EngineTest::SetUp();
    window = std::make_unique<platform::window::GlWindow>();
    platform::window::GlWindow::Options o;
    o.width = kWidth;
    o.height = kHeight;
    o.hidden = true;
    o.vsync = false;
    if (!window->open(o)) GTEST_SKIP() << "no display for GL tests: " << window->error();
    window->drawableSize(width, height);
    platform::App::setScreen({width, height, 96});
    renderer = std::make_unique<platform::GlRenderer>();
    ASSERT_TRUE(renderer->init()) << renderer->error();
  }
  void TearDown() override {
    engine.reset();
    renderer.reset();  // its GL objects go while the context still exists
    window.reset();
  }

  // Draws one frame and returns its pixels (RGBA, top row first).
  std::vector<uint8_t> draw() {
    renderer->render(width, height);
    return renderer->readPixels(width, height);
  }
  // The pixel at (x, y) counted from the top-left corner.
  static std::array<int, 4> at(const std::vector<uint8_t>& px, int w, int x, int y) {
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
  }
  std::array<int, 4> pixel(const std::vector<uint8_t>& px, int x, int y) const { return at(px, width, x, y); }

  std::unique_ptr<platform::window::GlWindow> window;
  std::unique_ptr<platform::GlRenderer> renderer;
  int width = kWidth, height = kHeight;
};

// Colour within `tolerance` per channel (RGB).
inline ::testing::AssertionResult near(std::array<int, 4> got, std::array<int, 3> want, int tolerance = 6) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[static_cast<std::size_t>(i)] - want[static_cast<std::size_t>(i)]) > tolerance)
      return ::testing::AssertionFailure() << "pixel (" << got[0] << ", " << got[1] << ", " << got[2] << ") is not near ("
                                           << want[0] << ", " << want[1] << ", " << want[2] << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace precinct_test

#pragma once
// Draws the loaded scenes with OpenGL 3.3 core, keeping to what OpenGL ES 3.0 also has so the
// same code serves the phone build. Needs a current GL context (the window's, or a test's).
//
// Per camera (ascending depth): clear as the camera says (the sky, a colour, depth only), then
// opaque meshes instanced by primitive kind, then transparent meshes back to front, lines and
// particles; after the last camera the canvases draw over everything.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class Camera;

struct FrameStats {
  int cameras = 0;
  int meshes = 0;
  int drawCalls = 0;
  int lines = 0;
  int particles = 0;
};

// Create and destroy it while its GL context is current (its GL objects go with it).
class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles shaders and uploads meshes; false (with the reason in error()) when the context
  // lacks what the renderer needs.
  bool init();
  const std::string& error() const { return error_; }

  // Renders every enabled camera into the current framebuffer of `width` x `height` pixels.
  void render(int width, int height);
  const FrameStats& stats() const { return stats_; }

  // Passes drawn after the cameras, in order (the canvases). They get the framebuffer size.
  using OverlayPass = std::function<void(int width, int height)>;
  void setOverlay(OverlayPass pass) { overlay_ = std::move(pass); }

  // The framebuffer's pixels, RGBA, top row first.
  std::vector<uint8_t> readPixels(int width, int height) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
  FrameStats stats_;
  OverlayPass overlay_;
};

// Writes RGBA pixels (top row first) as a PNG; false with a log line on failure.
bool writePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace platform

#pragma once
// Draws the loaded scenes with OpenGL 3.3 core, keeping to what OpenGL ES 3.0 also has so the
// same code serves the phone build. Needs a current GL context (the window's, or a test's).
//
// Per camera (ascending depth): the sun's shadow map (for a camera that clears colour; one that
// clears only depth, such as the first-person weapon view, reuses the last one), the clear the
// camera asks for, the static batches and the other opaque meshes instanced by primitive kind and
// texture, the sky behind them, transparent meshes back to front, lines and particles; after the
// last camera the canvases draw over everything. Lighting: the sun (its angle to the surface from
// the vertices, its shadow per pixel) plus ambient, times the base texture and tint, plus
// emissive, under fog by depth along the view.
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
  int meshes = 0;        // renderers drawn one by one (instanced), over all cameras
  int drawCalls = 0;     // every draw call, the shadow maps' included
  int shadowDrawCalls = 0;
  int shadowMaps = 0;
  int batchesDrawn = 0;  // static batches drawn, over all cameras
  int batchesCulled = 0; // static batches a camera skipped (outside its view, layer or fog)
  int staticBatches = 0; // static batches held
  int staticPieces = 0;  // static renderers merged into them
  int staticMerges = 0;  // times the static batches were built since init()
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

  // Side of the square area cell static pieces are merged by (metres; default 48).
  void setBatchCellSize(float metres);
  // Draw static renderers one by one like the others (for comparing against the batches).
  void setStaticBatching(bool on);

  // Textures that could not be used (each "where the material names it: what went wrong"); the
  // material draws its colour instead. Each is also logged once.
  const std::vector<std::string>& textureProblems() const;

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

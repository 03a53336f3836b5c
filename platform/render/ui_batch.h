#pragma once
// Draws interface quads: shapes (rectangles, rounded rectangles, circles, with fill amounts)
// computed per pixel so they stay crisp at any size, and glyphs from the font atlas. Quads are
// given as four world corners and drawn through one matrix per canvas (an orthographic pixel
// matrix for overlays, the camera's for camera and world canvases).
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class FontAtlas;

// A clip in framebuffer pixels from the bottom-left corner.
struct ScissorBox {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const ScissorBox&, const ScissorBox&) = default;
};

// An ellipse clip: the ellipse inscribed in the box (framebuffer pixels), with an edge
// `softness` pixels wide, keeping its inside or (inverted) its outside.
struct ClipOval {
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  float softness = 0;
  bool inverted = false;
  friend bool operator==(const ClipOval&, const ClipOval&) = default;
};

enum class FillMethod { None, Horizontal, Vertical, Radial90, Radial180, Radial360 };

struct ShapeStyle {
  Colour colour{1, 1, 1, 1};
  float cornerRadius = 0;  // in the quad's own units; circle: half the smaller side
  bool circle = false;
  FillMethod fill = FillMethod::None;
  float fillAmount = 1;
  int fillOrigin = 0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right, 2 top, 3 left
  bool fillClockwise = true;
};

class UiBatch {
 public:
  UiBatch();
  ~UiBatch();
  UiBatch(const UiBatch&) = delete;
  UiBatch& operator=(const UiBatch&) = delete;

  bool init(std::string& error);
  // Starts a canvas: everything until flush() goes through `viewProjection`.
  void begin(const mat4& viewProjection, bool depthTest);
  // corners: bottom-left, top-left, top-right, bottom-right; size: the quad's width and height
  // in its own units (for corner radii).
  void shape(const vec3 corners[4], vec2 size, const ShapeStyle& style);
  // A glyph: uv from the atlas (uvMin at the top-left corner).
  void glyph(const vec3 corners[4], vec2 uvMin, vec2 uvMax, const Colour& colour);
  void flush(FontAtlas* atlas);
  // Clips what the following flushes draw (null: nothing clipped); flush what is queued
  // before changing it.
  void setScissor(const ScissorBox* box);
  // Clips what the following flushes draw to an ellipse as well (null: no ellipse).
  void setClipEllipse(const ClipOval* oval);
  int drawCalls() const { return drawCalls_; }
  void resetStats() { drawCalls_ = 0; }

 private:
  struct Vertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
    float mode, radius, width, height;
    float fillMethod, fillAmount, fillOrigin, clockwise;
  };
  enum { kPlain, kGlyph, kShape };
  struct Program {
    unsigned id = 0;
    int viewProjection = -1, atlas = -1, clipBox = -1, clipEdge = -1;
  };
  // Consecutive quads of one program draw together; order between runs is kept.
  struct Run {
    int program;
    std::size_t first, count;
  };
  void push(int program, const Vertex q[4]);

  std::vector<Vertex> vertices_;
  std::vector<Run> runs_;
  mat4 viewProjection_{1};
  bool depthTest_ = false;
  bool scissored_ = false;
  ScissorBox scissor_;
  bool ovalled_ = false;
  ClipOval oval_;
  // Plain, glyph, shape; then the same three clipped to an ellipse.
  Program programs_[6];
  unsigned vao_ = 0, vbo_ = 0;
  long capacity_ = 0;
  int drawCalls_ = 0;
};

}  // namespace platform

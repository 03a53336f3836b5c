/*
 * Queues interface quads on the CPU and draws them with OpenGL in the order they were queued.
 * shape() and glyph() turn four corners into six vertices, and push() groups neighbours that use
 * the same shader program into runs. flush() uploads the vertices, draws run by run and empties
 * the queue. The order of calls is init() once with a GL context current, then for each canvas
 * begin(), the clips, the quads and flush(). Clips and the matrix are read at flush(), so they
 * hold for the whole queue, not just for quads added after them.
 */
#include "platform/render/ui_batch.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "platform/render/font_atlas.h"
#include "platform/render/gl_program.h"

namespace platform {
namespace {

// The locations 0 to 4 are the ones init() sets up through attrib(), so the two change together.
const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec4 aShape;  // mode, radius, width, height
layout(location = 4) in vec4 aFill;   // method, amount, origin, clockwise
uniform mat4 uViewProjection;
// Colour, shape and fill are the same over a quad: flat, so the rasteriser does not
// interpolate them for every pixel (a real cost on software GL).
out vec2 vUv;
flat out vec4 vColour;
flat out vec4 vShape;
flat out vec4 vFill;
void main() {
  vUv = aUv;
  vColour = aColour;
  vShape = aShape;
  vFill = aFill;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Three fragment programs, because a software rasteriser runs every branch of a shader for
// every pixel: plain rectangles (most of the screen) pay for nothing they do not use. Each is
// built a second time with CLIPPED defined, for what an ellipse mask clips.
const char* kClipSnippet = R"(
#ifdef CLIPPED
uniform vec4 uClipBox;   // min xy, max xy in framebuffer pixels
uniform vec2 uClipEdge;  // edge width in pixels, inverted (0 or 1)
// How much of the pixel the ellipse inscribed in the box keeps.
float clipCoverage() {
  vec2 centre = 0.5 * (uClipBox.xy + uClipBox.zw);
  vec2 radii = max(0.5 * (uClipBox.zw - uClipBox.xy), vec2(1e-3));
  vec2 q = (gl_FragCoord.xy - centre) / radii;
  float k = length(q);
  // Distance to the edge in pixels, to first order.
  float dist = (k - 1.0) * k / max(length(q / radii), 1e-6);
  float inside = clamp(0.5 - dist / max(uClipEdge.x, 1.0), 0.0, 1.0);
  return uClipEdge.y > 0.5 ? 1.0 - inside : inside;
}
#endif
)";

const char* kPlainFragment = R"(
flat in vec4 vColour;
out vec4 fragColour;
void main() {
  fragColour = vColour;
#ifdef CLIPPED
  fragColour.a *= clipCoverage();
  if (fragColour.a <= 0.0) discard;
#endif
}
)";

const char* kGlyphFragment = R"(
in vec2 vUv;
flat in vec4 vColour;
out vec4 fragColour;
uniform sampler2D uAtlas;
void main() {
  float a = vColour.a * texture(uAtlas, vUv).r;
#ifdef CLIPPED
  a *= clipCoverage();
#endif
  if (a <= 0.0) discard;
  fragColour = vec4(vColour.rgb, a);
}
)";

// `dist` is the signed distance to a rounded box, negative inside. For a 100 by 40 quad with
// radius 10, the centre gives q = (-40, -10) and dist = -10 - 10 = -20, while the middle of the
// right edge gives q = (10, -10) and dist = 10 - 10 = 0, so half the alpha. Dividing by fwidth
// keeps the soft edge about one pixel wide at any scale.
const char* kShapeFragment = R"(
in vec2 vUv;
flat in vec4 vColour;
flat in vec4 vShape;
flat in vec4 vFill;
out vec4 fragColour;
const float PI = 3.14159265;

// Whether the point (uv across the quad) is inside the filled part.
bool filled(vec2 uv) {
  int method = int(vFill.x + 0.5);
  float amount = vFill.y;
  int origin = int(vFill.z + 0.5);
  bool clockwise = vFill.w > 0.5;
  if (method == 0 || amount >= 1.0) return true;
  if (amount <= 0.0) return false;
  if (method == 1) return origin == 1 ? uv.x >= 1.0 - amount : uv.x <= amount;
  if (method == 2) return origin == 1 ? uv.y >= 1.0 - amount : uv.y <= amount;
  // Radial fills sweep from the origin edge (or corner) around the centre (or corner).
  vec2 centre = vec2(0.5);
  float sweep = 2.0 * PI;
  float start = -PI / 2.0;  // bottom
  if (method == 3) {         // 90: around a corner
    vec2 corners[4] = vec2[4](vec2(0.0, 0.0), vec2(0.0, 1.0), vec2(1.0, 1.0), vec2(1.0, 0.0));
    centre = corners[origin];
    sweep = PI / 2.0;
    start = float(origin) * -PI / 2.0 + (clockwise ? PI / 2.0 : 0.0);
  } else if (method == 4) {  // 180: around an edge's middle
    vec2 mids[4] = vec2[4](vec2(0.5, 0.0), vec2(0.0, 0.5), vec2(0.5, 1.0), vec2(1.0, 0.5));
    centre = mids[origin];
    sweep = PI;
    start = float(origin) * -PI / 2.0 + (clockwise ? PI : 0.0);
  } else {  // 360: around the centre, from the bottom, right, top or left
    start = origin == 0 ? -PI / 2.0 : (origin == 1 ? 0.0 : (origin == 2 ? PI / 2.0 : PI));
  }
  vec2 d = uv - centre;
  float a = atan(d.y, d.x) - start;
  if (clockwise) a = -a;
  a = mod(a, 2.0 * PI);
  return a <= amount * sweep;
}

void main() {
  vec4 colour = vColour;
  vec2 size = vShape.zw;
  vec2 p = vUv * size;
  float r = min(vShape.y, 0.5 * min(size.x, size.y));
  vec2 q = abs(p - 0.5 * size) - (0.5 * size - vec2(r));
  float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  float aa = max(fwidth(dist), 1e-4);
  colour.a *= clamp(0.5 - dist / aa, 0.0, 1.0);
#ifdef CLIPPED
  colour.a *= clipCoverage();
#endif
  if (!filled(vUv) || colour.a <= 0.0) discard;
  fragColour = colour;
}
)";

}  // namespace

UiBatch::UiBatch() = default;

// The GL objects belong to this batch, so its context must be current here. Ids still 0 were not
// made, as after an init() that failed.
UiBatch::~UiBatch() {
  for (const Program& p : programs_)
    if (p.id) glDeleteProgram(p.id);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool UiBatch::init(std::string& error) {
  const char* fragments[3] = {kPlainFragment, kGlyphFragment, kShapeFragment};
  // Slots 0 to 2 are the plain, glyph and shape programs, 3 to 5 the same with CLIPPED defined: k
  // = 4 is the clipped glyph program, which flush() reaches as kGlyph + 3. The define has to come
  // before the snippet that tests it.
  for (int k = 0; k < 6; ++k) {
    Program& p = programs_[static_cast<std::size_t>(k)];
    std::string source = std::string(k >= 3 ? "#define CLIPPED 1\n" : "") + kClipSnippet + fragments[k % 3];
    p.id = buildProgram(kVertex, source, error);
    if (!p.id) {
      error = "interface " + error;
      return false;
    }
    p.viewProjection = glGetUniformLocation(p.id, "uViewProjection");
    p.atlas = glGetUniformLocation(p.id, "uAtlas");
    p.clipBox = glGetUniformLocation(p.id, "uClipBox");
    p.clipEdge = glGetUniformLocation(p.id, "uClipEdge");
  }
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  auto attrib = [](GLuint index, int count, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offset));
  };
  attrib(0, 3, offsetof(Vertex, x));
  attrib(1, 2, offsetof(Vertex, u));
  attrib(2, 4, offsetof(Vertex, r));
  attrib(3, 4, offsetof(Vertex, mode));
  attrib(4, 4, offsetof(Vertex, fillMethod));
  glBindVertexArray(0);
  return true;
}

// Clips from the previous canvas are dropped here, so setScissor() and setClipEllipse() must come
// after begin(). Quads not flushed yet are lost.
void UiBatch::begin(const mat4& viewProjection, bool depthTest) {
  vertices_.clear();
  runs_.clear();
  viewProjection_ = viewProjection;
  depthTest_ = depthTest;
  scissored_ = false;
  ovalled_ = false;
}

// Only the last run may grow, which keeps the painting order: a rectangle, a glyph and another
// rectangle make three runs, not two. The quad splits into the triangles 0-1-2 and 0-2-3.
void UiBatch::push(int program, const Vertex q[4]) {
  if (runs_.empty() || runs_.back().program != program) runs_.push_back({program, vertices_.size(), 0});
  vertices_.insert(vertices_.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
  runs_.back().count += 6;
}

void UiBatch::shape(const vec3 c[4], vec2 size, const ShapeStyle& s) {
  if (s.colour.a <= 0) return;
  float radius = s.circle ? 0.5f * std::min(size.x, size.y) : std::min(s.cornerRadius, 0.5f * std::min(size.x, size.y));
  // A square-cornered quad that is completely filled needs no shape work per pixel. With a fill
  // method set, an amount of 0 is not plain: the shape program discards its pixels.
  bool plain = radius <= 0 && (s.fill == FillMethod::None || s.fillAmount >= 1);
  const vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  Vertex q[4];
  for (int i = 0; i < 4; ++i)
    q[i] = {c[i].x, c[i].y, c[i].z, uv[i].x, uv[i].y, s.colour.r, s.colour.g, s.colour.b, s.colour.a, 1, radius,
            std::max(size.x, 1e-3f), std::max(size.y, 1e-3f), static_cast<float>(s.fill), std::clamp(s.fillAmount, 0.0f, 1.0f),
            static_cast<float>(s.fillOrigin), s.fillClockwise ? 1.0f : 0.0f};
  push(plain ? kPlain : kShape, q);
}

void UiBatch::glyph(const vec3 c[4], vec2 uvMin, vec2 uvMax, const Colour& colour) {
  if (colour.a <= 0) return;
  // Corners start at the bottom left, while uvMin belongs to the top left, so the bottom corners
  // take uvMax.y.
  const vec2 uv[4] = {{uvMin.x, uvMax.y}, {uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}};
  Vertex q[4];
  for (int i = 0; i < 4; ++i)
    q[i] = {c[i].x, c[i].y, c[i].z, uv[i].x, uv[i].y, colour.r, colour.g, colour.b, colour.a, 0, 0, 1, 1, 0, 1, 0, 0};
  push(kGlyph, q);
}

void UiBatch::setScissor(const ScissorBox* box) {
  scissored_ = box != nullptr;
  if (box) scissor_ = *box;
}

void UiBatch::setClipEllipse(const ClipOval* oval) {
  ovalled_ = oval != nullptr;
  if (oval) oval_ = *oval;
}

void UiBatch::flush(FontAtlas* atlas) {
  if (vertices_.empty()) return;
  if (scissored_) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(scissor_.x, scissor_.y, std::max(0, scissor_.width), std::max(0, scissor_.height));
  }
  if (atlas) atlas->upload();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas ? atlas->texture() : 0);
  glDisable(GL_CULL_FACE);
  if (depthTest_) glEnable(GL_DEPTH_TEST);
  else glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Alpha uses a source factor of one, so the target's alpha gathers coverage: 0.5 over an empty 0
  // gives 0.5, where the colour factors would give 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  auto bytes = static_cast<long>(vertices_.size() * sizeof(Vertex));
  // The buffer at least doubles when it must grow. At 17 floats a vertex, a quad takes 6 * 68 =
  // 408 bytes; a first flush of 100 quads reserves 40 800, and a later one of 101 makes it 81 600.
  if (bytes > capacity_) {
    capacity_ = std::max(bytes, capacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, capacity_, nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices_.data());
  int current = -1;
  for (const Run& run : runs_) {
    int index = run.program + (ovalled_ ? 3 : 0);
    const Program& p = programs_[static_cast<std::size_t>(index)];
    // Uniforms are sent when the program changes and at the first run of a flush, since the matrix
    // and the ellipse may differ from the last flush.
    if (index != current) {
      glUseProgram(p.id);
      glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection_));
      if (p.atlas >= 0) glUniform1i(p.atlas, 0);
      if (ovalled_) {
        glUniform4f(p.clipBox, oval_.minX, oval_.minY, oval_.maxX, oval_.maxY);
        glUniform2f(p.clipEdge, oval_.softness, oval_.inverted ? 1.0f : 0.0f);
      }
      current = index;
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
    ++drawCalls_;
  }
  vertices_.clear();
  runs_.clear();
  glBindVertexArray(0);
  // Depth writes, blending and the scissor are switched back here. Culling stays off and the depth
  // test stays as begin() asked, so whatever draws next meets those states.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace platform

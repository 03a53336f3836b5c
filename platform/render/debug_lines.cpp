/*
 * Collects coloured world-space line segments and draws them with a small GL program of its own.
 * Shapes such as boxes and crosses are broken into single lines on submission. The store empties
 * itself lazily, on the first access after the frame counter moves, and draw() leaves it filled so
 * that several cameras can draw the same lines. The list is shared and unlocked, so calls belong
 * on one thread.
 */
#include "platform/render/debug_lines.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "platform/core/time.h"

namespace platform {
namespace {

// The lines of one frame: the first line submitted in a new frame drops the last frame's.
uint64_t g_listFrame = 0;
// Reading counts as access too: lines() or draw() in a new frame drops the old lines even when
// nothing has been submitted.
std::vector<DebugLine>& list() {
  static std::vector<DebugLine> l;
  if (g_listFrame != Time::frameCount()) {
    l.clear();
    g_listFrame = Time::frameCount();
  }
  return l;
}

GLuint compile(GLenum kind, const std::string& source) {
  GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  // Zero stands for failure, and buildLineProgram() checks for it before linking; the failed
  // shader is deleted so its GL name does not leak.
  if (!ok) {
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The lines' program. Made for each draw: the debug view is rare, and GL names kept between
// draws would outlive the context they were made in (every test window has its own).
GLuint buildLineProgram() {
  // GLSL ES has no default float precision in fragment shaders, so the ES header must declare one.
  std::string header = epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision mediump float;\n";
  GLuint vs = compile(GL_VERTEX_SHADER, header + R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
uniform mat4 uViewProjection;
out vec4 vColour;
void main() { vColour = aColour; gl_Position = uViewProjection * vec4(aPosition, 1.0); }
)");
  GLuint fs = compile(GL_FRAGMENT_SHADER, header + R"(
in vec4 vColour;
out vec4 fragColour;
void main() { fragColour = vColour; }
)");
  GLuint program = 0;
  if (vs && fs) {
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      glDeleteProgram(program);
      program = 0;
    }
  }
  // GL keeps attached shaders alive until the program goes, so their names can be dropped here
  // whether or not linking worked.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  return program;
}

}  // namespace

void DebugLines::line(const vec3& from, const vec3& to, const Colour& colour) { list().push_back({from, to, colour}); }

void DebugLines::box(const vec3& centre, const vec3& half, const quat& rotation, const Colour& colour) {
  vec3 c[8];
  // Bits 0, 1 and 2 of the index choose the sign of x, y and z: corner 5, binary 101, is +x, -y,
  // +z. Each edge below joins two indices that differ in one bit.
  for (int i = 0; i < 8; ++i)
    c[i] = centre + rotation * vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
  static const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (auto& e : edges) line(c[e[0]], c[e[1]], colour);
}

// The size is the reach from the centre, so each of the three lines is twice that long.
void DebugLines::cross(const vec3& at, float size, const Colour& colour) {
  line(at - vec3(size, 0, 0), at + vec3(size, 0, 0), colour);
  line(at - vec3(0, size, 0), at + vec3(0, size, 0), colour);
  line(at - vec3(0, 0, size), at + vec3(0, 0, size), colour);
}

const std::vector<DebugLine>& DebugLines::lines() { return list(); }
void DebugLines::clear() { list().clear(); }

void DebugLines::draw(const mat4& viewProjection) {
  const auto& l = list();
  if (l.empty()) return;
  GLuint program = buildLineProgram();
  if (!program) return;
  static std::vector<float> vertices;
  vertices.clear();
  // Two vertices per line, each of seven floats: position, then colour.
  vertices.reserve(l.size() * 14);
  for (const DebugLine& d : l)
    for (const vec3& p : {d.from, d.to}) vertices.insert(vertices.end(), {p.x, p.y, p.z, d.colour.r, d.colour.g, d.colour.b, d.colour.a});
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STREAM_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  // Colour starts after three floats, 12 bytes into a 28-byte vertex.
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  glUseProgram(program);
  glUniformMatrix4fv(glGetUniformLocation(program, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  // Over the world: no depth test, so a collider inside a wall still shows.
  glDisable(GL_DEPTH_TEST);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(l.size() * 2));
  // Turned on whatever it was before; a caller that had it off must disable it again.
  glEnable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
}

}  // namespace platform

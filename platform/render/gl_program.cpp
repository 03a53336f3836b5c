/*
 * Builds a linked GL program from two shader bodies. buildProgram() runs both through
 * compileStage(), which puts the version header in front, and then links them. A GL context must
 * be current. A failed stage leaves its message in `error`, cleans up and yields 0.
 */
#include "platform/render/gl_program.h"

namespace platform {
namespace {

GLuint compileStage(GLenum kind, std::string_view body, std::string& error) {
  std::string source = epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
  source += body;
  GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader does not compile: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint buildProgram(std::string_view vertexBody, std::string_view fragmentBody, std::string& error) {
  GLuint v = compileStage(GL_VERTEX_SHADER, vertexBody, error);
  // A failed vertex stage skips the fragment stage, so `error` keeps the first message.
  GLuint f = v ? compileStage(GL_FRAGMENT_SHADER, fragmentBody, error) : 0;
  if (!v || !f) {
    if (v) glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Flagged for deletion only: GL keeps the shaders while they are attached to the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shaders do not link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace platform

#pragma once
// Compiles and links one GL program from a vertex and a fragment body. The version line is
// added here: GLSL 3.30 on desktop GL, GLSL ES 3.00 where the context is GLES.
#include <epoxy/gl.h>

#include <string>
#include <string_view>

namespace platform {

// The linked program, or 0 with `error` saying which stage failed and why.
GLuint buildProgram(std::string_view vertexBody, std::string_view fragmentBody, std::string& error);

}  // namespace platform

/*
 * Draws the scene's cameras with OpenGL, and can read the picture back and save it as a PNG.
 * init() checks the GL version, links the programs and uploads the primitive meshes; until it
 * succeeds render() draws nothing. Each render() first merges opaque static renderers into batches
 * and gathers the other meshes as items, then for each camera fits a shadow map if needed and
 * draws opaque geometry, sky, transparent meshes and ribbons in that order. GL objects, texture
 * layers and scratch lists stay in Impl between frames. The GL context must be current for calls
 * that reach GL.
 */
#include "platform/render/gl_renderer.h"

#include <epoxy/gl.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <glm/gtc/type_ptr.hpp>
#include <map>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/debug_lines.h"
#include "platform/render/gl_program.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/render_settings.h"
#include "platform/render/static_batches.h"
#include "platform/render/sun_shadow.h"
#include "platform/render/texture_image.h"

namespace platform {
namespace {

// Shader bodies are written once for both GLSL 3.30 and GLSL ES 3.00; only the header differs.
// The fog thickens with depth along the camera's view (a clip position's w), which a
// triangle interpolates exactly, so the renderer's culling under the fog goes by depth too.
const char* kFogFunction = R"(
uniform vec3 uFog;  // enabled, start, end
uniform vec3 uFogColour;
// How much of the surface colour survives the fog at a depth.
float fogKeep(float depth) {
  if (uFog.x < 0.5) return 1.0;
  return clamp((uFog.z - depth) / max(uFog.z - uFog.y, 1e-4), 0.0, 1.0);
}
)";

// Meshes drawn one by one: the model matrix, tint, emissive colour and UV rule per instance.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aUSpan;
layout(location = 4) in vec3 aVSpan;
layout(location = 5) in vec4 aModel0;
layout(location = 6) in vec4 aModel1;
layout(location = 7) in vec4 aModel2;
layout(location = 8) in vec4 aModel3;
layout(location = 9) in vec4 aColour;
layout(location = 10) in vec4 aEmissive;
layout(location = 11) in vec4 aUvRule;  // tiling x, y; tile size x, y in metres (0: use tiling)
layout(location = 12) in float aLayer;  // texture-array layer
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform float uShadowOffset;
uniform vec3 uLightDirection;
out vec2 vUv;
out vec4 vTint;
out vec3 vEmissive;
out vec3 vShadow;
out float vLit;
out float vDepth;
flat out float vLayer;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec3 scale = vec3(length(model[0].xyz), length(model[1].xyz), length(model[2].xyz));
  // Inverse-transpose of rotation*scale without a matrix inverse: divide by the squared scale.
  vec3 n = normalize(mat3(model) * (aNormal / max(scale * scale, vec3(1e-8))));
  vec4 world = model * vec4(aPosition, 1.0);
  vec2 metres = vec2(dot(aUSpan, scale), dot(aVSpan, scale));
  vUv = aUv * (aUvRule.z > 0.0 ? metres / aUvRule.zw : aUvRule.xy);
  vTint = aColour;
  vEmissive = aEmissive.rgb;
  vLayer = aLayer;
  vLit = max(dot(n, -uLightDirection), 0.0);
  // Pushed off the surface along its normal so a face does not shadow itself.
  vShadow = (uShadowMatrix * vec4(world.xyz + n * uShadowOffset, 1.0)).xyz;
  gl_Position = uViewProjection * world;
  vDepth = gl_Position.w;
}
)";

// Static batches: world-space vertices with their UVs, tint, emissive colour and texture layers.
const char* kBatchVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aTint;
layout(location = 4) in vec4 aEmissive;
layout(location = 5) in float aLayer;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform float uShadowOffset;
uniform vec3 uLightDirection;
out vec2 vUv;
out vec4 vTint;
out vec3 vEmissive;
out vec3 vShadow;
out float vLit;
out float vDepth;
flat out float vLayer;
void main() {
  vUv = aUv;
  vTint = aTint;
  vEmissive = aEmissive.rgb;
  vLayer = aLayer;
  vLit = max(dot(aNormal, -uLightDirection), 0.0);
  vShadow = (uShadowMatrix * vec4(aPosition + aNormal * uShadowOffset, 1.0)).xyz;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
  vDepth = gl_Position.w;
}
)";

// Per pixel: the base map, the sun's shadow and the fog. The sun's angle to the surface comes from
// the vertices (exact on the flat faces most of the city is made of) and the fog and the
// shadow's fade go by depth along the view, which interpolates exactly: on a software
// rasteriser every value handed from the vertices and every operation here is paid per pixel.
const char* kLitFragment = R"(
in vec2 vUv;
in vec4 vTint;
in vec3 vEmissive;
in vec3 vShadow;
in float vLit;
in float vDepth;
flat in float vLayer;
uniform mediump sampler2DArray uTextures;
uniform highp sampler2DShadow uShadowMap;
uniform vec4 uShadow;  // on, texel (0..1 units), fade start, fade end (metres along the view)
uniform vec3 uLightColour;
uniform vec3 uAmbient;
out vec4 fragColour;
void main() {
  // One read per pixel: the texel's alpha is the emissive map.
  vec4 texel = texture(uTextures, vec3(vUv, vLayer));
  vec3 base = texel.rgb * vTint.rgb;
  float lit = vLit;
  if (uShadow.x > 0.5) {
    // One filtered comparison: the four nearest texels compared and blended (a soft edge a
    // texel wide). Each further tap cost more than the whole shadow pass on a software rasteriser.
    // Past the map's reach the fade has made it count for nothing.
    float s = texture(uShadowMap, vShadow);
    lit *= mix(s, 1.0, clamp((vDepth - uShadow.z) / max(uShadow.w - uShadow.z, 1e-3), 0.0, 1.0));
  }
  vec3 colour = base * (uAmbient + uLightColour * lit) + vEmissive * texel.a;
  fragColour = vec4(mix(uFogColour, colour, fogKeep(vDepth)), vTint.a);
}
)";

// Shadow pass for single meshes. The attribute locations match kMeshVertex, so the same vertex
// arrays and instance buffer serve both. The uniform receives the light's matrix here, not the
// camera's.
const char* kDepthMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 5) in vec4 aModel0;
layout(location = 6) in vec4 aModel1;
layout(location = 7) in vec4 aModel2;
layout(location = 8) in vec4 aModel3;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0)); }
)";

// Shadow pass for static batches: reads the position at location 0 and ignores the batch's other
// attributes, so the vertex array built in rebuildBatches() is used as it is.
const char* kDepthBatchVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * vec4(aPosition, 1.0); }
)";

// Has no output because the shadow framebuffer has no colour buffer; the rasteriser writes the
// depth by itself.
const char* kDepthFragment = R"(
void main() {}
)";

// Partner of kUnlitVertex, which has already blended the fog into the colour.
const char* kFlatFragment = R"(
in vec4 vColour;
out vec4 fragColour;
void main() { fragColour = vColour; }
)";

// Needs kFogFunction in front of it, as init() arranges. The fog is worked out per vertex, so
// along a long ribbon segment the colour is blended between its ends. Alpha is left alone.
const char* kUnlitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
uniform mat4 uViewProjection;
out vec4 vColour;
void main() {
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
  vColour = vec4(mix(uFogColour, aColour.rgb, fogKeep(gl_Position.w)), aColour.a);
}
)";

// One triangle made from gl_VertexID without a vertex buffer: corners (-1,-1), (3,-1) and (-1,3)
// cover the whole screen. With z equal to w the depth is 1, the far plane, so the sky passes
// GL_LEQUAL against a depth buffer cleared to 1 but would fail GL_LESS.
const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Turns each pixel into a world direction by unprojecting it at the near and far planes, then
// colours it by the direction's height: at up = 0.5 the mix is 0.5^0.6, about 66% sky colour, and
// below the horizon the ground colour is reached in full at up = -1/6. The sun disc has a fixed
// place in the turned sky, independent of the scene light's direction; its colour is passed in.
// Cloud bands lie between up 0.05 and 0.5 and blend in at most 25% white.
const char* kSkyFragment = R"(
in vec2 vNdc;
out vec4 fragColour;
uniform mat4 uInverseViewProjection;
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunColour;
uniform float uRotation;  // radians about Y
void main() {
  vec4 a = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float up = dir.y;
  vec3 colour = up >= 0.0 ? mix(uHorizon, uSky, pow(clamp(up, 0.0, 1.0), 0.6))
                          : mix(uHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
  // Sky features turn with the material's rotation, so a tour sees the sky move.
  float heading = atan(dir.x, dir.z) - uRotation;
  vec3 sunDir = normalize(vec3(0.0, 0.55, 1.0));
  vec3 turned = vec3(sin(heading), 0.0, cos(heading)) * length(dir.xz) + vec3(0.0, dir.y, 0.0);
  float sun = pow(max(dot(turned, sunDir), 0.0), 400.0);
  float band = sin(heading * 5.0) * 0.5 + 0.5;
  float cloud = smoothstep(0.05, 0.2, up) * (1.0 - smoothstep(0.25, 0.5, up)) * band * 0.25;
  colour = mix(colour, vec3(1.0), cloud) + uSunColour * sun;
  fragColour = vec4(colour, 1.0);
}
)";

// A linked program with its uniform locations, in the order the names were passed to link(). A
// name GL does not find yields -1, a location GL ignores when a value is set.
struct Program {
  GLuint id = 0;
  std::array<GLint, 16> uniforms{};
};

// Uniform slots of the two lit programs (mesh and batch), in the order init() names them.
enum LitUniform {
  // The order is a contract with the `lit` list in init(): a name added in one place must go at
  // the same position in the other. kFogColour has to follow kFogParams directly, because setFog()
  // writes two neighbouring slots.
  kViewProjection, kFogParams, kFogColour, kLightDirection, kLightColour, kAmbient,
  kShadowMatrix, kShadowOffset, kShadowParams, kTextures, kShadowMap
};

// Every material look is one layer of a single array of this size, so a batch or an instanced
// draw can mix materials freely; smaller images are scaled up (nearest texel) to fit. A layer's
// colour is the base map (white without one) and its alpha the emissive map (1 without one, so
// an emissive colour alone lights the whole surface).
constexpr int kLayerSize = 256;
// Must follow kLayerSize: halving 256 gives 256, 128, 64, 32, 16, 8, 4, 2, 1, nine levels. Another
// size needs its own count.
constexpr int kLayerLevels = 9;  // 256 down to 1 texel

// One mip level from the one above it (`size` texels square, RGBA): each texel the rounded mean
// of the four it covers.
void halveLayer(const uint8_t* above, int size, std::vector<uint8_t>& out) {
  // `size` is expected to be even; the caller goes from 256 down to 2. `out` must not be the
  // buffer `above` points into, since writing it would destroy the source.
  int half = size / 2;
  out.resize(static_cast<std::size_t>(half) * static_cast<std::size_t>(half) * 4);
  auto at = [&](int x, int y, int c) { return static_cast<unsigned>(above[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4 + static_cast<std::size_t>(c)]); };
  // The + 2 before the division by 4 rounds to nearest: 10, 11, 11, 11 sum to 43, and 45 / 4 gives
  // 11 where 43 / 4 would give 10.
  for (int y = 0; y < half; ++y)
    for (int x = 0; x < half; ++x)
      for (int c = 0; c < 4; ++c)
        out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(half) + static_cast<std::size_t>(x)) * 4 + static_cast<std::size_t>(c)] =
            static_cast<uint8_t>((at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c) + 2) / 4);
}

// One primitive mesh on the GPU, with 16-bit indices. Centre and radius describe a sphere in mesh
// space around the bounding box; render() carries it into the world for culling.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  vec3 centre{0};
  float radius = 0;
};

// Per-instance vertex data, copied raw into the instance buffer. Its 29 floats (116 bytes) are the
// stride in drawInstances(), and the members feed attribute locations 5 to 12 of kMeshVertex, so a
// change here has to be made in both places.
struct Instance {
  float model[16];
  float colour[4];
  float emissive[4];
  float uvRule[4];
  float layer;
};

// Seven floats, 28 bytes: position, then colour at byte 12, the layout uploadMeshes() describes to
// GL.
struct UnlitVertex {
  float x, y, z;
  float r, g, b, a;
};

// The texture-array layer a material draws with (layer 0, plain white, for no maps).
struct Look {
  float layer = 0;
  float emissiveScale = 1;  // 0 when its emissive map could not be read
};

// One merged batch on the GPU. The first castingIndexCount indices are drawn into the shadow map
// and the full indexCount for the camera, so one index buffer serves both passes. The bounds are
// in world space. `depth` is rewritten for each camera that draws the batch.
struct GpuBatch {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0, castingIndexCount = 0;
  vec3 boundsMin{0}, boundsMax{0};
  int layerBit = 1;
  float depth = 0;  // distance of its centre from the current camera
};

vec3 rgb(const Colour& c) { return {c.r, c.g, c.b}; }

// Frustum planes from a view-projection matrix (each plane: normal.xyz, distance w).
std::array<vec4, 6> frustumPlanes(const mat4& m) {
  // After the transpose t[i] is row i of the matrix. A point is inside when -w <= x <= w in clip
  // space, and likewise for y and z, so row 3 plus or minus each other row gives the six planes,
  // with normals pointing inwards.
  mat4 t = glm::transpose(m);
  std::array<vec4, 6> p = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  // Unit normals turn the plane equation into a distance in world units, which sphereInside()
  // compares with a radius.
  for (auto& plane : p) plane /= glm::length(vec3(plane));
  return p;
}

// Conservative: false means the sphere lies wholly behind one plane. A sphere near a frustum
// corner may pass while being outside, which costs a draw but does not lose anything visible.
bool sphereInside(const std::array<vec4, 6>& planes, const vec3& centre, float radius) {
  for (const vec4& p : planes)
    if (glm::dot(vec3(p), centre) + p.w < -radius) return false;
  return true;
}

bool boxInside(const std::array<vec4, 6>& planes, const vec3& min, const vec3& max) {
  for (const vec4& p : planes) {
    // The corner furthest along the plane's normal. If even that one is behind the plane, the
    // whole box is; for a normal of (1, 0, 0) it is a corner with x = max.x.
    vec3 far(p.x > 0 ? max.x : min.x, p.y > 0 ? max.y : min.y, p.z > 0 ? max.z : min.z);
    if (glm::dot(vec3(p), far) + p.w < 0) return false;
  }
  return true;
}

}  // namespace

// State kept between frames. GL names start at 0 and the glDelete calls ignore 0, so the
// destructor also copes with an init() that stopped at a failed program.
struct GlRenderer::Impl {
  bool es = false;
  Program mesh, batch, depthMesh, depthBatch, unlit, sky;
  std::array<GpuMesh, 2 * kPrimitiveMeshCount> meshes;  // each kind, then its coarse form
  GLuint instanceBuffer = 0;
  // In bytes. It only grows, so a frame with few instances does not shrink the store for the next.
  GLsizeiptr instanceCapacity = 0;
  GLuint unlitVao = 0, unlitBuffer = 0;
  GLsizeiptr unlitCapacity = 0;
  GLuint skyVao = 0;
  GLuint textureArray = 0;
  int layerCapacity = 0;       // layers the array holds on the GPU
  // Layers below this index are on the GPU; syncTextureArray() sends the rest. Setting it to 0
  // makes that loop send them all again.
  std::size_t layersUploaded = 0;
  // An index into this list is a layer number, which is baked into batch vertices and cached in
  // looks, so entries may be appended but not removed or reordered. A layer takes 256 * 256 * 4 =
  // 262144 bytes.
  std::vector<std::vector<uint8_t>> layerPixels;  // every layer, kept to grow the array
  GLuint shadowTexture = 0, shadowFramebuffer = 0;
  int shadowSize = 0;
  std::vector<Instance> instances;
  std::vector<UnlitVertex> unlitVertices;

  // Texture-array layer by file; 0 for a file that could not be used (reported once). And the
  // layers that join a base map with an emissive map, by the two.
  std::map<std::string, int, std::less<>> textures;
  std::map<std::pair<int, int>, int> joinedLayers;
  std::vector<std::string> textureProblems;
  // The two texture names are kept with the result so that lookOf() can tell when a material has
  // been given other maps.
  struct MaterialLook {
    std::string texture, emissiveTexture;
    Look look;
  };
  std::map<const Material*, MaterialLook> materialLooks;

  bool batching = true;
  float cellSize = 48;
  // Hash of the static set the batches were built from. 0 stands for an empty set, and
  // setBatchCellSize() also writes it to ask for a new merge.
  uint64_t staticSignature = 0;
  int staticPieces = 0;
  // Counts merges since init(); render() copies it into the statistics, which start from zero in
  // each frame.
  int staticMerges = 0;
  std::vector<GpuBatch> batches;
  // Pointers into `batches`, refilled for each camera; a rebuild of the batches leaves them stale.
  std::vector<GpuBatch*> batchOrder;

  // Kept between frames: large per-frame allocations cost page faults on every frame.
  struct Item {
    MeshRenderer* renderer;
    mat4 model;
    vec3 centre;
    float radius;
    const Material* material;
    Colour colour;
    Look look;
    int layerBit;
    bool castShadows;
    float depth;  // distance along the current camera's view, for ordering
    int batch;    // mesh kind, plus kPrimitiveMeshCount for the coarse form
  };
  std::vector<Item> items;
  // This list and `casters` point into `items`, so `items` must not grow once a camera has started
  // filling them.
  std::vector<const Item*> order;
  std::vector<const Item*> casters;

  // The GL context that made these objects must still be current here.
  ~Impl() {
    for (auto& m : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    clearBatches();
    glDeleteTextures(1, &textureArray);
    glDeleteTextures(1, &shadowTexture);
    glDeleteFramebuffers(1, &shadowFramebuffer);
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteVertexArrays(1, &unlitVao);
    glDeleteBuffers(1, &unlitBuffer);
    glDeleteVertexArrays(1, &skyVao);
    for (Program* p : {&mesh, &batch, &depthMesh, &depthBatch, &unlit, &sky}) glDeleteProgram(p->id);
  }

  // Builds a program and looks up its uniforms in list order, so the position in the list is the
  // slot used later. At most 16 names fit in Program::uniforms. On failure p.id is 0 and the
  // reason is in `error`.
  bool link(Program& p, const std::string& vs, const std::string& fs, std::initializer_list<const char*> uniforms,
            std::string& error) {
    p.id = buildProgram(vs, fs, error);
    if (!p.id) return false;
    int i = 0;
    for (const char* u : uniforms) p.uniforms[static_cast<std::size_t>(i++)] = glGetUniformLocation(p.id, u);
    return true;
  }

  // Called once, from init(). Besides the meshes it creates the instance buffer, the ribbon and
  // sky vertex arrays, the texture array with its white layer and a tiny shadow map, so render()
  // can bind them without checking.
  void uploadMeshes() {
    glGenBuffers(1, &instanceBuffer);
    for (int k = 0; k < 2 * kPrimitiveMeshCount; ++k) {
      auto kind = static_cast<PrimitiveMesh>(k % kPrimitiveMeshCount);
      const MeshData& data = k < kPrimitiveMeshCount ? primitiveMesh(kind) : primitiveMeshLow(kind);
      GpuMesh& m = meshes[static_cast<std::size_t>(k)];
      glGenVertexArrays(1, &m.vao);
      glBindVertexArray(m.vao);
      glGenBuffers(1, &m.vbo);
      glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                   GL_STATIC_DRAW);
      auto attribute = [](GLuint index, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offset));
      };
      attribute(0, 3, offsetof(MeshVertex, position));
      attribute(1, 3, offsetof(MeshVertex, normal));
      attribute(2, 2, offsetof(MeshVertex, uv));
      attribute(3, 3, offsetof(MeshVertex, uSpan));
      attribute(4, 3, offsetof(MeshVertex, vSpan));
      glGenBuffers(1, &m.ibo);
      // This binding is recorded in the bound vertex array, so a later draw needs no separate
      // index buffer bind.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(unsigned short)),
                   data.indices.data(), GL_STATIC_DRAW);
      m.indexCount = static_cast<GLsizei>(data.indices.size());
      m.centre = (data.boundsMin + data.boundsMax) * 0.5f;
      // Half the box's diagonal: a box of 1 x 1 x 1 gives sqrt(3) / 2, about 0.87.
      m.radius = glm::length(data.boundsMax - data.boundsMin) * 0.5f;
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
      // Locations 5 to 12 advance once per instance. Just the enable flags and divisors are set
      // here; drawInstances() sets the pointers, since they depend on where a run of instances
      // starts.
      for (GLuint a = 5; a <= 12; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
      }
    }
    glGenVertexArrays(1, &unlitVao);
    glBindVertexArray(unlitVao);
    glGenBuffers(1, &unlitBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, unlitBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex), reinterpret_cast<void*>(3 * sizeof(float)));
    // Has no attributes: a core profile does not draw without a bound vertex array, even when the
    // shader makes its own vertices.
    glGenVertexArrays(1, &skyVao);
    glBindVertexArray(0);

    glGenTextures(1, &textureArray);
    // Must be the first layer added, because textureLayer() returns 0 for an empty name or an
    // unreadable file.
    layerPixels.emplace_back(static_cast<std::size_t>(kLayerSize) * kLayerSize * 4, uint8_t{255});  // layer 0: white
    syncTextureArray();

    glGenTextures(1, &shadowTexture);
    glGenFramebuffers(1, &shadowFramebuffer);
    // Gives the shadow sampler a complete depth texture even while no shadow is drawn; a shadow
    // pass resizes it to the configured resolution.
    resizeShadowMap(1);
  }

  // Reallocates the map and attaches it to the shadow framebuffer. An unchanged size returns at
  // once, so each shadow pass can call it.
  void resizeShadowMap(int size) {
    if (size == shadowSize) return;
    shadowSize = size;
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup returns whether the given depth is <= the stored one, 1 for lit
    // and 0 for shaded, and linear filtering blends neighbouring results. sampler2DShadow depends
    // on this mode.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    // The caller's framebuffer is put back at the end, so that resizing does not redirect its
    // drawing.
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    GLenum none = GL_NONE;
    // There is no colour attachment, so the draw and read buffers are set to none; desktop GL 3.3
    // would otherwise call the framebuffer incomplete.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    // The map starts as "nothing casts": depth 1 everywhere.
    glClear(GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  }

  // --- textures ---

  // The array layer of a texture, loading it on first use; 0 (white) when there is none or it
  // cannot be read.
  int textureLayer(const std::string& name, const std::string& where, const std::string& material, const char* field) {
    if (name.empty()) return 0;
    // The full path is the key, so materials that name the same texture share one layer.
    std::string file = (std::filesystem::path(textureDirectory()) / (name + ".png")).string();
    auto it = textures.find(file);
    if (it != textures.end()) return it->second;
    Image image;
    std::string error;
    int layer = 0;
    if (!decodeImage(file, image, error)) {
      std::string problem = (where.empty() ? "" : where + ": ") + "material " + material + ", field " + field + ": cannot read " +
                            file + " (" + error + "); drawing its colour instead";
      log::errorf("{}", problem);
      textureProblems.push_back(problem);
    } else {
      // Scaled to the layer size, and flipped: images run top row first, the meshes' v upwards.
      std::vector<uint8_t> pixels(static_cast<std::size_t>(kLayerSize) * kLayerSize * 4);
      for (int y = 0; y < kLayerSize; ++y) {
        // With a 64-row image, y = 0 reads row 63 (the bottom) and y = 255 reads 63 - 255 * 64 /
        // 256 = 0 (the top). The integer division keeps sy and sx inside the image.
        int sy = image.height - 1 - y * image.height / kLayerSize;
        for (int x = 0; x < kLayerSize; ++x) {
          int sx = x * image.width / kLayerSize;
          std::copy_n(&image.rgba[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(sx)) * 4], 3,
                      &pixels[(static_cast<std::size_t>(y) * kLayerSize + static_cast<std::size_t>(x)) * 4]);
          // The image's own alpha is dropped. 255 lets the emissive colour apply in full, until
          // lookOf() makes a joined layer with another alpha.
          pixels[(static_cast<std::size_t>(y) * kLayerSize + static_cast<std::size_t>(x)) * 4 + 3] = 255;
        }
      }
      layer = static_cast<int>(layerPixels.size());
      layerPixels.push_back(std::move(pixels));
    }
    // Failures are stored too, with layer 0, so the file is not tried again even if it becomes
    // readable later.
    textures.emplace(file, layer);
    return layer;
  }

  // Sends layers loaded since the last call to the GPU, growing the array when it is full.
  void syncTextureArray() {
    if (layersUploaded == layerPixels.size()) return;
    glBindTexture(GL_TEXTURE_2D_ARRAY, textureArray);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Capacity starts at 16 and doubles: a 17th layer makes it 32. glTexImage3D allocates fresh
    // storage without the old contents, so layersUploaded goes back to 0 and the loop below sends
    // the old layers again from layerPixels.
    if (static_cast<int>(layerPixels.size()) > layerCapacity) {
      layerCapacity = std::max(16, layerCapacity * 2);
      while (layerCapacity < static_cast<int>(layerPixels.size())) layerCapacity *= 2;
      for (int level = 0, size = kLayerSize; level < kLayerLevels; ++level, size /= 2)
        glTexImage3D(GL_TEXTURE_2D_ARRAY, level, GL_RGBA8, size, size, layerCapacity, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BASE_LEVEL, 0);
      glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, kLayerLevels - 1);
      // Nearest mip level: a software rasteriser pays for every extra texel read.
      glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
      glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
      layersUploaded = 0;
    }
    // The smaller levels are averaged here, only for the new layers: asking GL to generate them
    // costs a software rasteriser a shader compile at start-up, and redoes every layer each time.
    std::vector<uint8_t> smaller;
    for (std::size_t i = layersUploaded; i < layerPixels.size(); ++i) {
      glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(i), kLayerSize, kLayerSize, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                      layerPixels[i].data());
      const uint8_t* above = layerPixels[i].data();
      std::vector<uint8_t> level;
      // Level l is made from level l - 1: the first pass halves 256 to 128, the last 2 to 1.
      for (int l = 1, size = kLayerSize / 2; l < kLayerLevels; ++l, size /= 2) {
        halveLayer(above, size * 2, smaller);
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, l, 0, 0, static_cast<GLint>(i), size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE, smaller.data());
        // After the swap `level` holds the texels just made and `above` points at them, while
        // `smaller` is free to be overwritten by the next pass.
        level.swap(smaller);
        above = level.data();
      }
    }
    layersUploaded = layerPixels.size();
  }

  // Finds the layer and emissive scale of a material, loading its maps on first use. New layers
  // land in layerPixels only, so syncTextureArray() has to run before anything is drawn with the
  // result. No material, or one without maps, gets the white layer.
  Look lookOf(const Material* m) {
    if (!m || (m->texture.empty() && m->emissiveTexture.empty())) return {};
    auto it = materialLooks.find(m);
    // A hit counts only if both names still match, so a material whose maps were changed, or a new
    // one with other maps at a freed address, is looked up again.
    if (it != materialLooks.end() && it->second.texture == m->texture && it->second.emissiveTexture == m->emissiveTexture)
      return it->second.look;
    int base = textureLayer(m->texture, m->textureAt, m->name, "texture");
    int glow = m->emissiveTexture.empty() ? 0 : textureLayer(m->emissiveTexture, m->emissiveTextureAt, m->name, "emissiveTexture");
    Look look{static_cast<float>(base)};
    // With an unreadable emissive map the layer's alpha stays 255, which would light the whole
    // surface with the emissive colour; scale 0 turns the glow off instead.
    if (!m->emissiveTexture.empty() && glow == 0) look.emissiveScale = 0;
    if (glow > 0) {
      // The base map's colour with the emissive map's brightness in alpha.
      auto [it, added] = joinedLayers.try_emplace({base, glow}, static_cast<int>(layerPixels.size()));
      if (added) {
        // A copy, so the base layer stays as it is for materials without this emissive map. `g`
        // refers into layerPixels and must not be used after push_back(), which may move the list.
        std::vector<uint8_t> pixels = layerPixels[static_cast<std::size_t>(base)];
        const std::vector<uint8_t>& g = layerPixels[static_cast<std::size_t>(glow)];
        // The strongest channel counts: a glow texel of (200, 40, 0) gives alpha 200, which the
        // fragment shader reads as 200 / 255, about 0.78 of the emissive colour.
        for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i + 3] = std::max({g[i], g[i + 1], g[i + 2]});
        layerPixels.push_back(std::move(pixels));
      }
      look.layer = static_cast<float>(it->second);
    }
    materialLooks[m] = {m->texture, m->emissiveTexture, look};
    return look;
  }

  // --- static batches ---

  void clearBatches() {
    for (GpuBatch& b : batches) {
      glDeleteVertexArrays(1, &b.vao);
      glDeleteBuffers(1, &b.vbo);
      glDeleteBuffers(1, &b.ibo);
    }
    batches.clear();
  }

  // Replaces the batches with ones merged from `statics`. Transforms, layers and looks are read
  // now and baked into the result, so a later change to them shows only after another merge. An
  // empty list frees the old batches.
  void rebuildBatches(const std::vector<MeshRenderer*>& statics) {
    clearBatches();
    std::vector<StaticPiece> pieces;
    pieces.reserve(statics.size());
    for (MeshRenderer* r : statics) {
      Look look = lookOf(r->material().get());
      // The layer is clamped to 0..31 because it becomes one bit of an int mask below.
      pieces.push_back({r->mesh, r->transform().localToWorldMatrix(), r->material().get(), std::clamp(r->gameObject().layer(), 0, 31),
                        r->castShadows, look.layer, look.emissiveScale});
    }
    staticPieces = static_cast<int>(pieces.size());
    ++staticMerges;
    for (StaticBatch& sb : buildStaticBatches(pieces, cellSize)) {
      GpuBatch b;
      b.indexCount = static_cast<GLsizei>(sb.indices.size());
      b.boundsMin = sb.boundsMin;
      b.boundsMax = sb.boundsMax;
      b.layerBit = 1 << sb.layer;
      b.castingIndexCount = static_cast<GLsizei>(sb.castingIndices);
      glGenVertexArrays(1, &b.vao);
      glBindVertexArray(b.vao);
      glGenBuffers(1, &b.vbo);
      glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sb.vertices.size() * sizeof(BatchVertex)), sb.vertices.data(), GL_STATIC_DRAW);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, normal)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, uv)));
      glEnableVertexAttribArray(3);
      // Tint and emissive are stored as four bytes each and normalised, so 255 arrives in the
      // shader as 1.0.
      glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, tint)));
      glEnableVertexAttribArray(4);
      glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, emissive)));
      glEnableVertexAttribArray(5);
      glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, layer)));
      glGenBuffers(1, &b.ibo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sb.indices.size() * sizeof(uint32_t)), sb.indices.data(), GL_STATIC_DRAW);
      // Copies the GL names into the list. GpuBatch has no destructor, so clearBatches() is what
      // frees them.
      batches.push_back(b);
    }
    glBindVertexArray(0);
  }

  // --- instances ---

  static Instance instanceOf(const Item& it, float alpha) {
    Instance in;
    std::copy_n(glm::value_ptr(it.model), 16, in.model);
    in.colour[0] = it.colour.r, in.colour[1] = it.colour.g, in.colour[2] = it.colour.b, in.colour[3] = alpha;
    Colour e = it.material ? it.material->emissive : Colour{0, 0, 0, 1};
    float k = it.look.emissiveScale;
    in.emissive[0] = e.r * k, in.emissive[1] = e.g * k, in.emissive[2] = e.b * k, in.emissive[3] = 1;
    vec2 tiling = it.material ? it.material->tiling : vec2(1), tile = it.material ? it.material->tileSize : vec2(0);
    // The tile size counts only if both sides are positive; otherwise the 0 makes the shader use
    // tiling. With a tile of 2 m on a face 6 m wide the shader multiplies u by 6 / 2 = 3.
    in.uvRule[0] = tiling.x, in.uvRule[1] = tiling.y, in.uvRule[2] = tile.x > 0 && tile.y > 0 ? tile.x : 0, in.uvRule[3] = tile.y;
    in.layer = it.look.layer;
    return in;
  }

  // Points mesh `k`'s instance attributes at `first` in the instance buffer (ES 3.0 has no
  // base-instance draws, so each batch re-points them).
  void drawInstances(int k, std::size_t first, std::size_t count, int& drawCalls) {
    if (count == 0) return;
    GpuMesh& m = meshes[static_cast<std::size_t>(k)];
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // A byte offset into the bound buffer, though GL takes it as a pointer: starting at instance
    // 10 gives 10 * 116 = 1160.
    auto base = static_cast<uintptr_t>(first * sizeof(Instance));
    for (GLuint col = 0; col < 4; ++col)
      glVertexAttribPointer(5 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + col * 4 * sizeof(float)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, colour)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, emissive)));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, uvRule)));
    glVertexAttribPointer(12, 1, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, layer)));
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(count));
    ++drawCalls;
  }

  // Replaces the whole contents of the instance buffer, so draws that use the previous contents
  // must have been issued before the call.
  void uploadInstances() {
    auto bytes = static_cast<GLsizeiptr>(instances.size() * sizeof(Instance));
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // A fresh store each upload: the draws that read the last one need not finish first.
    instanceCapacity = std::max<GLsizeiptr>(bytes, instanceCapacity);
    glBufferData(GL_ARRAY_BUFFER, std::max<GLsizeiptr>(instanceCapacity, 1), nullptr, GL_STREAM_DRAW);
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances.data());
  }

  // Expects the caller to have selected the unlit program and set its uniforms, blending and
  // culling.
  void drawUnlit(FrameStats& stats) {
    if (unlitVertices.empty()) return;
    auto bytes = static_cast<GLsizeiptr>(unlitVertices.size() * sizeof(UnlitVertex));
    glBindVertexArray(unlitVao);
    glBindBuffer(GL_ARRAY_BUFFER, unlitBuffer);
    // Grows to at least double: with room for 1680 bytes (10 quads), an eleventh quad needs 1848
    // and the store becomes 3360.
    if (bytes > unlitCapacity) {
      unlitCapacity = std::max<GLsizeiptr>(bytes, unlitCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, unlitCapacity, nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, unlitVertices.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(unlitVertices.size()));
    ++stats.drawCalls;
  }

  // `first` is the slot of uFog, and uFogColour must be in the slot after it. `p` must be the
  // program in use, because glUniform writes to the current one.
  void setFog(const Program& p, int first) {
    glUniform3f(p.uniforms[static_cast<std::size_t>(first)], RenderSettings::fog ? 1.0f : 0.0f, RenderSettings::fogStartDistance,
                RenderSettings::fogEndDistance);
    glUniform3fv(p.uniforms[static_cast<std::size_t>(first + 1)], 1, glm::value_ptr(rgb(RenderSettings::fogColour)));
  }

  // Adds the triangles abc and acd. Corners a and d take colour ca, b and c take cb, so a ribbon
  // changes colour along its length. The corners must go round the quad in order.
  void quad(const vec3& a, const vec3& b, const vec3& c, const vec3& d, const Colour& ca, const Colour& cb) {
    auto v = [](const vec3& p, const Colour& c) { return UnlitVertex{p.x, p.y, p.z, c.r, c.g, c.b, c.a}; };
    unlitVertices.insert(unlitVertices.end(), {v(a, ca), v(b, cb), v(c, cb), v(a, ca), v(c, cb), v(d, ca)});
  }
};

// Constructor and destructor are defined here because destroying impl_ needs the complete Impl
// type.
GlRenderer::GlRenderer() = default;
GlRenderer::~GlRenderer() = default;

// Has no effect before init(), which creates impl_ with a size of 48. Setting the same size again
// does not ask for a merge.
void GlRenderer::setBatchCellSize(float metres) {
  if (impl_ && impl_->cellSize != metres) {
    impl_->cellSize = metres;
    impl_->staticSignature = 0;  // merge again with the new cells
  }
}

// Has no effect before init(). With batching off the next render() puts static renderers among the
// ordinary items, drawn instanced or sorted like the rest.
void GlRenderer::setStaticBatching(bool on) {
  if (impl_) impl_->batching = on;
}

// Without an Impl there is no list to refer to, so a shared empty one is returned.
const std::vector<std::string>& GlRenderer::textureProblems() const {
  static const std::vector<std::string> none;
  return impl_ ? impl_->textureProblems : none;
}

// On failure it returns false with the reason in error_ and drops impl_, after which render()
// draws nothing and the setters do nothing. Calling it again replaces the earlier Impl with a
// fresh one.
bool GlRenderer::init() {
  impl_ = std::make_unique<Impl>();
  impl_->es = !epoxy_is_desktop_gl();
  int version = epoxy_gl_version();
  // The version is major * 10 + minor, so 3.1 arrives as 31: enough for ES, too old for desktop
  // GL.
  if ((impl_->es && version < 30) || (!impl_->es && version < 33)) {
    error_ = "OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) + " is too old (need 3.3 or ES 3.0)";
    impl_.reset();
    return false;
  }
  std::string fog = kFogFunction;
  std::initializer_list<const char*> lit = {"uViewProjection", "uFog",         "uFogColour",   "uLightDirection",
                                            "uLightColour",    "uAmbient",        "uShadowMatrix", "uShadowOffset", "uShadow",
                                            "uTextures",       "uShadowMap"};
  // The fog code goes into the stage that calls fogKeep(): the fragment shader of the lit
  // programs, the vertex shader of the unlit one. The || chain stops at the first program that
  // fails, so error_ describes that one.
  if (!impl_->link(impl_->mesh, kMeshVertex, fog + kLitFragment, lit, error_) ||
      !impl_->link(impl_->batch, kBatchVertex, fog + kLitFragment, lit, error_) ||
      !impl_->link(impl_->depthMesh, kDepthMeshVertex, kDepthFragment, {"uViewProjection"}, error_) ||
      !impl_->link(impl_->depthBatch, kDepthBatchVertex, kDepthFragment, {"uViewProjection"}, error_) ||
      !impl_->link(impl_->unlit, fog + kUnlitVertex, kFlatFragment, {"uViewProjection", "uFog", "uFogColour"},
                   error_) ||
      !impl_->link(impl_->sky, kSkyVertex, kSkyFragment,
                   {"uInverseViewProjection", "uSky", "uHorizon", "uGround", "uSunColour", "uRotation"}, error_)) {
    impl_.reset();
    return false;
  }
  // Sampler units are stored in the program, so setting them once is enough. Units 0 and 2 must
  // match the glActiveTexture() calls in render().
  for (Program* p : {&impl_->mesh, &impl_->batch}) {
    glUseProgram(p->id);
    glUniform1i(p->uniforms[kTextures], 0);
    glUniform1i(p->uniforms[kShadowMap], 2);
  }
  glUseProgram(0);
  impl_->uploadMeshes();
  return true;
}

void GlRenderer::render(int width, int height) {
  stats_ = {};
  if (!impl_) return;
  Impl& g = *impl_;
  // Whatever framebuffer the caller has bound is drawn to; a shadow pass switches away from it and
  // needs this name to return.
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  // glClear() obeys the scissor box and the depth mask, so both are reset before the full target
  // is cleared.
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  std::vector<Camera*> cameras;
  for (Camera* c : findObjectsOfType<Camera>())
    if (c->isActiveAndEnabled()) cameras.push_back(c);
  // Lower depths are drawn first and higher ones over them; the stable sort keeps cameras of equal
  // depth in the order they were found.
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

  // Static opaque renderers go to the batches; the set is merged again whenever it changes.
  std::vector<MeshRenderer*> renderers, statics;
  uint64_t signature = 1469598103934665603ull;
  // Each value is xored in and then multiplied, so order matters as well as membership: the same
  // renderers found in another order cause a merge.
  auto mix = [&signature](uint64_t v) { signature = (signature ^ v) * 1099511628211ull; };
  for (MeshRenderer* r : findObjectsOfType<MeshRenderer>()) {
    if (!r->isActiveAndEnabled()) continue;
    // Transparent static renderers stay out of the batches, because they have to be sorted from
    // far to near for each camera.
    if (g.batching && r->isStatic && r->drawColour().a >= 0.999f) {
      statics.push_back(r);
      mix(r->instanceId());
      mix(reinterpret_cast<uintptr_t>(r->material().get()));
      // Mesh kind from bit 0, layer from bit 8 and the shadow flag at bit 16: kind 2 on layer 3
      // casting shadows gives 2 + 768 + 65536 = 66306. The transform is not part of the hash, so
      // moving a static renderer does not by itself cause a merge.
      mix(static_cast<uint64_t>(r->mesh) | static_cast<uint64_t>(r->gameObject().layer()) << 8 | (r->castShadows ? 1ull << 16 : 0));
    } else {
      renderers.push_back(r);
    }
  }
  // Matches the initial staticSignature, so a scene that never had statics does not trigger a
  // merge.
  if (statics.empty()) signature = 0;
  if (signature != g.staticSignature) {
    g.rebuildBatches(statics);
    g.staticSignature = signature;
  }
  stats_.staticBatches = static_cast<int>(g.batches.size());
  stats_.staticPieces = g.staticPieces;
  stats_.staticMerges = g.staticMerges;

  std::vector<LineRenderer*> lines;
  for (LineRenderer* l : findObjectsOfType<LineRenderer>())
    if (l->isActiveAndEnabled() && l->positionCount() >= 2) lines.push_back(l);
  std::vector<ParticleEmitter*> emitters;
  for (ParticleEmitter* e : findObjectsOfType<ParticleEmitter>())
    if (e->isActiveAndEnabled() && e->particleCount() > 0) emitters.push_back(e);

  // Model matrices once per frame; cameras only choose among them.
  using Item = Impl::Item;
  std::vector<Item>& items = g.items;
  items.clear();
  for (MeshRenderer* r : renderers) {
    mat4 model = r->transform().localToWorldMatrix();
    const GpuMesh& m = g.meshes[static_cast<std::size_t>(r->mesh)];
    // The largest axis scale, so the sphere still encloses a stretched mesh: scale (1, 4, 1)
    // multiplies the radius by 4.
    float scale = std::max({glm::length(vec3(model[0])), glm::length(vec3(model[1])), glm::length(vec3(model[2]))});
    int layer = std::clamp(r->gameObject().layer(), 0, 31);
    const Material* material = r->material().get();
    // The two trailing zeros are depth and batch, which each camera fills in for the items it
    // sees.
    items.push_back({r, model, vec3(model * vec4(m.centre, 1)), m.radius * scale, material, r->drawColour(), g.lookOf(material),
                     1 << layer, r->castShadows, 0, 0});
  }

  Light* sun = Light::sun();
  // Without a sun the direction is just a valid unit vector; the light's colour is black then, so
  // ambient and emissive light are what remains.
  vec3 lightDirection = sun ? glm::normalize(sun->direction()) : glm::normalize(vec3(0.3f, -1, 0.4f));
  vec3 lightColour = sun ? rgb(sun->colour) * sun->intensity : vec3(0);
  bool shadowsOn = RenderSettings::shadows && sun && sun->intensity > 0;
  SunShadowView shadow;
  bool haveShadow = false;
  // Infinity makes the fog tests below come out false, so fog that is off culls nothing.
  float fogEnd = RenderSettings::fog ? RenderSettings::fogEndDistance : INFINITY;

  glFrontFace(GL_CW);  // meshes are wound for the game's left-handed axes; the view mirrors Z

  for (Camera* cam : cameras) {
    ++stats_.cameras;
    const vec4& r = cam->viewportRect;
    // The rectangle is in fractions of the target: on 1280 x 720, (0.5, 0, 0.5, 1) is the right
    // half, x = 640 and 640 x 720 pixels. The size is kept at 1 or more, since the aspect divides
    // by the height.
    int vx = static_cast<int>(r.x * static_cast<float>(width)), vy = static_cast<int>(r.y * static_cast<float>(height));
    int vw = std::max(1, static_cast<int>(r.z * static_cast<float>(width))), vh = std::max(1, static_cast<int>(r.w * static_cast<float>(height)));

    // The camera's aspect follows the framebuffer it draws to.
    float aspect = static_cast<float>(vw) / static_cast<float>(vh);
    // Raises a near plane at or below 0 to 0.0001 and pushes a far plane that is too close out
    // past the near one: near 0.3 with far 0.1 gives 0.3 * 1.001 + 0.0001 = 0.3004.
    float nearClip = std::max(cam->nearClipPlane, 1e-4f), farClip = std::max(cam->farClipPlane, cam->nearClipPlane * 1.001f + 1e-4f);
    mat4 projection = glm::perspective(glm::radians(std::clamp(cam->fieldOfView, 0.01f, 179.0f)), aspect, nearClip, farClip);
    mat4 viewProjection = projection * cam->viewMatrix();
    vec3 eye = cam->transform().position();
    int mask = cam->cullingMask;

    // --- the sun's shadow map, over the near part of this camera's view ---
    bool clearsColour = cam->clearFlags == CameraClearFlags::Skybox || cam->clearFlags == CameraClearFlags::SolidColour;
    // A camera that clears the colour gets a map fitted to its own view. One that draws over
    // earlier cameras reuses the last map of this frame, if there is one, which saves a pass.
    if (shadowsOn && (clearsColour || !haveShadow)) {
      shadow = fitSunShadow(glm::inverse(viewProjection), nearClip, farClip, RenderSettings::shadowDistance, lightDirection,
                            RenderSettings::shadowResolution);
      haveShadow = true;
      ++stats_.shadowMaps;
      auto lightPlanes = frustumPlanes(shadow.viewProjection);
      g.instances.clear();
      g.casters.clear();
      // Casters are tested against the light's volume, not the camera's, so a mesh outside the
      // view can still throw its shadow into it. The camera's mask does apply: a layer it hides
      // casts nothing into its map.
      for (const Item& it : items)
        if (it.castShadows && it.colour.a >= 0.999f && (mask & it.layerBit) && sphereInside(lightPlanes, it.centre, it.radius))
          g.casters.push_back(&it);
      // Equal kinds end up side by side and go out as one instanced draw. The instances are added
      // in the same order, so an index into casters is also an index into the buffer.
      std::sort(g.casters.begin(), g.casters.end(), [](const Item* a, const Item* b) { return a->renderer->mesh < b->renderer->mesh; });
      for (const Item* it : g.casters) g.instances.push_back(Impl::instanceOf(*it, 1));
      g.uploadInstances();

      g.resizeShadowMap(RenderSettings::shadowResolution);
      glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFramebuffer);
      glDisable(GL_SCISSOR_TEST);
      glViewport(0, 0, g.shadowSize, g.shadowSize);
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LESS);
      glDisable(GL_BLEND);
      // Only the faces turned away from the sun cast: half the depth to write, and a lit face
      // can never shade itself. (The light's view has no mirror, so they are the ones wound
      // clockwise on screen, the "front" faces of the camera's convention.) A plane or quad, with
      // one face, casts no shadow.
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      // Pushes the stored depth away from the light, by slope and by a constant, which keeps
      // rounding in the map from showing as stripes on lit surfaces.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1.5f, 3.0f);
      glUseProgram(g.depthBatch.id);
      glUniformMatrix4fv(g.depthBatch.uniforms[0], 1, GL_FALSE, glm::value_ptr(shadow.viewProjection));
      for (GpuBatch& b : g.batches) {
        if (b.castingIndexCount == 0 || !(mask & b.layerBit) || !boxInside(lightPlanes, b.boundsMin, b.boundsMax)) continue;
        glBindVertexArray(b.vao);
        glDrawElements(GL_TRIANGLES, b.castingIndexCount, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
        ++stats_.shadowDrawCalls;
      }
      glUseProgram(g.depthMesh.id);
      glUniformMatrix4fv(g.depthMesh.uniforms[0], 1, GL_FALSE, glm::value_ptr(shadow.viewProjection));
      // Each round takes one run of equal meshes: kinds 0, 0, 2, 2, 2 give the runs (first 0,
      // count 2) and (first 2, count 3).
      for (std::size_t i = 0; i < g.casters.size();) {
        std::size_t j = i;
        while (j < g.casters.size() && g.casters[j]->renderer->mesh == g.casters[i]->renderer->mesh) ++j;
        int before = stats_.drawCalls;
        // Round meshes cast in their coarse form: a shadow's outline needs no more.
        g.drawInstances(static_cast<int>(g.casters[i]->renderer->mesh) + kPrimitiveMeshCount, i, j - i, stats_.drawCalls);
        stats_.shadowDrawCalls += stats_.drawCalls - before;
        i = j;
      }
      // Left on, it would shift the depth of the camera's own geometry as well.
      glDisable(GL_POLYGON_OFFSET_FILL);
      glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    }

    glViewport(vx, vy, vw, vh);
    // The scissor box confines glClear() to this camera's rectangle; the viewport alone would not.
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDepthMask(GL_TRUE);
    switch (cam->clearFlags) {
      // Skybox clears the depth as well: the sky is drawn after the opaque meshes and fills the
      // pixels where depth is still 1.
      case CameraClearFlags::Skybox:
      case CameraClearFlags::SolidColour: {
        Colour bg = cam->backgroundColour;
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      }
      case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
      case CameraClearFlags::Nothing: break;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);

    auto planes = frustumPlanes(viewProjection);
    vec3 viewAxis = cam->transform().forward();
    auto visible = [&](const Item& it) {
      if (!(mask & it.layerBit)) return false;
      // Compares the sphere's nearest depth: with fog ending at 100 and a radius of 5, a centre at
      // depth 104 is kept (99) and one at 106 is dropped (101).
      if (glm::dot(it.centre - eye, viewAxis) - it.radius > fogEnd) return false;  // wholly in the fog
      return sphereInside(planes, it.centre, it.radius);
    };

    // Opaque: one instanced draw per primitive kind, nearest first so the depth test
    // rejects hidden pixels before they are shaded (a large part of the cost on a software
    // rasteriser).
    g.instances.clear();
    std::vector<const Item*> transparent;
    // Pixels per metre at one metre away; meshes under ~30 px across take the coarse form.
    float pixelsPerMetre = static_cast<float>(vh) * 0.5f / std::tan(glm::radians(std::clamp(cam->fieldOfView, 0.01f, 179.0f)) * 0.5f);
    g.order.clear();
    for (Item& it : items) {
      if (!visible(it)) continue;
      it.depth = glm::dot(it.centre - eye, viewAxis);
      int kind = static_cast<int>(it.renderer->mesh);
      // At 1080 pixels high with a 60 degree field of view, pixelsPerMetre is 540 / tan(30
      // degrees), about 935. A radius of 0.87 m then falls under 15 pixels beyond about 54 m. The
      // depth must be positive: a mesh around or just behind the eye can be in view, and it is
      // close, not small.
      bool small = it.depth > 0 && it.radius * pixelsPerMetre / it.depth < 15;
      it.batch = kind + (small ? kPrimitiveMeshCount : 0);
      if (it.colour.a < 0.999f) transparent.push_back(&it);
      else g.order.push_back(&it);
    }
    std::sort(g.order.begin(), g.order.end(), [](const Item* a, const Item* b) {
      if (a->batch != b->batch) return a->batch < b->batch;
      return a->depth < b->depth;
    });
    for (const Item* it : g.order) g.instances.push_back(Impl::instanceOf(*it, 1));
    // Opaque and transparent instances share one buffer; the transparent ones start here.
    std::size_t transparentFirst = g.instances.size();
    // Blending needs the far ones first. Squared distances sort the same way as distances and need
    // no square root.
    std::sort(transparent.begin(), transparent.end(), [&](const Item* a, const Item* b) {
      return glm::dot(a->centre - eye, a->centre - eye) > glm::dot(b->centre - eye, b->centre - eye);
    });
    for (const Item* it : transparent) g.instances.push_back(Impl::instanceOf(*it, it->colour.a));
    // This discards the casters' instances, which is why the shadow pass has issued its draws
    // before this point.
    g.uploadInstances();
    stats_.meshes += static_cast<int>(g.instances.size());

    // Uniforms both lit programs share.
    vec4 shadowParams(0);
    // The shadow fades over the last fifth of its distance: with 50 m it fades from 40 to 50 and
    // has half its strength at 45. If the vector stays zero, the shader skips the lookup.
    if (haveShadow) {
      float far = RenderSettings::shadowDistance;
      shadowParams = vec4(1, 1.0f / static_cast<float>(g.shadowSize), far * 0.8f, far);
    }
    // In world units, because the shaders move the surface point before applying the light's
    // matrix. Tied to the texel size, it shrinks as the map gets finer.
    float shadowOffset = haveShadow ? shadow.texelSize * 1.5f : 0;
    // Sends the layers lookOf() added this frame, before a draw samples them. For the frame's
    // later cameras there is nothing left to send.
    g.syncTextureArray();
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, g.shadowTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, g.textureArray);
    for (Program* p : {&g.batch, &g.mesh}) {
      glUseProgram(p->id);
      glUniformMatrix4fv(p->uniforms[kViewProjection], 1, GL_FALSE, glm::value_ptr(viewProjection));
      g.setFog(*p, kFogParams);
      glUniform3fv(p->uniforms[kLightDirection], 1, glm::value_ptr(lightDirection));
      glUniform3fv(p->uniforms[kLightColour], 1, glm::value_ptr(lightColour));
      glUniform3fv(p->uniforms[kAmbient], 1, glm::value_ptr(rgb(RenderSettings::ambientLight)));
      glUniformMatrix4fv(p->uniforms[kShadowMatrix], 1, GL_FALSE, glm::value_ptr(shadow.texture));
      glUniform1f(p->uniforms[kShadowOffset], shadowOffset);
      glUniform4fv(p->uniforms[kShadowParams], 1, glm::value_ptr(shadowParams));
    }
    glDisable(GL_BLEND);

    // Static batches in view, layer and fog, nearest first.
    g.batchOrder.clear();
    for (GpuBatch& b : g.batches) {
      // The box's corner nearest along the view.
      vec3 nearest(viewAxis.x > 0 ? b.boundsMin.x : b.boundsMax.x, viewAxis.y > 0 ? b.boundsMin.y : b.boundsMax.y,
                   viewAxis.z > 0 ? b.boundsMin.z : b.boundsMax.z);
      if (!(mask & b.layerBit) || glm::dot(nearest - eye, viewAxis) > fogEnd || !boxInside(planes, b.boundsMin, b.boundsMax)) {
        ++stats_.batchesCulled;
        continue;
      }
      // The distance to the centre is enough for ordering: a wrong order among batches costs
      // shading time but not the picture, since the depth test decides what is seen.
      b.depth = glm::length((b.boundsMin + b.boundsMax) * 0.5f - eye);
      g.batchOrder.push_back(&b);
    }
    std::sort(g.batchOrder.begin(), g.batchOrder.end(), [](const GpuBatch* a, const GpuBatch* b) { return a->depth < b->depth; });

    glUseProgram(g.batch.id);
    for (const GpuBatch* b : g.batchOrder) {
      glBindVertexArray(b->vao);
      glDrawElements(GL_TRIANGLES, b->indexCount, GL_UNSIGNED_INT, nullptr);
      ++stats_.drawCalls;
      ++stats_.batchesDrawn;
    }

    glUseProgram(g.mesh.id);
    // `order` and the start of the instance buffer run in parallel, so i is also the first
    // instance of the run. The batch number picks the mesh, coarse forms included.
    for (std::size_t i = 0; i < g.order.size();) {
      std::size_t j = i;
      while (j < g.order.size() && g.order[j]->batch == g.order[i]->batch) ++j;
      g.drawInstances(g.order[i]->batch, i, j - i, stats_.drawCalls);
      i = j;
    }

    if (cam->clearFlags == CameraClearFlags::Skybox) {
      // After the opaque meshes and at the far plane, so the depth test skips every pixel
      // they cover: the sky is the costliest shader per pixel on a software rasteriser.
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      // The sky triangle runs counter-clockwise, which is a back face under GL_CW, so culling
      // would remove it.
      glDisable(GL_CULL_FACE);
      glDepthMask(GL_FALSE);
      glUseProgram(g.sky.id);
      glUniformMatrix4fv(g.sky.uniforms[0], 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProjection)));
      glUniform3fv(g.sky.uniforms[1], 1, glm::value_ptr(rgb(RenderSettings::skyColour)));
      glUniform3fv(g.sky.uniforms[2], 1, glm::value_ptr(rgb(RenderSettings::horizonColour)));
      glUniform3fv(g.sky.uniforms[3], 1, glm::value_ptr(rgb(RenderSettings::groundColour)));
      // Without a sun lightColour is black, so the sky's sun falls back to a fixed warm colour.
      glUniform3fv(g.sky.uniforms[4], 1, glm::value_ptr(sun ? lightColour : vec3(1, 0.95f, 0.8f)));
      glUniform1f(g.sky.uniforms[5], glm::radians(RenderSettings::skybox().getFloat("_Rotation")));
      glBindVertexArray(g.skyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++stats_.drawCalls;
      glDepthMask(GL_TRUE);
      glDepthFunc(GL_LESS);
      glEnable(GL_CULL_FACE);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are tested against the depth but do not write it, so they do not hide
    // others drawn after them. The mask stays off for the ribbons and particles too.
    glDepthMask(GL_FALSE);
    if (!transparent.empty()) glUseProgram(g.mesh.id);
    // One draw per mesh, since grouping by kind would break the far-to-near order. The coarse form
    // is not used here.
    for (std::size_t i = 0; i < transparent.size(); ++i) {
      g.drawInstances(static_cast<int>(transparent[i]->renderer->mesh), transparentFirst + i, 1, stats_.drawCalls);
    }

    // The world of this camera is complete here: debug drawing goes after this point.

    // Lines and particles: camera-facing ribbons and squares, unlit, blended.
    g.unlitVertices.clear();
    mat4 camWorld = cam->transform().localToWorldMatrix();
    // Normalised so that a scaled camera transform does not change the size of the particles.
    vec3 camRight = glm::normalize(vec3(camWorld[0])), camUp = glm::normalize(vec3(camWorld[1]));
    for (LineRenderer* l : lines) {
      if (!(mask & (1 << std::clamp(l->gameObject().layer(), 0, 31)))) continue;
      std::vector<vec3> pts = l->worldPoints();
      // Width and colour run by length along the line, not by point number: for points at 0, 1 and
      // 4 the middle one lies at 1 / 4, so a width going from 1 to 3 is 1.5 there.
      float total = 0;
      for (std::size_t i = 1; i < pts.size(); ++i) total += glm::length(pts[i] - pts[i - 1]);
      float along = 0;
      for (std::size_t i = 1; i < pts.size(); ++i) {
        vec3 a = pts[i - 1], b = pts[i];
        float seg = glm::length(b - a);
        // A segment without length has nothing to draw, and `along` needs no update for it.
        if (seg < 1e-6f) continue;
        float ta = total > 0 ? along / total : 0, tb = total > 0 ? (along + seg) / total : 1;
        along += seg;
        // Perpendicular to both the segment and the line of sight, so the ribbon turns its flat
        // side to the camera. Seen end on, the cross product vanishes and the camera's right axis
        // takes its place.
        vec3 side = glm::cross(b - a, eye - (a + b) * 0.5f);
        if (glm::length(side) < 1e-6f) side = camRight;
        side = glm::normalize(side);
        float wa = math::lerp(l->startWidth, l->endWidth, ta) * 0.5f, wb = math::lerp(l->startWidth, l->endWidth, tb) * 0.5f;
        g.quad(a - side * wa, b - side * wb, b + side * wb, a + side * wa, Colour::lerp(l->startColour, l->endColour, ta),
               Colour::lerp(l->startColour, l->endColour, tb));
      }
      ++stats_.lines;
    }
    for (ParticleEmitter* e : emitters) {
      if (!(mask & (1 << std::clamp(e->gameObject().layer(), 0, 31)))) continue;
      for (const auto& p : e->particles()) {
        float h = e->sizeOf(p) * 0.5f;
        Colour c = e->colourOf(p);
        vec3 rx = camRight * h, uy = camUp * h;
        g.quad(p.position - rx - uy, p.position + rx - uy, p.position + rx + uy, p.position - rx + uy, c, c);
        ++stats_.particles;
      }
    }
    if (!g.unlitVertices.empty()) {
      // The winding of a ribbon depends on its side vector, so culling could drop visible quads.
      glDisable(GL_CULL_FACE);
      glUseProgram(g.unlit.id);
      glUniformMatrix4fv(g.unlit.uniforms[0], 1, GL_FALSE, glm::value_ptr(viewProjection));
      g.setFog(g.unlit, 1);
      g.drawUnlit(stats_);
      glEnable(GL_CULL_FACE);
    }
    DebugLines::draw(viewProjection);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  // The last camera left its own rectangle in place; the overlay gets the full target.
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE0);
  if (overlay_) overlay_(width, height);
}

// Reads the framebuffer bound for reading at the time of the call, so the rendered picture must
// still be bound. The result has 4 bytes per pixel, top row first.
std::vector<uint8_t> GlRenderer::readPixels(int width, int height) const {
  std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL's rows run bottom-up; images top-down.
  std::size_t row = static_cast<std::size_t>(width) * 4;
  // Rows are swapped in pairs from the outside in: of 5 rows, 0 with 4 and 1 with 3, while row 2
  // stays.
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(y * row), pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                     pixels.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
  return pixels;
}

// Expects rows from the top down, as readPixels() returns them. A longer vector is accepted and
// its excess ignored; a shorter one is refused, since libpng would read past its end.
bool writePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    log::errorf("screenshot {}: no pixels to write", file);
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // The zero stride tells libpng to work out the row length from the width, so rows must be
  // tightly packed.
  if (!png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr)) {
    log::errorf("screenshot {}: cannot write the file ({})", file, image.message);
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace platform

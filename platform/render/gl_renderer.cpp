#include "platform/render/gl_renderer.h"

#include <epoxy/gl.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <glm/gtc/type_ptr.hpp>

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

namespace platform {
namespace {

// Shader bodies are written once for both GLSL 3.30 and GLSL ES 3.00; only the header differs.
// Lighting and fog per vertex: the meshes are flat-coloured primitives, and a fragment shader
// that only writes its input keeps the per-pixel cost (what a software rasteriser pays for) low.
const char* kFogFunction = R"(
uniform vec3 uCameraPosition;
uniform vec3 uFog;  // enabled, start, end
uniform vec3 uFogColour;
// How much of the surface colour survives the fog at a world point.
float fogKeep(vec3 world) {
  if (uFog.x < 0.5) return 1.0;
  float d = length(world - uCameraPosition);
  return clamp((uFog.z - d) / max(uFog.z - uFog.y, 1e-4), 0.0, 1.0);
}
)";

const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColour;
uniform mat4 uViewProjection;
uniform vec3 uLightDirection;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
out vec4 vColour;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  // Inverse-transpose of rotation*scale without a matrix inverse: divide by the squared scale.
  vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz), dot(model[2].xyz, model[2].xyz));
  vec3 n = normalize(mat3(model) * (aNormal / max(s2, vec3(1e-8))));
  vec4 world = model * vec4(aPosition, 1.0);
  float lit = max(dot(n, -uLightDirection), 0.0);
  vec3 colour = aColour.rgb * (uAmbient + uLightColour * lit);
  vColour = vec4(mix(uFogColour, colour, fogKeep(world.xyz)), aColour.a);
  gl_Position = uViewProjection * world;
}
)";

const char* kFlatFragment = R"(
in vec4 vColour;
out vec4 fragColour;
void main() { fragColour = vColour; }
)";

const char* kUnlitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
uniform mat4 uViewProjection;
out vec4 vColour;
void main() {
  vColour = vec4(mix(uFogColour, aColour.rgb, fogKeep(aPosition)), aColour.a);
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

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

struct Program {
  GLuint id = 0;
  std::array<GLint, 16> uniforms{};
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  vec3 centre{0};
  float radius = 0;
};

struct Instance {
  float model[16];
  float colour[4];
};

struct UnlitVertex {
  float x, y, z;
  float r, g, b, a;
};

vec3 rgb(const Colour& c) { return {c.r, c.g, c.b}; }

// Frustum planes from a view-projection matrix (each plane: normal.xyz, distance w).
std::array<vec4, 6> frustumPlanes(const mat4& m) {
  mat4 t = glm::transpose(m);
  std::array<vec4, 6> p = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (auto& plane : p) plane /= glm::length(vec3(plane));
  return p;
}

}  // namespace

struct GlRenderer::Impl {
  bool es = false;
  Program mesh, unlit, sky;
  std::array<GpuMesh, 2 * kPrimitiveMeshCount> meshes;  // each kind, then its coarse form
  GLuint instanceBuffer = 0;
  GLsizeiptr instanceCapacity = 0;
  GLuint unlitVao = 0, unlitBuffer = 0;
  GLsizeiptr unlitCapacity = 0;
  GLuint skyVao = 0;
  std::vector<Instance> instances;
  std::vector<UnlitVertex> unlitVertices;
  // Kept between frames: large per-frame allocations cost page faults on every frame.
  struct Item {
    MeshRenderer* renderer;
    mat4 model;
    vec3 centre;
    float radius;
    Colour colour;
    int layerBit;
    float depth;  // distance along the current camera's view, for ordering
    int batch;    // mesh kind, plus kPrimitiveMeshCount for the coarse form
  };
  std::vector<Item> items;
  std::vector<const Item*> order;

  ~Impl() {
    for (auto& m : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteVertexArrays(1, &unlitVao);
    glDeleteBuffers(1, &unlitBuffer);
    glDeleteVertexArrays(1, &skyVao);
    for (Program* p : {&mesh, &unlit, &sky}) glDeleteProgram(p->id);
  }

  bool link(Program& p, const std::string& vs, const std::string& fs, std::initializer_list<const char*> uniforms,
            std::string& error) {
    p.id = buildProgram(vs, fs, error);
    if (!p.id) return false;
    int i = 0;
    for (const char* u : uniforms) p.uniforms[static_cast<std::size_t>(i++)] = glGetUniformLocation(p.id, u);
    return true;
  }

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
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
      glGenBuffers(1, &m.ibo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(unsigned short)),
                   data.indices.data(), GL_STATIC_DRAW);
      m.indexCount = static_cast<GLsizei>(data.indices.size());
      m.centre = (data.boundsMin + data.boundsMax) * 0.5f;
      m.radius = glm::length(data.boundsMax - data.boundsMin) * 0.5f;
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
      for (GLuint a = 2; a <= 6; ++a) {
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
    glGenVertexArrays(1, &skyVao);
    glBindVertexArray(0);
  }

  // Points mesh `k`'s instance attributes at `first` in the instance buffer (ES 3.0 has no
  // base-instance draws, so each batch re-points them).
  void drawInstances(int k, std::size_t first, std::size_t count, FrameStats& stats) {
    if (count == 0) return;
    GpuMesh& m = meshes[static_cast<std::size_t>(k)];
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    auto base = static_cast<uintptr_t>(first * sizeof(Instance));
    for (GLuint col = 0; col < 4; ++col)
      glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + col * 4 * sizeof(float)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, colour)));
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(count));
    ++stats.drawCalls;
  }

  void uploadInstances() {
    auto bytes = static_cast<GLsizeiptr>(instances.size() * sizeof(Instance));
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    if (bytes > instanceCapacity) {
      instanceCapacity = std::max<GLsizeiptr>(bytes, instanceCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, instanceCapacity, nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances.data());
  }

  void drawUnlit(FrameStats& stats) {
    if (unlitVertices.empty()) return;
    auto bytes = static_cast<GLsizeiptr>(unlitVertices.size() * sizeof(UnlitVertex));
    glBindVertexArray(unlitVao);
    glBindBuffer(GL_ARRAY_BUFFER, unlitBuffer);
    if (bytes > unlitCapacity) {
      unlitCapacity = std::max<GLsizeiptr>(bytes, unlitCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, unlitCapacity, nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, unlitVertices.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(unlitVertices.size()));
    ++stats.drawCalls;
  }

  void setFog(const Program& p, const vec3& cameraPosition, int first) {
    glUniform3fv(p.uniforms[static_cast<std::size_t>(first)], 1, glm::value_ptr(cameraPosition));
    glUniform3f(p.uniforms[static_cast<std::size_t>(first + 1)], RenderSettings::fog ? 1.0f : 0.0f, RenderSettings::fogStartDistance,
                RenderSettings::fogEndDistance);
    glUniform3fv(p.uniforms[static_cast<std::size_t>(first + 2)], 1, glm::value_ptr(rgb(RenderSettings::fogColour)));
  }

  void quad(const vec3& a, const vec3& b, const vec3& c, const vec3& d, const Colour& ca, const Colour& cb) {
    auto v = [](const vec3& p, const Colour& c) { return UnlitVertex{p.x, p.y, p.z, c.r, c.g, c.b, c.a}; };
    unlitVertices.insert(unlitVertices.end(), {v(a, ca), v(b, cb), v(c, cb), v(a, ca), v(c, cb), v(d, ca)});
  }
};

GlRenderer::GlRenderer() = default;
GlRenderer::~GlRenderer() = default;

bool GlRenderer::init() {
  impl_ = std::make_unique<Impl>();
  impl_->es = !epoxy_is_desktop_gl();
  int version = epoxy_gl_version();
  if ((impl_->es && version < 30) || (!impl_->es && version < 33)) {
    error_ = "OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) + " is too old (need 3.3 or ES 3.0)";
    impl_.reset();
    return false;
  }
  std::string fog = kFogFunction;
  if (!impl_->link(impl_->mesh, fog + kMeshVertex, kFlatFragment,
                   {"uViewProjection", "uCameraPosition", "uFog", "uFogColour", "uLightDirection", "uLightColour", "uAmbient"}, error_) ||
      !impl_->link(impl_->unlit, fog + kUnlitVertex, kFlatFragment, {"uViewProjection", "uCameraPosition", "uFog", "uFogColour"},
                   error_) ||
      !impl_->link(impl_->sky, kSkyVertex, kSkyFragment,
                   {"uInverseViewProjection", "uSky", "uHorizon", "uGround", "uSunColour", "uRotation"}, error_)) {
    impl_.reset();
    return false;
  }
  impl_->uploadMeshes();
  return true;
}

void GlRenderer::render(int width, int height) {
  stats_ = {};
  if (!impl_) return;
  Impl& g = *impl_;
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  std::vector<Camera*> cameras;
  for (Camera* c : findObjectsOfType<Camera>())
    if (c->isActiveAndEnabled()) cameras.push_back(c);
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

  std::vector<MeshRenderer*> renderers;
  for (MeshRenderer* r : findObjectsOfType<MeshRenderer>())
    if (r->isActiveAndEnabled()) renderers.push_back(r);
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
    float scale = std::max({glm::length(vec3(model[0])), glm::length(vec3(model[1])), glm::length(vec3(model[2]))});
    int layer = std::clamp(r->gameObject().layer(), 0, 31);
    items.push_back({r, model, vec3(model * vec4(m.centre, 1)), m.radius * scale, r->drawColour(), 1 << layer, 0, 0});
  }

  Light* sun = Light::sun();
  vec3 lightDirection = sun ? glm::normalize(sun->direction()) : glm::normalize(vec3(0.3f, -1, 0.4f));
  vec3 lightColour = sun ? rgb(sun->colour) * sun->intensity : vec3(0);

  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // meshes are wound for the game's left-handed axes; the view mirrors Z

  for (Camera* cam : cameras) {
    ++stats_.cameras;
    const vec4& r = cam->viewportRect;
    int vx = static_cast<int>(r.x * static_cast<float>(width)), vy = static_cast<int>(r.y * static_cast<float>(height));
    int vw = std::max(1, static_cast<int>(r.z * static_cast<float>(width))), vh = std::max(1, static_cast<int>(r.w * static_cast<float>(height)));
    glViewport(vx, vy, vw, vh);
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);

    // The camera's aspect follows the framebuffer it draws to.
    float aspect = static_cast<float>(vw) / static_cast<float>(vh);
    mat4 projection = glm::perspective(glm::radians(std::clamp(cam->fieldOfView, 0.01f, 179.0f)), aspect,
                                       std::max(cam->nearClipPlane, 1e-4f), std::max(cam->farClipPlane, cam->nearClipPlane * 1.001f + 1e-4f));
    mat4 viewProjection = projection * cam->viewMatrix();
    vec3 eye = cam->transform().position();

    glDepthMask(GL_TRUE);
    switch (cam->clearFlags) {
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
    auto visible = [&](const Item& it) {
      if (!(cam->cullingMask & it.layerBit)) return false;
      for (const vec4& p : planes)
        if (glm::dot(vec3(p), it.centre) + p.w < -it.radius) return false;
      return true;
    };

    // Opaque: one instanced draw per primitive kind, nearest first so the depth test rejects
    // hidden pixels before they are shaded (a large part of the cost on a software rasteriser).
    g.instances.clear();
    std::array<std::size_t, 2 * kPrimitiveMeshCount + 1> firsts{};
    std::vector<const Item*> transparent;
    vec3 viewAxis = cam->transform().forward();
    // Pixels per metre at one metre away; meshes under ~30 px across take the coarse form.
    float pixelsPerMetre = static_cast<float>(vh) * 0.5f / std::tan(glm::radians(std::clamp(cam->fieldOfView, 0.01f, 179.0f)) * 0.5f);
    g.order.clear();
    for (Item& it : items) {
      if (!visible(it)) continue;
      it.depth = glm::dot(it.centre - eye, viewAxis);
      int kind = static_cast<int>(it.renderer->mesh);
      bool small = it.depth > 0 && it.radius * pixelsPerMetre / it.depth < 15;
      it.batch = kind + (small ? kPrimitiveMeshCount : 0);
      if (it.colour.a < 0.999f) transparent.push_back(&it);
      else g.order.push_back(&it);
    }
    std::sort(g.order.begin(), g.order.end(), [](const Item* a, const Item* b) {
      if (a->batch != b->batch) return a->batch < b->batch;
      return a->depth < b->depth;
    });
    std::size_t next = 0;
    for (int k = 0; k < 2 * kPrimitiveMeshCount; ++k) {
      firsts[static_cast<std::size_t>(k)] = g.instances.size();
      for (; next < g.order.size() && g.order[next]->batch == k; ++next) {
        const Item& it = *g.order[next];
        Instance in;
        std::copy_n(glm::value_ptr(it.model), 16, in.model);
        in.colour[0] = it.colour.r, in.colour[1] = it.colour.g, in.colour[2] = it.colour.b, in.colour[3] = 1;
        g.instances.push_back(in);
      }
    }
    firsts[2 * kPrimitiveMeshCount] = g.instances.size();
    std::size_t transparentFirst = g.instances.size();
    std::sort(transparent.begin(), transparent.end(), [&](const Item* a, const Item* b) {
      return glm::dot(a->centre - eye, a->centre - eye) > glm::dot(b->centre - eye, b->centre - eye);
    });
    for (const Item* it : transparent) {
      Instance in;
      std::copy_n(glm::value_ptr(it->model), 16, in.model);
      in.colour[0] = it->colour.r, in.colour[1] = it->colour.g, in.colour[2] = it->colour.b, in.colour[3] = it->colour.a;
      g.instances.push_back(in);
    }
    g.uploadInstances();
    stats_.meshes += static_cast<int>(g.instances.size());

    glUseProgram(g.mesh.id);
    glUniformMatrix4fv(g.mesh.uniforms[0], 1, GL_FALSE, glm::value_ptr(viewProjection));
    g.setFog(g.mesh, eye, 1);
    glUniform3fv(g.mesh.uniforms[4], 1, glm::value_ptr(lightDirection));
    glUniform3fv(g.mesh.uniforms[5], 1, glm::value_ptr(lightColour));
    glUniform3fv(g.mesh.uniforms[6], 1, glm::value_ptr(rgb(RenderSettings::ambientLight)));
    glDisable(GL_BLEND);
    for (int k = 0; k < 2 * kPrimitiveMeshCount; ++k)
      g.drawInstances(k, firsts[static_cast<std::size_t>(k)], firsts[static_cast<std::size_t>(k) + 1] - firsts[static_cast<std::size_t>(k)], stats_);

    if (cam->clearFlags == CameraClearFlags::Skybox) {
      // After the opaque meshes and at the far plane, so the depth test skips every pixel
      // they cover: the sky is the costliest shader per pixel on a software rasteriser.
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glDisable(GL_CULL_FACE);
      glDepthMask(GL_FALSE);
      glUseProgram(g.sky.id);
      glUniformMatrix4fv(g.sky.uniforms[0], 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProjection)));
      glUniform3fv(g.sky.uniforms[1], 1, glm::value_ptr(rgb(RenderSettings::skyColour)));
      glUniform3fv(g.sky.uniforms[2], 1, glm::value_ptr(rgb(RenderSettings::horizonColour)));
      glUniform3fv(g.sky.uniforms[3], 1, glm::value_ptr(rgb(RenderSettings::groundColour)));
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
    glDepthMask(GL_FALSE);
    for (std::size_t i = 0; i < transparent.size(); ++i)
      g.drawInstances(static_cast<int>(transparent[i]->renderer->mesh), transparentFirst + i, 1, stats_);

    // Lines and particles: camera-facing ribbons and squares, unlit, blended.
    g.unlitVertices.clear();
    mat4 camWorld = cam->transform().localToWorldMatrix();
    vec3 camRight = glm::normalize(vec3(camWorld[0])), camUp = glm::normalize(vec3(camWorld[1]));
    for (LineRenderer* l : lines) {
      if (!(cam->cullingMask & (1 << std::clamp(l->gameObject().layer(), 0, 31)))) continue;
      std::vector<vec3> pts = l->worldPoints();
      float total = 0;
      for (std::size_t i = 1; i < pts.size(); ++i) total += glm::length(pts[i] - pts[i - 1]);
      float along = 0;
      for (std::size_t i = 1; i < pts.size(); ++i) {
        vec3 a = pts[i - 1], b = pts[i];
        float seg = glm::length(b - a);
        if (seg < 1e-6f) continue;
        float ta = total > 0 ? along / total : 0, tb = total > 0 ? (along + seg) / total : 1;
        along += seg;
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
      if (!(cam->cullingMask & (1 << std::clamp(e->gameObject().layer(), 0, 31)))) continue;
      for (const auto& p : e->particles()) {
        float h = e->sizeOf(p) * 0.5f;
        Colour c = e->colourOf(p);
        vec3 rx = camRight * h, uy = camUp * h;
        g.quad(p.position - rx - uy, p.position + rx - uy, p.position + rx + uy, p.position - rx + uy, c, c);
        ++stats_.particles;
      }
    }
    if (!g.unlitVertices.empty()) {
      glDisable(GL_CULL_FACE);
      glUseProgram(g.unlit.id);
      glUniformMatrix4fv(g.unlit.uniforms[0], 1, GL_FALSE, glm::value_ptr(viewProjection));
      g.setFog(g.unlit, eye, 1);
      g.drawUnlit(stats_);
      glEnable(GL_CULL_FACE);
    }
    DebugLines::draw(viewProjection);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);
  glBindVertexArray(0);
  if (overlay_) overlay_(width, height);
}

std::vector<uint8_t> GlRenderer::readPixels(int width, int height) const {
  std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL's rows run bottom-up; images top-down.
  std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(y * row), pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                     pixels.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
  return pixels;
}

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
  if (!png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr)) {
    log::errorf("screenshot {}: cannot write the file ({})", file, image.message);
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace platform

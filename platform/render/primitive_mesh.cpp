#include "platform/render/primitive_mesh.h"

#include <array>
#include <cmath>

namespace platform {
namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
  MeshData m;
  unsigned short vertex(vec3 p, vec3 n, vec2 uv = vec2(0), vec3 uSpan = vec3(0), vec3 vSpan = vec3(0)) {
    m.vertices.push_back({p, n, uv, uSpan, vSpan});
    return static_cast<unsigned short>(m.vertices.size() - 1);
  }
  // Emits a triangle so that it is clockwise seen from the side its outward normal points to.
  // (The game's axes are left-handed, so that is the front face after the view transform.)
  void triangle(unsigned short a, unsigned short b, unsigned short c, vec3 outward) {
    vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
    if (glm::dot(glm::cross(pb - pa, pc - pa), outward) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
  }
  // a, b, c, d take uv (0,0), (1,0), (1,1), (0,1); `u` and `v` are the unit axes they run along.
  void quad(vec3 a, vec3 b, vec3 c, vec3 d, vec3 n, vec3 u, vec3 v) {
    vec3 us = glm::abs(u), vs = glm::abs(v);
    unsigned short ia = vertex(a, n, {0, 0}, us, vs), ib = vertex(b, n, {1, 0}, us, vs), ic = vertex(c, n, {1, 1}, us, vs),
                   id = vertex(d, n, {0, 1}, us, vs);
    triangle(ia, ib, ic, n);
    triangle(ia, ic, id, n);
  }
  MeshData finish() {
    m.boundsMin = m.boundsMax = m.vertices.empty() ? vec3(0) : m.vertices[0].position;
    for (auto& v : m.vertices) {
      m.boundsMin = glm::min(m.boundsMin, v.position);
      m.boundsMax = glm::max(m.boundsMax, v.position);
    }
    return std::move(m);
  }
};

MeshData box() {
  Builder b;
  // Each face's u runs to the right of someone looking at it from outside (left-handed axes:
  // right = up x forward) and v runs up; the top's v runs along +Z.
  struct Face {
    vec3 n, u, v;
  };
  const Face faces[] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
  for (const Face& f : faces) {
    vec3 c = f.n * 0.5f, u = f.u * 0.5f, v = f.v * 0.5f;
    b.quad(c - u - v, c + u - v, c + u + v, c - u + v, f.n, f.u, f.v);
  }
  return b.finish();
}

// A surface of revolution around Y: `profile` gives (radius, y) from bottom to top.
// u goes once round (the circumference of the unit-diameter mesh, pi, per unit of the X/Z
// scale), v from the bottom to the top of the profile (`height` metres per unit of Y scale).
MeshData lathe(const std::vector<vec2>& profile, const std::vector<vec2>& normals, int segments, float height) {
  Builder b;
  int rings = static_cast<int>(profile.size());
  float bottom = profile.front().y, top = profile.back().y;
  vec3 uSpan(kPi / 2, 0, kPi / 2), vSpan(0, height, 0);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      vec3 dir(std::sin(a), 0, std::cos(a));
      vec3 p = dir * profile[r].x + vec3(0, profile[r].y, 0);
      vec3 n = glm::normalize(dir * normals[r].x + vec3(0, normals[r].y, 0));
      vec2 uv(static_cast<float>(s) / static_cast<float>(segments), (profile[r].y - bottom) / (top - bottom));
      b.vertex(p, n, uv, uSpan, vSpan);
    }
  auto at = [&](int r, int s) { return static_cast<unsigned short>(r * (segments + 1) + s); };
  for (int r = 0; r + 1 < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      vec3 out = b.m.vertices[at(r, s)].normal + b.m.vertices[at(r + 1, s + 1)].normal;
      if (profile[r].x > 0 || profile[r + 1].x > 0) {
        if (profile[r].x > 0) b.triangle(at(r, s), at(r, s + 1), at(r + 1, s + 1), out);
        if (profile[r + 1].x > 0) b.triangle(at(r, s), at(r + 1, s + 1), at(r + 1, s), out);
      }
    }
  return b.finish();
}

MeshData sphere(int kRings = 12, int segments = 16) {
  std::vector<vec2> profile, normals;
  for (int i = 0; i <= kRings; ++i) {
    float phi = -kPi / 2 + kPi * static_cast<float>(i) / kRings;
    vec2 n(std::cos(phi), std::sin(phi));
    profile.push_back(n * 0.5f);
    normals.push_back(n);
  }
  return lathe(profile, normals, segments, kPi / 2);
}

MeshData capsule(int kCapRings = 5, int segments = 16) {
  std::vector<vec2> profile, normals;
  for (int i = 0; i <= kCapRings; ++i) {
    float phi = -kPi / 2 + (kPi / 2) * static_cast<float>(i) / kCapRings;
    vec2 n(std::cos(phi), std::sin(phi));
    profile.push_back(n * 0.5f + vec2(0, -0.5f));
    normals.push_back(n);
  }
  for (int i = 0; i <= kCapRings; ++i) {
    float phi = (kPi / 2) * static_cast<float>(i) / kCapRings;
    vec2 n(std::cos(phi), std::sin(phi));
    profile.push_back(n * 0.5f + vec2(0, 0.5f));
    normals.push_back(n);
  }
  return lathe(profile, normals, segments, 2);
}

MeshData cylinder(int kSegments = 16) {
  MeshData side = lathe({{0.5f, -1}, {0.5f, 1}}, {{1, 0}, {1, 0}}, kSegments, 2);
  Builder b;
  b.m = std::move(side);
  for (float y : {-1.0f, 1.0f}) {
    vec3 n(0, y, 0);
    // Caps are mapped flat from above, like the box's top.
    vec3 uSpan(1, 0, 0), vSpan(0, 0, 1);
    unsigned short centre = b.vertex({0, y, 0}, n, {0.5f, 0.5f}, uSpan, vSpan);
    for (int s = 0; s <= kSegments; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / kSegments;
      float x = 0.5f * std::sin(a), z = 0.5f * std::cos(a);
      unsigned short v = b.vertex({x, y, z}, n, {x + 0.5f, z + 0.5f}, uSpan, vSpan);
      if (s > 0) b.triangle(centre, static_cast<unsigned short>(v - 1), v, n);
    }
  }
  return b.finish();
}

MeshData plane() {
  Builder b;
  constexpr int kCells = 10;
  vec3 n(0, 1, 0);
  for (int i = 0; i <= kCells; ++i)
    for (int j = 0; j <= kCells; ++j)
      b.vertex({-5.0f + static_cast<float>(i), 0, -5.0f + static_cast<float>(j)}, n,
               {static_cast<float>(i) / kCells, static_cast<float>(j) / kCells}, {10, 0, 0}, {0, 0, 10});
  auto at = [](int i, int j) { return static_cast<unsigned short>(i * (kCells + 1) + j); };
  for (int i = 0; i < kCells; ++i)
    for (int j = 0; j < kCells; ++j) {
      b.triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1), n);
      b.triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1), n);
    }
  return b.finish();
}

MeshData quad() {
  Builder b;
  vec3 n(0, 0, -1);
  b.quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, n, {1, 0, 0}, {0, 1, 0});
  return b.finish();
}

}  // namespace

const MeshData& primitiveMesh(PrimitiveMesh kind) {
  static const std::array<MeshData, kPrimitiveMeshCount> meshes = {box(), sphere(), capsule(), cylinder(), plane(), quad()};
  return meshes[static_cast<std::size_t>(kind)];
}

const MeshData& primitiveMeshLow(PrimitiveMesh kind) {
  static const MeshData low[3] = {sphere(6, 8), capsule(2, 8), cylinder(8)};
  switch (kind) {
    case PrimitiveMesh::Sphere: return low[0];
    case PrimitiveMesh::Capsule: return low[1];
    case PrimitiveMesh::Cylinder: return low[2];
    default: return primitiveMesh(kind);
  }
}

}  // namespace platform

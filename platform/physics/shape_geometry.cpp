/*
 * Builds triangle meshes for simple solids and does the small size and distance sums round shapes
 * need. Round solids start as a profile of (y, radius) rings, which lathe turns into triangles.
 * The mesh builders append to the caller's vectors and offset their indices by the vertices
 * already there, so several meshes can share one pair of buffers.
 */
#include "platform/physics/shape_geometry.h"

#include <algorithm>
#include <cmath>

namespace platform::shape {
namespace {
constexpr int kSegments = 12;  // around spheres, capsules and cylinders
constexpr float kPi = 3.14159265358979f;

}  // namespace

// Swaps two coordinates, so applying it twice gives the point back. A swap mirrors the shape,
// which reverses the winding of its triangles.
vec3 alongAxis(const vec3& p, ShapeAxis axis) {
  switch (axis) {
    case ShapeAxis::X: return {p.y, p.x, p.z};
    case ShapeAxis::Z: return {p.x, p.z, p.y};
    case ShapeAxis::Y: break;
  }
  return p;
}

// A round shape cannot become elliptical, so the larger of the two cross scales wins: scale (2, 3,
// 4) along Y gives radius × 4 and height × 3. Zero or negative scales end at kMinSize.
void scaledRound(float radius, float height, ShapeAxis axis, const vec3& scale, float& r, float& h) {
  int k = axisIndex(axis);
  float across = 0;
  for (int i = 0; i < 3; ++i)
    if (i != k) across = std::max(across, scale[i]);
  r = std::max(kMinSize, radius * across);
  h = std::max(kMinSize, height * scale[k]);
}

// The profile needs at least one ring, since the caps index its first and last.
void lathe(const std::vector<vec2>& profile, std::vector<vec3>& v, std::vector<uint32_t>& idx) {
  uint32_t base = static_cast<uint32_t>(v.size());
  for (const vec2& ring : profile)
    for (int s = 0; s < kSegments; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / kSegments;
      v.push_back({ring.y * std::cos(a), ring.x, ring.y * std::sin(a)});
    }
  // The modulo joins the last segment to the first: at(1, 12) is the same vertex as at(1, 0).
  auto at = [&](std::size_t ring, int s) { return base + static_cast<uint32_t>(ring * kSegments + static_cast<std::size_t>(s % kSegments)); };
  for (std::size_t r = 0; r + 1 < profile.size(); ++r)
    for (int s = 0; s < kSegments; ++s) {
      idx.insert(idx.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s), at(r + 1, s + 1), at(r, s + 1)});
    }
  // Caps: fans round the first and last rings' centres.
  for (std::size_t r : {std::size_t(0), profile.size() - 1}) {
    // A ring of radius 0 is already a point, so there is no hole to close.
    if (profile[r].y <= 0) continue;
    uint32_t centre = static_cast<uint32_t>(v.size());
    v.push_back({0, profile[r].x, 0});
    for (int s = 0; s < kSegments; ++s) idx.insert(idx.end(), {centre, at(r, s), at(r, s + 1)});
  }
}

void boxMesh(const vec3& half, std::vector<vec3>& v, std::vector<uint32_t>& idx) {
  uint32_t b = static_cast<uint32_t>(v.size());
  // Bits 0, 1 and 2 of the corner number pick +x, +y and +z, so corner 5 is (+x, -y, +z). The face
  // table depends on this numbering and winds counter-clockwise seen from outside.
  for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z});
  static const uint32_t faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                        {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
  for (auto& f : faces) idx.insert(idx.end(), {b + f[0], b + f[1], b + f[2]});
}

// Rings run from bottom to top in 30 degree steps: at radius 2, ring 1 has y -1.73 and radius 1.
// yOffset moves the halves apart.
void sphereProfile(float radius, float yOffset, bool upper, bool lower, std::vector<vec2>& profile) {
  const int rings = 6;
  for (int i = 0; i <= rings; ++i) {
    float t = kPi * static_cast<float>(i) / rings;  // 0 at the bottom pole
    float y = -std::cos(t) * radius, r = std::sin(t) * radius;
    if (y < 0 && !lower) continue;
    if (y > 0 && !upper) continue;
    profile.push_back({y + (y < 0 ? -yOffset : y > 0 ? yOffset : 0), r});
  }
}

void capsuleMesh(float radius, float height, std::vector<vec3>& v, std::vector<uint32_t>& idx) {
  // height includes both caps, so radius 0.5 and height 2 give half 0.5 and poles at -1 and 1. A
  // height below the diameter leaves a sphere.
  float half = std::max(0.0f, height * 0.5f - radius);
  std::vector<vec2> profile;
  const int rings = 6;
  for (int i = 0; i <= rings; ++i) {
    float t = kPi * static_cast<float>(i) / rings;
    float y = -std::cos(t) * radius, r = std::sin(t) * radius;
    // The middle ring passes both tests and is added twice, at -half and +half; the straight side
    // spans the two.
    if (i <= rings / 2) profile.push_back({y - half, r});
    if (i >= rings / 2) profile.push_back({y + half, r});
  }
  lathe(profile, v, idx);
}

void primitive(ColliderMesh kind, std::vector<vec3>& v, std::vector<uint32_t>& idx) {
  switch (kind) {
    case ColliderMesh::Box: boxMesh(vec3(0.5f), v, idx); break;
    case ColliderMesh::Sphere: {
      std::vector<vec2> profile;
      sphereProfile(0.5f, 0, true, true, profile);
      lathe(profile, v, idx);
      break;
    }
    case ColliderMesh::Capsule: capsuleMesh(0.5f, 2, v, idx); break;
    case ColliderMesh::Cylinder: lathe({{-1, 0.5f}, {1, 0.5f}}, v, idx); break;
    case ColliderMesh::Plane:
    case ColliderMesh::Quad: {
      uint32_t b = static_cast<uint32_t>(v.size());
      if (kind == ColliderMesh::Plane) v.insert(v.end(), {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}});
      else v.insert(v.end(), {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
      // With this shared order the plane's counter-clockwise side faces +Y and the quad's faces
      // -Z.
      idx.insert(idx.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
      break;
    }
  }
}

// Points inside the capsule come back unchanged, which also avoids dividing by a zero length. With
// halfLength 1 and radius 0.5 along Y, (0, 4, 0) clamps to y 1 and ends at y 1.5. halfLength must
// not be negative.
vec3 closestOnSegment(const vec3& p, float halfLength, int axis, float radius) {
  vec3 onAxis(0);
  onAxis[axis] = std::clamp(p[axis], -halfLength, halfLength);
  vec3 d = p - onAxis;
  float len = glm::length(d);
  if (len <= radius) return p;
  return onAxis + d * (radius / len);
}

}  // namespace platform::shape

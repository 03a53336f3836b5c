#pragma once
// Shared geometry of the collider shapes: faceted meshes of round solids and the built-in
// meshes, and the closest-point helpers. Internal to platform/physics.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/physics/collider.h"

namespace platform::shape {

inline constexpr float kMinSize = 1e-4f;

// The axis permutation that takes a Y-up shape to one along `axis`.
vec3 alongAxis(const vec3& p, ShapeAxis axis);
inline int axisIndex(ShapeAxis a) { return static_cast<int>(a); }
// Radius across the axis and length along it, as the object's scale stretches them.
void scaledRound(float radius, float height, ShapeAxis axis, const vec3& scale, float& r, float& h);
// A Y-up solid of revolution: rings of (y, radius) joined, closed at both ends.
void lathe(const std::vector<vec2>& profile, std::vector<vec3>& v, std::vector<uint32_t>& idx);
void boxMesh(const vec3& half, std::vector<vec3>& v, std::vector<uint32_t>& idx);
void sphereProfile(float radius, float yOffset, bool upper, bool lower, std::vector<vec2>& profile);
void capsuleMesh(float radius, float height, std::vector<vec3>& v, std::vector<uint32_t>& idx);
// The built-in meshes at the renderer's primitive sizes.
void primitive(ColliderMesh kind, std::vector<vec3>& v, std::vector<uint32_t>& idx);
inline vec3 clampBox(const vec3& p, const vec3& half) { return glm::clamp(p, -half, half); }
vec3 closestOnSegment(const vec3& p, float halfLength, int axis, float radius);

}  // namespace platform::shape

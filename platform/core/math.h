#pragma once
// Vector maths for the game: GLM with the conventions the game's description uses —
// Y up, Z forward, X right, Euler angles in degrees applied Z, then X, then Y.
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace platform {

using vec2 = glm::vec2;
using vec3 = glm::vec3;
using vec4 = glm::vec4;
using quat = glm::quat;
using mat4 = glm::mat4;

struct Colour {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Colour&, const Colour&) = default;
  static Colour lerp(const Colour& a, const Colour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
};

namespace math {

inline constexpr float kDeg2Rad = 0.01745329251994329577f;
inline constexpr float kRad2Deg = 57.2957795130823208768f;

inline const vec3 kForward{0, 0, 1};
inline const vec3 kRight{1, 0, 0};
inline const vec3 kUp{0, 1, 0};

// Rotation from Euler angles in degrees: Z first, then X, then Y (world axes).
quat euler(const vec3& degrees);
inline quat euler(float x, float y, float z) { return euler(vec3{x, y, z}); }
// Inverse of euler(): each angle in [0, 360).
vec3 eulerAngles(const quat& q);
// A rotation whose forward axis points along `forward`, keeping `up` as close to up as it can.
quat lookRotation(const vec3& forward, const vec3& up = kUp);
quat angleAxis(float degrees, const vec3& axis);
float angle(const quat& a, const quat& b);
quat slerp(const quat& a, const quat& b, float t);
quat rotateTowards(const quat& from, const quat& to, float maxDegrees);

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float inverseLerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }
float repeat(float t, float length);
float pingPong(float t, float length);
// Shortest signed difference between two angles in degrees, in (-180, 180].
float deltaAngle(float current, float target);
float lerpAngle(float a, float b, float t);
float moveTowards(float current, float target, float maxDelta);
float moveTowardsAngle(float current, float target, float maxDelta);
vec3 moveTowards(const vec3& current, const vec3& target, float maxDistance);
// Critically damped spring towards target (same contract as the usual game-engine helper).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
vec3 smoothDamp(const vec3& current, const vec3& target, vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = INFINITY);
// Clamps an angle in degrees (any range) between min and max, both in -360..360.
float clampAngle(float angle, float min, float max);

}  // namespace math
}  // namespace platform

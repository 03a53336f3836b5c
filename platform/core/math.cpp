/*
 * Converts between quaternions and Euler degrees, builds rotations from directions, and steps
 * angles, numbers and points towards a target. The angle helpers all rest on repeat():
 * deltaAngle() uses it to find the short way round, and lerpAngle() and moveTowardsAngle() add
 * that signed difference to the start. No state is kept here; smoothDamp() carries its speed
 * between calls in the caller's velocity variable.
 */
#include "platform/core/math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace platform::math {

quat euler(const vec3& d) {
  quat qx = glm::angleAxis(d.x * kDeg2Rad, vec3{1, 0, 0});
  quat qy = glm::angleAxis(d.y * kDeg2Rad, vec3{0, 1, 0});
  quat qz = glm::angleAxis(d.z * kDeg2Rad, vec3{0, 0, 1});
  // Quaternion products act from right to left, so Z turns first; eulerAngles() depends on this
  // exact order.
  return qy * qx * qz;
}

static float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // A tiny negative angle plus 360 can round to 360 itself, so values this close become 0 and the
  // result stays below 360.
  if (a >= 360.0f - 1e-4f) a = 0.0f;
  return a;
}

vec3 eulerAngles(const quat& qIn) {
  // M = Ry * Rx * Rz; m[col][row] in GLM.
  glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  float sx = -m[2][1];  // row 1, col 2
  // Rounding can push the sine just past 1, where asin would give NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Near x = ±90 degrees both arguments of each atan2 below shrink towards zero, so Y and Z can no
  // longer be told apart.
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put all of the remaining turn on Y.
    z = 0.0f;
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

quat lookRotation(const vec3& forward, const vec3& up) {
  float len = glm::length(forward);
  if (len < 1e-6f) return quat{1, 0, 0, 0};
  vec3 f = forward / len;
  vec3 u = up;
  // An up parallel to forward gives a zero cross product; world up replaces it, or world forward
  // when the direction itself is nearly vertical.
  if (std::abs(glm::dot(glm::normalize(u), f)) > 0.9999f) u = std::abs(f.y) < 0.9f ? kUp : kForward;
  vec3 r = glm::normalize(glm::cross(u, f));
  vec3 realUp = glm::cross(f, r);
  glm::mat3 m(r, realUp, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

quat angleAxis(float degrees, const vec3& axis) { return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis)); }

float angle(const quat& a, const quat& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
  // The cut-off makes angles below about 0.16 degrees read as 0, and rotateTowards() then jumps
  // straight to its target.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

quat slerp(const quat& a, const quat& b, float t) { return glm::slerp(a, b, clamp01(t)); }

quat rotateTowards(const quat& from, const quat& to, float maxDegrees) {
  float a = angle(from, to);
  if (a == 0.0f) return to;
  return glm::slerp(from, to, std::min(1.0f, maxDegrees / a));
}

// floor rather than fmod keeps negative input in range: repeat(-30, 360) is -30 + 360 = 330.
float repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.0f, length); }

float pingPong(float t, float length) {
  t = repeat(t, length * 2.0f);
  return length - std::abs(t - length);
}

float deltaAngle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  // From 350 to 10, repeat gives 20; from 10 to 350 it gives 340, which becomes -20.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float moveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float moveTowardsAngle(float current, float target, float maxDelta) {
  float d = deltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return target;
  // The result is not wrapped: from 350 towards 10 by at most 15 gives 365.
  return moveTowards(current, current + d, maxDelta);
}

vec3 moveTowards(const vec3& current, const vec3& target, float maxDistance) {
  vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDistance || len == 0.0f) return target;
  return current + d / len * maxDistance;
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float original = target;
  float maxChange = maxSpeed * smoothTime;
  change = std::clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True when the step reached or passed the target, from either side; it then lands exactly there
  // and the speed drops to zero.
  if ((original - current > 0.0f) == (out > original)) {
    out = original;
    velocity = dt > 0 ? (out - original) / dt : 0.0f;
  }
  return out;
}

vec3 smoothDamp(const vec3& current, const vec3& target, vec3& velocity, float smoothTime, float dt, float maxSpeed) {
  return {smoothDamp(current.x, target.x, velocity.x, smoothTime, dt, maxSpeed),
          smoothDamp(current.y, target.y, velocity.y, smoothTime, dt, maxSpeed),
          smoothDamp(current.z, target.z, velocity.z, smoothTime, dt, maxSpeed)};
}

float clampAngle(float a, float min, float max) {
  while (a < -360.0f) a += 360.0f;
  while (a > 360.0f) a -= 360.0f;
  return std::clamp(a, min, max);
}

}  // namespace platform::math

/*
 * Overloads choose the direction by argument type and copy components unchanged, with no axis or
 * unit conversion.
 */
#pragma once
// glm and Bullet values into each other.
#include <btBulletDynamicsCommon.h>

#include "platform/core/math.h"

namespace platform::bt {

inline btVector3 v(const vec3& p) { return {p.x, p.y, p.z}; }
inline vec3 v(const btVector3& p) { return {p.x(), p.y(), p.z()}; }
inline btQuaternion q(const quat& r) { return {r.x, r.y, r.z, r.w}; }
// glm's constructor takes w first, Bullet's takes it last.
inline quat q(const btQuaternion& r) { return quat(r.w(), r.x(), r.y(), r.z()); }
inline btTransform pose(const vec3& p, const quat& r) { return btTransform(q(r), v(p)); }

}  // namespace platform::bt

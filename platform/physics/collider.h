#pragma once
// The base of every collider. A collider without a Rigidbody on its object or above it is
// static: it is placed where its object is when it is enabled (see docs/physics.md for moving
// one). Solid colliders under a Rigidbody become parts of that body's compound shape; triggers
// are always their own volume and follow their object every physics step.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/physics_types.h"

class btCollisionShape;

namespace platform {

struct TriangleSoup;
class PhysicsWorld;
struct PhysicsObject;

struct Collider : public Behaviour {
 public:
  bool isTrigger = false;
  vec3 center{0};  // in the object's local space, scaled with it
  PhysicMaterial material;

  // The enabled Rigidbody this collider moves with (its own object's or the nearest above).
  Rigidbody* attachedRigidbody() const;
  // The point of the collider nearest to `point` (the point itself when inside), world space.
  vec3 closestPoint(const vec3& point) const;
  // World-space bounds of the collider as placed now.
  void worldBounds(vec3& min, vec3& max) const;

  // The shape's frame: the object's rotation at the scaled centre; scale goes into the shape.
  vec3 shapePosition() const;
  quat shapeRotation() const;

  // Bullet's shape for this collider at the given (absolute) object scale, in the shape frame.
  virtual std::unique_ptr<btCollisionShape> makeShape(const vec3& scale) const = 0;
  // World-space triangles of the collider's surface.
  virtual void appendTriangles(TriangleSoup& soup) const = 0;
  // The Bullet object carrying it (null while it is out of the world).
  PhysicsObject* physicsObject() const { return object_; }
  // Serial number in the order colliders first joined a world (callback order).
  uint32_t serial() const { return serial_; }

  // Re-reads size, centre, trigger flag and material after they were changed in code.
  void refresh();

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  static void describe(Describe<Collider>& d);

 protected:
  // Nearest point in the shape frame (unscaled by the object: `scale` is the object's).
  virtual vec3 closestLocal(const vec3& local, const vec3& scale) const = 0;
  // Adds a triangle list given in the object's local space (before scale).
  static void appendLocal(TriangleSoup& soup, const Transform& t, const std::vector<vec3>& vertices,
                          const std::vector<uint32_t>& indices);
  PhysicsObject* object_ = nullptr;  // the Bullet object carrying this collider, if any

 private:
  friend class PhysicsWorld;
  uint32_t serial_ = 0;
  bool dirty_ = false;  // a change waits for the next flush
  int childIndex_ = -1;  // its index in that object's compound, -1 when it is the whole shape
  std::vector<uint32_t> ignored_;  // serials of colliders it must not touch
};

// Which built-in shape a hull or mesh collider takes its points from when it lists none
// (the sizes of the renderer's primitives: box 1, sphere diameter 1, capsule and cylinder
// height 2 radius 0.5, plane 10 x 10, quad 1 x 1).
enum class ColliderMesh { Box = 0, Sphere = 1, Capsule = 2, Cylinder = 3, Plane = 4, Quad = 5 };
inline std::span<const EnumName> enumNames(ColliderMesh) {
  static const EnumName n[] = {{"Box", 0}, {"Sphere", 1}, {"Capsule", 2}, {"Cylinder", 3}, {"Plane", 4}, {"Quad", 5}};
  return n;
}

}  // namespace platform

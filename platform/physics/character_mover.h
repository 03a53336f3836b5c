#pragma once
// A capsule that walks: move(delta) sweeps it through the world and slides it along what it
// meets, climbs steps up to `stepOffset`, refuses slopes steeper than `slopeLimit`, keeps
// `skinWidth` from surfaces and pushes itself out of anything it overlaps. It is a collider,
// so triggers see it, bodies bump into it and queries hit it; it rides kinematic platforms
// it stands on. Its Transform is the object's; the capsule sits at `center`, upright.
#include "platform/physics/collider.h"

namespace platform {

enum CollisionFlags : int { CollidedNone = 0, CollidedSides = 1, CollidedAbove = 2, CollidedBelow = 4 };

class CharacterMover final : public Collider {
 public:
  float slopeLimit = 45;  // degrees
  float stepOffset = 0.3f;
  float skinWidth = 0.08f;
  float minMoveDistance = 0.001f;
  bool detectCollisions = true;  // whether bodies collide with the capsule

  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  // Resizes the capsule at once; with the centre moved by half the change the feet stay put.
  void setHeight(float h);
  void setCenter(const vec3& c);

  // Moves by `delta` (world space) and returns which sides touched something.
  int move(const vec3& delta);
  // move() with delta = speed × deltaTime and gravity never applied; true when grounded.
  bool simpleMove(const vec3& speed);
  bool isGrounded() const { return grounded_; }
  int collisionFlags() const { return flags_; }
  // The speed of the last move (distance actually covered over the frame's or step's time).
  vec3 velocity() const { return velocity_; }

  // The capsule's bottom and top sphere centres in world space.
  void capsuleEnds(vec3& bottom, vec3& top) const;

  std::unique_ptr<btCollisionShape> makeShape(const vec3& scale) const override;
  void appendTriangles(TriangleSoup& soup) const override;

  void onEnable() override;
  void onDisable() override;

  static void describe(Describe<CharacterMover>& d);

 protected:
  vec3 closestLocal(const vec3& local, const vec3& scale) const override;

 private:
  friend class PhysicsWorld;
  friend class PhysicsSystem;
  struct Sweep;
  bool sweep(const vec3& from, const vec3& to, Sweep& out) const;
  void depenetrate(vec3& pos);
  bool walkable(const vec3& normal) const;
  // The normal of the face under a contact point, read beside it rather than off the edge.
  vec3 faceNormalAt(const vec3& point, const vec3& capsule) const;
  void reportHit(const Sweep& s);

  float radius_ = 0.5f;
  float height_ = 2;
  bool grounded_ = false;
  int flags_ = CollidedNone;
  vec3 velocity_{0};
  // The platform stood on, and where it was when last followed.
  Ref<Collider> ground_;
  vec3 groundPosition_{0};
  quat groundRotation_{1, 0, 0, 0};
  struct PendingHit {
    Ref<Collider> collider;
    vec3 point, normal;
  };
  std::vector<PendingHit> hits_;
  vec3 moveDirection_{0};
  float moveLength_ = 0;
  // The last two step positions, for drawing between steps.
  vec3 prevPosition_{0}, stepPosition_{0};
};

}  // namespace platform

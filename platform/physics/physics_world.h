#pragma once
// The Bullet world of the loaded scene and everything the components put into it. Components
// report changes here; the changes are applied in one place (flush) before each physics step
// and each query, so the order in which a scene's objects wake does not matter.
//
// One physics step (PhysicsSystem::physicsStep, after fixedUpdate):
//   1. pending changes applied; riders moved with their platforms
//   2. kinematic bodies, triggers and character movers take their Transforms' poses
//   3. one Bullet step of exactly fixedDeltaTime
//   4. dynamic bodies that moved write their Transforms
//   5. contact callbacks (order in docs/physics.md), then joints that broke
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody.h"

namespace platform {

class Joint;

struct PhysicsObject {
  enum class Kind { Static, Trigger, Body, Mover };
  Kind kind = Kind::Static;
  uint32_t serial = 0;
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody for Body
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> parts;  // the compound's children
  std::vector<Ref<Collider>> colliders;  // by compound child index; one entry without a compound
  bool compound = false;
  Ref<Rigidbody> body;  // the body (Body), or the one a trigger moves with
  Ref<GameObject> owner;  // whose Transform places it
  int layer = 0;
  bool dynamic() const;  // a non-kinematic body
  bool hasBody() const { return kind == Kind::Body || kind == Kind::Mover || static_cast<bool>(body); }
  // The collider a contact point or ray hit names (`index` as Bullet reports it).
  Collider* colliderAt(int index) const;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world of the running engine, made on first use; it goes with the engine.
  static PhysicsWorld& current();
  static bool exists();
  static void shutDown();

  btDiscreteDynamicsWorld& bullet() { return *world_; }
  void setGravity(const vec3& g);
  vec3 gravity() const { return gravity_; }

  // From the components.
  void colliderChanged(Collider& c);
  void colliderRemoved(Collider& c);
  void bodyChanged(Rigidbody& b);
  void bodyRemoved(Rigidbody& b);
  void jointChanged(Joint& j);
  void jointRemoved(Joint& j);
  void ignore(Collider& a, Collider& b, bool ignore);
  bool ignored(const Collider& a, const Collider& b) const;
  // Makes Bullet re-test the pairs of an object (layer or filter change).
  void refilter(PhysicsObject& o);
  // The object's layer changed: the Bullet objects it owns take the new layer at once, so the
  // next contact and the next cast see it (a case that lands, a body that dies).
  void layerChanged(GameObject& go);
  // Re-places every static collider at its object's pose (for scenery moved in code).
  void syncStaticTransforms();

  // Applies pending component changes.
  void flush();
  void step(float dt);
  // A new scene: a fresh Bullet world holding what survived the load.
  void requestReset() { resetPending_ = true; }

  // Physics objects that move (bodies, triggers, movers), in the order they joined.
  const std::vector<PhysicsObject*>& moving() const { return moving_; }
  const std::vector<Rigidbody*>& bodies() const { return bodies_; }
  const std::vector<CharacterMover*>& movers() const { return movers_; }
  uint64_t stepCount() const { return steps_; }

  // Whether two objects' pairs reach the narrow phase (layers, ignores, who reports).
  bool shouldCollide(const PhysicsObject& a, const PhysicsObject& b) const;
  // Whether a query with this mask and trigger option sees the collider.
  static bool queryAccepts(const Collider& c, uint32_t layerMask, bool hitTriggers);

  // Gives Bullet a body's mass, drag and gravity switch after code changed them.
  void applyMassAndGravity(Rigidbody& b);
  // Places a mover's collision object (CharacterMover keeps it in step with its capsule).
  void placeMover(CharacterMover& m);

 private:
  friend class Physics;
  struct Pair {
    uint64_t key = 0;
    Ref<Collider> a, b;  // a has the lower serial
    bool trigger = false;
    bool dead = false;
  };
  struct Touch {
    uint64_t key = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool trigger = false;
    int points = 0;
    std::array<ContactPoint, 4> contact{};  // seen from a
    vec3 impulse{0};
  };

  void rebuildWorld();
  void addToWorld(PhysicsObject& o);
  void removeFromWorld(PhysicsObject& o);
  PhysicsObject* newObject(PhysicsObject::Kind kind);
  void deleteObject(PhysicsObject* o);
  void placeStandalone(Collider& c);
  void dropCollider(Collider& c);
  void rebuildBody(Rigidbody& b);
  void removeBody(Rigidbody& b);
  void buildJoint(Joint& j);
  void dropJoint(Joint& j);
  void markSubtree(GameObject& root);
  void syncBeforeStep();
  void writeBackAfterStep();
  void collectTouches();
  void dispatchContacts();
  void endPairsOf(const Collider& c);
  void deliver(const Pair& p, int event, const Touch* t);
  void breakJoints();
  void rideMovers();

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  vec3 gravity_{0, -9.81f, 0};

  std::vector<std::unique_ptr<PhysicsObject>> objects_;
  std::vector<PhysicsObject*> moving_;
  std::vector<Rigidbody*> bodies_;
  std::vector<CharacterMover*> movers_;
  std::vector<Joint*> joints_;
  std::vector<Ref<Collider>> pendingColliders_;
  std::vector<Ref<Rigidbody>> pendingBodies_;
  std::vector<Ref<Joint>> pendingJoints_;
  uint32_t nextSerial_ = 1;
  uint64_t steps_ = 0;
  bool resetPending_ = false;
  bool dispatching_ = false;

  std::vector<Pair> pairs_;  // touching now, by key
  std::vector<Pair> nextPairs_;
  std::vector<Touch> touches_;
  Collision collision_;  // reused for every collision callback
  std::vector<Behaviour*> receivers_;  // reused by each callback's delivery (nested ones take their own)
};

}  // namespace platform

/*
 * Keeps a Bullet world in step with the engine's colliders, bodies, movers and joints, and reports
 * their contacts. Changed components are queued, and flush() turns the queues into Bullet objects
 * and constraints. step() flushes, hands the Transforms to Bullet, simulates, writes the results
 * back, then delivers contacts and broken joints. Each Bullet object's user pointer leads to its
 * PhysicsObject, which leads on to the colliders. Contact events come from comparing this step's
 * touches with the previous pairs, both sorted by a key made of the two colliders' serials.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_settings.h"
#include "platform/physics/rigidbody.h"

namespace platform {
namespace {

// Made by the first current() and freed by shutDown(). Code that must not create a world asks
// exists() first.
PhysicsWorld* g_world = nullptr;

// How deep a trigger must be entered to count as inside (Bullet keeps contact points a little
// before touching).
constexpr float kTriggerDepth = 0.001f;

enum Event { kExit = 0, kEnter = 1, kStay = 2 };

// Every object pair Bullet considers passes this first: the layer matrix, ignored pairs and the
// rule that only pairs with a moving side report.
struct PairFilter final : btOverlapFilterCallback {
  explicit PairFilter(const PhysicsWorld& w) : world(w) {}
  // Bullet asks as it adds a pair to its cache. A changed answer does not remove a pair already
  // cached; that takes refilter().
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* oa = a ? static_cast<PhysicsObject*>(a->getUserPointer()) : nullptr;
    auto* ob = b ? static_cast<PhysicsObject*>(b->getUserPointer()) : nullptr;
    if (!oa || !ob) return true;
    return world.shouldCollide(*oa, *ob);
  }
  const PhysicsWorld& world;
};

// Friction and bounciness of a new contact point from the two colliders' materials.
bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
  // Bullet calls this through gContactAddedCallback for objects flagged
  // CF_CUSTOM_MATERIAL_CALLBACK, a flag both placeStandalone() and rebuildBody() set.
  auto* o0 = static_cast<PhysicsObject*>(w0->getCollisionObject()->getUserPointer());
  auto* o1 = static_cast<PhysicsObject*>(w1->getCollisionObject()->getUserPointer());
  Collider* c0 = o0 ? o0->colliderAt(index0) : nullptr;
  Collider* c1 = o1 ? o1->colliderAt(index1) : nullptr;
  // Without a collider on both sides the point keeps the values Bullet worked out itself.
  if (!c0 || !c1) return false;
  const PhysicMaterial& m0 = c0->material;
  const PhysicMaterial& m1 = c1->material;
  cp.m_combinedFriction = PhysicMaterial::combine(m0.friction, m0.frictionCombine, m1.friction, m1.frictionCombine);
  cp.m_combinedRestitution = PhysicMaterial::combine(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine);
  return true;
}

// A mover's capsule stays upright whatever its object's rotation; its sweeps assume so.
btTransform colliderPose(const Collider& c) {
  if (c.physicsObject() && c.physicsObject()->kind == PhysicsObject::Kind::Mover) return bt::pose(c.shapePosition(), quat(1, 0, 0, 0));
  return bt::pose(c.shapePosition(), c.shapeRotation());
}
btTransform objectPose(const GameObject& o) { return bt::pose(o.transform().position(), o.transform().rotation()); }

// Tolerances are a millionth of a unit and about 0.16 degrees. The absolute value is needed
// because q and -q are the same rotation. Callers compare with the pose Bullet holds, so slow
// drift adds up until it counts.
bool samePose(const btTransform& a, const btTransform& b) {
  return (a.getOrigin() - b.getOrigin()).length2() < 1e-12f && std::abs(a.getRotation().dot(b.getRotation())) > 1 - 1e-6f;
}

vec3 absScale(const Transform& t) { return glm::abs(t.lossyScale()); }

// Bullet's damping is the share of speed lost per second, applied as (1 - d)^dt; drag here
// loses drag × dt of the speed each step.
float dampingFor(float drag, float dt) {
  if (drag <= 0 || dt <= 0) return 0;
  // Drag 1 at dt 0.02 keeps 0.98 per step, so the result is 1 - 0.98^50, about 0.636, and Bullet's
  // (1 - 0.636)^0.02 gives 0.98 back.
  float keep = 1 - drag * dt;
  // Drag 60 at dt 0.02 would give -0.2: the body loses all its speed, and pow() never sees a
  // negative base.
  if (keep <= 0) return 1;
  return std::clamp(1 - std::pow(keep, 1 / dt), 0.0f, 1.0f);
}

// Components that never answer contact callbacks (skipped without a cast).
bool physicsComponent(const Component& c) {
  static const TypeInfo* collider = &typeInfoOf<Collider>();
  static const TypeInfo* body = &typeInfoOf<Rigidbody>();
  static const TypeInfo* transform = &typeInfoOf<Transform>();
  const TypeInfo& t = c.typeInfo();
  return &t == transform || &t == body || t.isA(*collider);
}

// The behaviours that hear about a collider's contacts: its object's, and its body's object's
// when the body sits higher up. Fills `out` (cleared first); empty when nobody listens.
void receiversOf(Collider& c, std::vector<Behaviour*>& out) {
  out.clear();
  auto visit = [&](GameObject& o) {
    auto& comps = o.components();
    for (std::size_t i = 0; i < comps.size(); ++i) {
      Component* comp = comps[i].get();
      if (physicsComponent(*comp)) continue;
      auto* b = dynamic_cast<Behaviour*>(comp);
      if (b && b->isActiveAndEnabled()) out.push_back(b);
    }
  };
  GameObject& own = c.gameObject();
  visit(own);
  // Visited only when the body sits on another object; otherwise the same behaviours would be told
  // twice.
  if (Rigidbody* rb = c.attachedRigidbody(); rb && &rb->gameObject() != &own) visit(rb->gameObject());
}

vec3 velocityAt(const Collider& c, const vec3& p) {
  // The static cast holds because placeStandalone() gives Kind::Mover to a CharacterMover only.
  if (c.physicsObject() && c.physicsObject()->kind == PhysicsObject::Kind::Mover) return static_cast<const CharacterMover&>(c).velocity();
  if (Rigidbody* rb = c.attachedRigidbody()) return rb->impactVelocity(p);
  return vec3(0);
}

}  // namespace

// Only a dynamic body can be pushed by the solver; shouldCollide() needs one on at least one side
// of a solid pair.
bool PhysicsObject::dynamic() const { return kind == Kind::Body && body && !body->isKinematic(); }

Collider* PhysicsObject::colliderAt(int index) const {
  if (colliders.empty()) return nullptr;
  // Without a compound Bullet's index says nothing about colliders, so the single entry is the
  // answer. In a compound the index is the child's number, which rebuildBody() keeps equal to the
  // position in `colliders`.
  if (!compound) return colliders[0].get();
  if (index < 0 || index >= static_cast<int>(colliders.size())) return nullptr;
  return colliders[static_cast<std::size_t>(index)].get();
}

// ---------------------------------------------------------------- lifetime

PhysicsWorld::PhysicsWorld() {
  gContactAddedCallback = combineMaterials;
  rebuildWorld();
}

PhysicsWorld::~PhysicsWorld() {
  // Constraints leave before the bodies they refer to. The components outlive this world, so their
  // object_ pointers are cleared as well.
  for (Joint* j : joints_)
    if (j->constraint_) world_->removeConstraint(j->constraint_.get());
  for (auto& o : objects_) {
    removeFromWorld(*o);
    for (auto& c : o->colliders)
      if (Collider* p = c.get()) p->object_ = nullptr;
    if (o->body) o->body->object_ = nullptr;
  }
  if (g_world == this) g_world = nullptr;
}

PhysicsWorld& PhysicsWorld::current() {
  if (!g_world) g_world = new PhysicsWorld();
  return *g_world;
}
bool PhysicsWorld::exists() { return g_world != nullptr; }
void PhysicsWorld::shutDown() {
  delete g_world;
  g_world = nullptr;
}

void PhysicsWorld::rebuildWorld() {
  resetPending_ = false;
  if (world_) {
    // Only Bullet's own containers are replaced; the PhysicsObjects, their shapes and the
    // constraints survive and are added again below. On the call from the constructor there is no
    // world yet and this part is skipped.
    for (Joint* j : joints_)
      if (j->constraint_) world_->removeConstraint(j->constraint_.get());
    // This also clears each object's broadphase handle, which would otherwise point into the
    // broadphase destroyed below.
    for (auto& o : objects_) removeFromWorld(*o);
  }
  // The world holds plain pointers to the four parts after it, so it is destroyed first and made
  // last.
  world_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  config_.reset();
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  filter_ = std::make_unique<PairFilter>(*this);
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(bt::v(gravity_));
  // Static objects are placed when they change, never walked by the step.
  world_->setForceUpdateAllAabbs(false);
  for (auto& o : objects_) addToWorld(*o);
  // Bullet's flag switches contacts between the linked bodies off, hence the negation.
  for (Joint* j : joints_)
    if (j->constraint_) world_->addConstraint(j->constraint_.get(), !j->enableCollision);
}

void PhysicsWorld::setGravity(const vec3& g) {
  gravity_ = g;
  world_->setGravity(bt::v(g));
  // Bullet's own setGravity() reaches only active bodies. This loop gives sleeping ones the new
  // value too, without waking them.
  for (Rigidbody* b : bodies_)
    if (b->useGravity && b->body()) b->body()->setGravity(bt::v(g));
}

// ---------------------------------------------------------------- objects

PhysicsObject* PhysicsWorld::newObject(PhysicsObject::Kind kind) {
  // Each object is allocated on its own, so the raw pointers kept in components, moving_ and
  // Bullet stay valid when objects_ grows.
  auto o = std::make_unique<PhysicsObject>();
  o->kind = kind;
  o->serial = nextSerial_++;
  objects_.push_back(std::move(o));
  return objects_.back().get();
}

void PhysicsWorld::deleteObject(PhysicsObject* o) {
  // All references go before the memory does: Bullet's, the one in moving_, then those of the
  // colliders. bodies_ is not touched here; removeBody() sees to it.
  removeFromWorld(*o);
  std::erase(moving_, o);
  // A collider may already belong to another object by now, so only a pointer to this one is
  // cleared.
  for (auto& c : o->colliders)
    if (Collider* p = c.get(); p && p->object_ == o) p->object_ = nullptr;
  auto it = std::find_if(objects_.begin(), objects_.end(), [o](auto& p) { return p.get() == o; });
  if (it != objects_.end()) objects_.erase(it);
}

void PhysicsWorld::addToWorld(PhysicsObject& o) {
  // An object still without a shape stays out of the world.
  if (!o.object || !o.object->getCollisionShape()) return;
  if (o.kind == PhysicsObject::Kind::Body) {
    auto* rb = static_cast<btRigidBody*>(o.object.get());
    // Group and mask let everything through, which leaves the choice of pairs to PairFilter.
    world_->addRigidBody(rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Adding a body can hand it the world's gravity, so the zero has to be set afterwards.
    if (o.body && !o.body->useGravity) rb->setGravity(btVector3(0, 0, 0));
  } else {
    world_->addCollisionObject(o.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  }
}

void PhysicsWorld::removeFromWorld(PhysicsObject& o) {
  // The broadphase handle tells whether the object is in the world, so a second removal does
  // nothing.
  if (!o.object || !o.object->getBroadphaseHandle()) return;
  if (o.kind == PhysicsObject::Kind::Body) world_->removeRigidBody(static_cast<btRigidBody*>(o.object.get()));
  else world_->removeCollisionObject(o.object.get());
}

void PhysicsWorld::refilter(PhysicsObject& o) {
  // Leaving the world drops the object's cached pairs and contact points, so shouldCollide() is
  // asked afresh about what it overlaps.
  removeFromWorld(o);
  addToWorld(o);
}

void PhysicsWorld::layerChanged(GameObject& go) {
  auto retake = [&](PhysicsObject* o) {
    // An object's layer is that of its owner. For a collider that is part of a body higher up, the
    // owner is the body's GameObject, so a new layer on the child changes nothing here.
    if (!o || o->owner.get() != &go || o->layer == go.layer()) return;
    o->layer = go.layer();
    refilter(*o);
  };
  for (Collider* c : go.getComponents<Collider>()) retake(c->physicsObject());
  if (auto* b = go.getComponent<Rigidbody>()) retake(b->object_);
}

void PhysicsWorld::placeStandalone(Collider& c) {
  // A collider has at most one physics object. Leaving a body this way also queues that body for a
  // rebuild.
  if (c.object_) dropCollider(c);
  auto* mover = dynamic_cast<CharacterMover*>(&c);
  auto kind = mover ? PhysicsObject::Kind::Mover : c.isTrigger ? PhysicsObject::Kind::Trigger : PhysicsObject::Kind::Static;
  // A mover is given scale 1, the others their absolute world scale, so a mirrored object at -2
  // makes a shape of size 2.
  std::unique_ptr<btCollisionShape> shape = c.makeShape(mover ? vec3(1) : absScale(c.transform()));
  if (!shape) return;
  if (c.serial_ == 0) c.serial_ = nextSerial_++;
  PhysicsObject* o = newObject(kind);
  o->shape = std::move(shape);
  o->colliders = {Ref<Collider>(&c)};
  o->owner = &c.gameObject();
  o->layer = c.gameObject().layer();
  // Lets shouldCollide() recognise a trigger and a body that belong together.
  if (kind == PhysicsObject::Kind::Trigger) o->body = c.attachedRigidbody();
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(o->shape.get());
  // colliderPose() knows a mover by its physics object, which is not set yet, so the upright pose
  // is spelled out.
  obj->setWorldTransform(mover ? bt::pose(c.shapePosition(), quat(1, 0, 0, 0)) : colliderPose(c));
  obj->setUserPointer(o);
  obj->setFriction(c.material.friction);
  obj->setRestitution(c.material.bounciness);
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  switch (kind) {
    case PhysicsObject::Kind::Static: flags |= btCollisionObject::CF_STATIC_OBJECT; break;
    case PhysicsObject::Kind::Trigger:
      // Without contact response Bullet still finds the contact points, which collectTouches()
      // needs, but the solver does not push.
      flags |= btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
      break;
    case PhysicsObject::Kind::Mover:
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      if (!mover->detectCollisions) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      // Bullet skips a pair when both sides are inactive. A mover that stays active keeps its
      // contacts with sleeping bodies up to date.
      obj->setActivationState(DISABLE_DEACTIVATION);
      break;
    case PhysicsObject::Kind::Body: break;
  }
  obj->setCollisionFlags(flags);
  o->object = std::move(obj);
  c.object_ = o;
  c.childIndex_ = -1;
  addToWorld(*o);
  // syncBeforeStep() walks moving_ on each step. Static objects stay off it and follow their
  // Transforms only through syncStaticTransforms().
  if (kind != PhysicsObject::Kind::Static) moving_.push_back(o);
  // dropCollider() leaves a mover in movers_, so one that is placed again is usually there
  // already.
  if (mover && std::find(movers_.begin(), movers_.end(), mover) == movers_.end()) movers_.push_back(mover);
}

void PhysicsWorld::dropCollider(Collider& c) {
  PhysicsObject* o = c.object_;
  if (!o) return;
  c.object_ = nullptr;
  if (o->kind == PhysicsObject::Kind::Body) {
    // The entry is emptied, not erased, so the other colliders keep the positions that match the
    // compound's children until the queued rebuild.
    for (auto& r : o->colliders)
      if (r.get() == &c) r.reset();
    if (Rigidbody* b = o->body.get()) bodyChanged(*b);
    return;
  }
  deleteObject(o);
}

void PhysicsWorld::colliderChanged(Collider& c) {
  if (c.serial_ == 0) c.serial_ = nextSerial_++;
  // Nothing in Bullet changes yet. The queue may hold the same collider several times; flush()
  // handles it once per round and passes over destroyed ones.
  c.dirty_ = true;
  pendingColliders_.emplace_back(&c);
}

void PhysicsWorld::colliderRemoved(Collider& c) {
  // Exits go out first, while the collider is still linked to its object and receiversOf() can
  // find who listens.
  endPairsOf(c);
  if (auto* m = dynamic_cast<CharacterMover*>(&c)) std::erase(movers_, m);
  dropCollider(c);
}

void PhysicsWorld::markSubtree(GameObject& root) {
  for (Collider* c : root.getComponentsInChildren<Collider>()) colliderChanged(*c);
}

void PhysicsWorld::bodyChanged(Rigidbody& b) {
  pendingBodies_.emplace_back(&b);
  // Colliders below the body are queued too, as each may now belong to a different body or to
  // none.
  markSubtree(b.gameObject());
}

void PhysicsWorld::bodyRemoved(Rigidbody& b) {
  if (b.object_) removeBody(b);
  // removeBody() queues only the colliders that were part of the body. The triggers below have
  // objects of their own and must look for their body again.
  if (b.gameObject().activeInHierarchy()) markSubtree(b.gameObject());
}

void PhysicsWorld::removeBody(Rigidbody& b) {
  PhysicsObject* o = b.object_;
  if (!o) return;
  // A constraint refers to its bodies directly, so joints on either end are taken apart before the
  // body goes. They are queued again; while the body is missing buildJoint() gives up, and
  // rebuildBody() queues them once more.
  for (Joint* j : std::vector<Joint*>(joints_))
    if (j->constraint_ && (&j->gameObject() == &b.gameObject() || j->connectedBody.get() == &b)) {
      dropJoint(*j);
      pendingJoints_.emplace_back(j);
    }
  for (auto& r : o->colliders)
    if (Collider* c = r.get()) {
      // Cleared first, so the queued collider no longer counts as part of this body when flush()
      // places it.
      if (c->object_ == o) c->object_ = nullptr;
      colliderChanged(*c);
    }
  b.object_ = nullptr;
  std::erase(bodies_, &b);
  deleteObject(o);
}

void PhysicsWorld::rebuildBody(Rigidbody& b) {
  PhysicsObject* o = b.object_;
  // An existing btRigidBody is kept and refitted, so its velocity and the constraints that refer
  // to it survive.
  if (!o) {
    o = newObject(PhysicsObject::Kind::Body);
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, nullptr);
    auto rb = std::make_unique<btRigidBody>(info);
    rb->setUserPointer(o);
    // The component holds the velocities of the last step, so a body made anew goes on moving as
    // before.
    rb->setLinearVelocity(bt::v(b.velocity_));
    rb->setAngularVelocity(bt::v(b.angularVelocity_));
    o->object = std::move(rb);
    o->body = &b;
    b.object_ = o;
    bodies_.push_back(&b);
    moving_.push_back(o);
    // Equal step poses leave nothing to draw between, and syncBeforeStep() does not mistake the
    // new body for one that code moved.
    b.prevPosition_ = b.stepPosition_ = b.transform().position();
    b.prevRotation_ = b.stepRotation_ = b.transform().rotation();
  } else {
    // Out of the world while shape, mass and flags change; addToWorld() below enters it with fresh
    // bounds and pairs.
    removeFromWorld(*o);
  }
  auto* rb = static_cast<btRigidBody*>(o->object.get());
  // All members are released first, so one that no longer qualifies keeps no pointer to this body.
  // Those that stay are linked again below.
  for (auto& r : o->colliders)
    if (Collider* c = r.get(); c && c->object_ == o) c->object_ = nullptr;
  o->colliders.clear();
  o->parts.clear();
  o->owner = &b.gameObject();
  o->layer = b.gameObject().layer();

  // Members: solid colliders here and below, down to objects with a body of their own.
  std::vector<Collider*> members;
  // The lambda receives itself as `self` to recurse. An inactive object or one with an enabled
  // body of its own ends the branch, so each collider goes to the nearest body above it.
  auto collect = [&](auto& self, GameObject& g) -> void {
    if (!g.activeInHierarchy()) return;
    if (&g != &b.gameObject())
      if (Rigidbody* other = g.getComponent<Rigidbody>(); other && other->isActiveAndEnabled()) return;
    for (auto& comp : g.components()) {
      auto* c = dynamic_cast<Collider*>(comp.get());
      // Triggers and movers are left out because placeStandalone() gives them objects of their
      // own.
      if (!c || !c->isActiveAndEnabled() || c->isTrigger || dynamic_cast<CharacterMover*>(c)) continue;
      if (!b.isKinematic() && dynamic_cast<MeshCollider*>(c)) {
        log::warnf("{}: a MeshCollider cannot move with a dynamic Rigidbody; it is left out (use a ConvexHullCollider)",
                   g.path());
        continue;
      }
      members.push_back(c);
    }
    for (Transform* t : g.transform().children()) self(self, t->gameObject());
  };
  collect(collect, b.gameObject());

  btTransform bodyPose = objectPose(b.gameObject());
  btTransform inverse = bodyPose.inverse();
  std::unique_ptr<btCollisionShape> top;
  // A single collider on the body's own object, with no offset, can lend its shape directly.
  // Anything else needs a compound that stores where each part sits.
  if (members.size() == 1 && &members[0]->gameObject() == &b.gameObject() && members[0]->center == vec3(0)) {
    top = members[0]->makeShape(absScale(b.transform()));
    o->compound = false;
  }
  if (!top) {
    // A body without colliders ends here too and gets an empty compound, since addToWorld() passes
    // over objects without a shape.
    auto compound = std::make_unique<btCompoundShape>();
    std::vector<Collider*> kept;
    for (Collider* c : members) {
      auto part = c->makeShape(absScale(c->transform()));
      if (!part) continue;
      // The part's pose is taken relative to the body: body at x = 10, collider at x = 12, neither
      // turned, puts the part at x = 2.
      compound->addChildShape(inverse * colliderPose(*c), part.get());
      // The compound only points at its children; `parts` owns them.
      o->parts.push_back(std::move(part));
      kept.push_back(c);
    }
    // Colliders that made no shape drop out, so that member i is again child i of the compound.
    members = kept;
    top = std::move(compound);
    o->compound = true;
  }
  for (std::size_t i = 0; i < members.size(); ++i) {
    Collider* c = members[i];
    // A collider that still has a standalone object gives it up, or its former body is queued for
    // a rebuild.
    if (c->object_ && c->object_ != o) dropCollider(*c);
    if (c->serial_ == 0) c->serial_ = nextSerial_++;
    c->object_ = o;
    c->childIndex_ = o->compound ? static_cast<int>(i) : -1;
    o->colliders.emplace_back(c);
  }
  rb->setCollisionShape(top.get());
  o->shape = std::move(top);  // the old shape goes only now that Bullet no longer points at it

  float dt = Time::fixedDeltaTime();
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (b.isKinematic()) {
    // Setting mass 0 makes Bullet raise the static flag, so the flags are written after it to
    // leave the body kinematic only.
    rb->setMassProps(0, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setCollisionFlags(flags);
    rb->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // Bullet takes mass 0 as immovable, so a mass of zero or less becomes 0.001.
    float mass = b.mass > 0 ? b.mass : 1e-3f;
    btVector3 inertia(0, 0, 0);
    // An empty compound has no extent to work an inertia out from. Each axis then gets a tenth of
    // the mass, 0.2 for mass 2.
    if (!members.empty()) o->shape->calculateLocalInertia(mass, inertia);
    else inertia = btVector3(1, 1, 1) * 0.1f * mass;
    rb->setCollisionFlags(flags);
    rb->setMassProps(mass, inertia);
    // The forced call is needed because setActivationState() does not leave DISABLE_DEACTIVATION,
    // the state of a body that was kinematic or could not sleep until now.
    rb->forceActivationState(b.canSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    rb->setDeactivationTime(0);
  }
  rb->updateInertiaTensor();
  rb->setDamping(dampingFor(b.drag, dt), dampingFor(b.angularDrag, dt));
  // syncBeforeStep() compares the public fields with these copies to notice what code has changed.
  b.appliedMass_ = b.mass;
  b.appliedDrag_ = b.drag;
  b.appliedAngularDrag_ = b.angularDrag;
  b.appliedGravity_ = b.useGravity;
  int k = b.constraints_;
  // A factor of 0 stops motion along or about that axis: FreezePositionY | FreezeRotationX is 20
  // and gives linear (1, 0, 1) and angular (0, 1, 1).
  rb->setLinearFactor(btVector3(k & FreezePositionX ? 0 : 1, k & FreezePositionY ? 0 : 1, k & FreezePositionZ ? 0 : 1));
  rb->setAngularFactor(btVector3(k & FreezeRotationX ? 0 : 1, k & FreezeRotationY ? 0 : 1, k & FreezeRotationZ ? 0 : 1));
  if (!members.empty()) {
    rb->setFriction(members[0]->material.friction);
    rb->setRestitution(members[0]->material.bounciness);
  }
  // Has to be set before addToWorld(), as Bullet reads the flag when it decides whether to give
  // the body the world's gravity.
  rb->setFlags((rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY) | (b.useGravity ? 0 : BT_DISABLE_WORLD_GRAVITY));
  rb->setWorldTransform(bodyPose);
  // Bullet derives a kinematic body's velocity from the difference between these two transforms,
  // so both start equal.
  rb->setInterpolationWorldTransform(bodyPose);
  addToWorld(*o);
  if (!b.useGravity) rb->setGravity(btVector3(0, 0, 0));
  // The activation state forced above woke the body; one that slept before the rebuild is put back
  // to sleep.
  if (b.sleeping_ && b.canSleep && !b.isKinematic()) rb->setActivationState(ISLAND_SLEEPING);
  // Joints that could not be built for want of a body get another try now that this one exists.
  // Broken ones stay out.
  for (Joint* j : joints_)
    if (!j->constraint_ && !j->broken_) pendingJoints_.emplace_back(j);
}

// Mass, drag and gravity changed in code between steps.
void PhysicsWorld::applyMassAndGravity(Rigidbody& b) {
  auto* rb = b.body();
  // A kinematic body must keep mass 0 in Bullet; rebuildBody() applies its settings.
  if (!rb || b.isKinematic()) return;
  float mass = b.mass > 0 ? b.mass : 1e-3f;
  btVector3 inertia(1, 1, 1);
  if (b.object_->colliders.empty()) inertia *= 0.1f * mass;
  else b.object_->shape->calculateLocalInertia(mass, inertia);
  rb->setMassProps(mass, inertia);
  rb->updateInertiaTensor();
  float fixed = Time::fixedDeltaTime();
  rb->setDamping(dampingFor(b.drag, fixed), dampingFor(b.angularDrag, fixed));
  if (b.useGravity) {
    rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(bt::v(gravity_));
  } else {
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(btVector3(0, 0, 0));
  }
  // A sleeping body would not react to the new mass or gravity until something else woke it.
  rb->activate(true);
  b.appliedMass_ = b.mass;
  b.appliedDrag_ = b.drag;
  b.appliedAngularDrag_ = b.angularDrag;
  b.appliedGravity_ = b.useGravity;
}

// ---------------------------------------------------------------- joints

void PhysicsWorld::jointChanged(Joint& j) {
  // A joint that reports several changes is listed once. Its constraint is made only in flush(),
  // after the bodies.
  if (std::find(joints_.begin(), joints_.end(), &j) == joints_.end()) joints_.push_back(&j);
  pendingJoints_.emplace_back(&j);
}

void PhysicsWorld::jointRemoved(Joint& j) {
  dropJoint(j);
  std::erase(joints_, &j);
}

void PhysicsWorld::dropJoint(Joint& j) {
  if (!j.constraint_) return;
  // Out of the world before it is freed, as Bullet keeps a plain pointer to it.
  world_->removeConstraint(j.constraint_.get());
  j.constraint_.reset();
}

void PhysicsWorld::buildJoint(Joint& j) {
  dropJoint(j);
  if (j.broken_ || !j.isActiveAndEnabled()) return;
  Rigidbody* own = j.getComponent<Rigidbody>();
  // Both bodies must be in place already. If not, the joint waits without a constraint until
  // rebuildBody() queues it again.
  if (!own || !own->object_) return;
  Rigidbody* other = j.connectedBody.get();
  if (other && !other->object_) return;
  auto* a = static_cast<btRigidBody*>(own->object_->object.get());
  // A joint without a connected body is tied to Bullet's fixed body, which stands for the world.
  btRigidBody& b = other ? *static_cast<btRigidBody*>(other->object_->object.get()) : btTypedConstraint::getFixedBody();

  // The joint frame: at the anchor, X along the axis, in A's space; B's frame holds the same
  // world frame in B's space at the moment the joint is made.
  vec3 scale = j.transform().lossyScale();
  vec3 axis = glm::length(j.axis) > 1e-6f ? glm::normalize(j.axis) : vec3(1, 0, 0);
  // The helper direction must not be nearly parallel to the axis, or the cross product vanishes.
  // For axis (0, 1, 0) X is picked, which gives y = (0, 0, 1) and z = (1, 0, 0).
  vec3 pick = std::abs(axis.y) < 0.9f ? vec3(0, 1, 0) : vec3(1, 0, 0);
  vec3 y = glm::normalize(glm::cross(pick, axis));
  vec3 z = glm::cross(axis, y);
  // btMatrix3x3 takes its numbers row by row, so the three axes go in as columns.
  btMatrix3x3 basis(axis.x, y.x, z.x, axis.y, y.y, z.y, axis.z, y.z, z.z);
  // Bullet's transforms carry no scale, so it goes into the anchor: (0, 1, 0) on an object scaled
  // by 2 sits at height 2.
  btTransform frameA(basis, bt::v(j.anchor * scale));
  btTransform poseA = a->getWorldTransform();
  btTransform world = poseA * frameA;
  btTransform poseB = other ? b.getWorldTransform() : btTransform::getIdentity();
  btTransform frameB = poseB.inverse() * world;
  if (!j.autoConfigureConnectedAnchor) {
    vec3 anchorB = other ? j.connectedAnchor * other->transform().lossyScale() : j.connectedAnchor;
    // Only the position is replaced; the orientation still matches A's frame at the moment of
    // making.
    frameB.setOrigin(bt::v(anchorB));
  }
  j.constraint_ = j.makeConstraint(*a, b, frameA, frameB);
  if (!j.constraint_) return;
  // Bullet compares an impulse, not a force: a breakForce of 500 at 0.02 s gives a threshold of
  // 10. A negative force counts as 0, and an infinite one leaves Bullet's default in place.
  if (std::isfinite(j.breakForce)) j.constraint_->setBreakingImpulseThreshold(std::max(0.0f, j.breakForce) * Time::fixedDeltaTime());
  world_->addConstraint(j.constraint_.get(), !j.enableCollision);
  a->activate(true);
  if (other) b.activate(true);
}

void PhysicsWorld::breakJoints() {
  for (std::size_t i = 0; i < joints_.size(); ++i) {
    Joint* j = joints_[i];
    // Bullet disables a constraint whose impulse went past the threshold, so a disabled one counts
    // as broken here.
    if (!j->constraint_ || j->constraint_->isEnabled()) continue;
    dropJoint(*j);
    // Marked before the callbacks run, so a rebuild they set off does not bring the joint back.
    j->broken_ = true;
    float force = j->breakForce;
    auto& comps = j->gameObject().components();
    // Walked by index with the size read each time, because a callback may add components.
    for (std::size_t k = 0; k < comps.size(); ++k) {
      auto* b = dynamic_cast<Behaviour*>(comps[k].get());
      if (b && b->isActiveAndEnabled()) Engine::current().guard(b, "onJointBreak", [&] { b->onJointBreak(force); });
    }
    destroy(j);
  }
}

// ---------------------------------------------------------------- filters

void PhysicsWorld::ignore(Collider& a, Collider& b, bool on) {
  if (a.serial_ == 0) a.serial_ = nextSerial_++;
  if (b.serial_ == 0) b.serial_ = nextSerial_++;
  // Serials are stored instead of pointers, and on both sides, so a lookup from either collider
  // gives the same answer.
  auto set = [on](Collider& x, uint32_t s) {
    auto it = std::find(x.ignored_.begin(), x.ignored_.end(), s);
    if (on && it == x.ignored_.end()) x.ignored_.push_back(s);
    if (!on && it != x.ignored_.end()) x.ignored_.erase(it);
  };
  set(a, b.serial_);
  set(b, a.serial_);
  // Pairs Bullet has already cached are decided again. Two colliders of one body share an object,
  // which is refiltered once.
  if (a.object_) refilter(*a.object_);
  if (b.object_ && b.object_ != a.object_) refilter(*b.object_);
}

bool PhysicsWorld::ignored(const Collider& a, const Collider& b) const {
  return std::find(a.ignored_.begin(), a.ignored_.end(), b.serial_) != a.ignored_.end();
}

bool PhysicsWorld::shouldCollide(const PhysicsObject& a, const PhysicsObject& b) const {
  using K = PhysicsObject::Kind;
  if (&a == &b) return false;
  if (!PhysicsSettings::layersCollide(a.layer, b.layer)) return false;
  bool trigger = a.kind == K::Trigger || b.kind == K::Trigger;
  if (trigger) {
    if (!a.hasBody() && !b.hasBody()) return false;
    // A trigger riding a body does not report that body's own colliders.
    if (a.body && a.body == b.body) return false;
  } else {
    // Kinematic bodies and movers meet static scenery through their own sweeps, not contacts.
    if (!a.dynamic() && !b.dynamic()) return false;
  }
  for (auto& ra : a.colliders) {
    const Collider* ca = ra.get();
    // ignore() writes both lists, so looking through the colliders of one side is enough, and an
    // empty list costs nothing.
    if (!ca || ca->ignored_.empty()) continue;
    for (auto& rb : b.colliders)
      if (const Collider* cb = rb.get(); cb && ignored(*ca, *cb)) return false;
  }
  return true;
}

bool PhysicsWorld::queryAccepts(const Collider& c, uint32_t layerMask, bool hitTriggers) {
  int layer = c.gameObject().layer();
  // Layer 3 needs bit 8 of the mask. A layer outside 0 to 31 has no bit and is refused even by
  // kAllLayers.
  if (layer < 0 || layer > 31 || !(layerMask & (1u << layer))) return false;
  if (c.isTrigger && !hitTriggers) return false;
  return true;
}

void PhysicsWorld::syncStaticTransforms() {
  for (auto& o : objects_) {
    if (o->kind != PhysicsObject::Kind::Static) continue;
    Collider* c = o->colliders.empty() ? nullptr : o->colliders[0].get();
    if (!c) continue;
    if (c->gameObject().layer() != o->layer) {
      o->layer = c->gameObject().layer();
      refilter(*o);
    }
    btTransform p = colliderPose(*c);
    if (samePose(p, o->object->getWorldTransform())) continue;
    o->object->setWorldTransform(p);
    // The step does not refresh the bounds of inactive objects, so a static one moved here needs
    // its own update to be found in its new place.
    if (o->object->getBroadphaseHandle()) world_->updateSingleAabb(o->object.get());
  }
}

// ---------------------------------------------------------------- flush and step

void PhysicsWorld::flush() {
  if (resetPending_) rebuildWorld();
  // Placing things can queue more: a collider leaving a body queues that body, a removed body
  // queues its colliders and joints. The limit of eight rounds bounds this, and whatever is left
  // waits for the next flush.
  for (int round = 0; round < 8; ++round) {
    if (pendingColliders_.empty() && pendingBodies_.empty() && pendingJoints_.empty()) return;
    // Taken out before the loop, so entries added meanwhile land in the next round.
    auto colliders = std::move(pendingColliders_);
    pendingColliders_.clear();
    std::vector<Rigidbody*> rebuild;
    // Several colliders may ask for the same body; it is rebuilt once per round.
    auto wantBody = [&rebuild](Rigidbody* b) {
      if (std::find(rebuild.begin(), rebuild.end(), b) == rebuild.end()) rebuild.push_back(b);
    };
    for (auto& ref : pendingBodies_)
      if (Rigidbody* b = ref.get()) wantBody(b);
    pendingBodies_.clear();
    std::vector<Collider*> seen;
    for (auto& ref : colliders) {
      Collider* c = ref.get();
      if (!c || std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
      seen.push_back(c);
      c->dirty_ = true;  // until placed, it finds its body by walking up
      if (!c->isActiveAndEnabled()) {
        dropCollider(*c);
        continue;
      }
      Rigidbody* rb = dynamic_cast<CharacterMover*>(c) ? nullptr : c->attachedRigidbody();
      c->dirty_ = false;
      // Solid colliders with a body are placed by that body's rebuild. Triggers, movers and
      // colliders without a body go on to placeStandalone().
      if (rb && !c->isTrigger) {
        if (c->object_ && c->object_ != rb->object_) dropCollider(*c);
        wantBody(rb);
        continue;
      }
      placeStandalone(*c);
    }
    for (Rigidbody* b : rebuild) {
      if (b->isActiveAndEnabled()) rebuildBody(*b);
      else removeBody(*b);
    }
    // Joints come after the bodies they need. The queue is taken only here, so joints that
    // rebuildBody() has just queued are still built in this round.
    auto joints = std::move(pendingJoints_);
    pendingJoints_.clear();
    std::vector<Joint*> built;
    for (auto& ref : joints)
      if (Joint* j = ref.get(); j && std::find(built.begin(), built.end(), j) == built.end()) {
        built.push_back(j);
        buildJoint(*j);
      }
  }
}

void PhysicsWorld::placeMover(CharacterMover& m) {
  PhysicsObject* o = m.object_;
  if (!o || !o->object) return;
  btTransform p = colliderPose(m);
  if (samePose(p, o->object->getWorldTransform())) return;
  o->object->setWorldTransform(p);
  o->object->setInterpolationWorldTransform(p);
  // The bounds follow at once, so a query before the next step also finds the mover where its
  // Transform is.
  if (o->object->getBroadphaseHandle()) world_->updateSingleAabb(o->object.get());
}

void PhysicsWorld::syncBeforeStep() {
  for (PhysicsObject* o : moving_) {
    GameObject* owner = o->owner.get();
    if (!owner) continue;
    // Layers are compared on each step as well, which catches a change that did not come through
    // layerChanged().
    if (owner->layer() != o->layer) {
      o->layer = owner->layer();
      refilter(*o);
    }
    switch (o->kind) {
      case PhysicsObject::Kind::Trigger: {
        Collider* c = o->colliders[0].get();
        if (!c) break;
        btTransform p = colliderPose(*c);
        if (!samePose(p, o->object->getWorldTransform())) {
          o->object->setWorldTransform(p);
          world_->updateSingleAabb(o->object.get());
        }
        break;
      }
      case PhysicsObject::Kind::Mover:
        if (auto* m = dynamic_cast<CharacterMover*>(o->colliders[0].get())) placeMover(*m);
        break;
      case PhysicsObject::Kind::Body: {
        Rigidbody* b = o->body.get();
        if (!b) break;
        auto* rb = static_cast<btRigidBody*>(o->object.get());
        if (b->isKinematic()) {
          b->syncedPosition_ = owner->transform().position();
          b->syncedRotation_ = owner->transform().rotation();
          // steps_ goes up only after the simulation: with 41 now, 42 is stored, and
          // writeBackAfterStep() finds it equal to steps_.
          b->syncedStep_ = steps_ + 1;
          // The interpolation transform is left alone on purpose: from the difference Bullet works
          // out the velocity with which the body pushes others.
          rb->setWorldTransform(bt::pose(b->syncedPosition_, b->syncedRotation_));
          break;
        }
        btTransform p = objectPose(*owner);
        // A new mass or gravity takes the full path, which covers drag too and wakes the body.
        // Drag alone only needs new damping and lets it sleep.
        if (b->mass != b->appliedMass_ || b->useGravity != b->appliedGravity_) {
          applyMassAndGravity(*b);
        } else if (b->drag != b->appliedDrag_ || b->angularDrag != b->appliedAngularDrag_) {
          float fixed = Time::fixedDeltaTime();
          rb->setDamping(dampingFor(b->drag, fixed), dampingFor(b->angularDrag, fixed));
          b->appliedDrag_ = b->drag;
          b->appliedAngularDrag_ = b->angularDrag;
        }
        // Taken before the solver runs, since the velocities after the step already contain the
        // response to the impact.
        b->impactVelocity_ = bt::v(rb->getLinearVelocity());
        b->impactAngularVelocity_ = bt::v(rb->getAngularVelocity());
        // Exact: the step wrote these values and read them back, so only code changes them.
        if (owner->transform().position() != b->stepPosition_ || owner->transform().rotation() != b->stepRotation_) {
          // Code moved the body between steps: it jumps there.
          rb->setWorldTransform(p);
          rb->setInterpolationWorldTransform(p);
          rb->activate(true);
          // With both poses equal the jump is not drawn as a glide. The body keeps its velocity.
          b->prevPosition_ = b->stepPosition_ = owner->transform().position();
          b->prevRotation_ = b->stepRotation_ = owner->transform().rotation();
        }
        break;
      }
      case PhysicsObject::Kind::Static: break;
    }
  }
}

void PhysicsWorld::writeBackAfterStep() {
  // Whether a body on an object above `b` had its Transform written in this loop.
  auto movedAbove = [this](const Rigidbody& b) {
    // A body's written Transform carries its children along, so every ancestor is checked for a
    // body stamped with this step.
    for (const GameObject* o = b.gameObject().parentObject(); o; o = o->parentObject())
      for (auto& c : o->components())
        if (&c->typeInfo() == &typeInfoOf<Rigidbody>() && static_cast<const Rigidbody&>(*c).writtenStep_ == steps_) return true;
    return false;
  };
  for (Rigidbody* b : bodies_) {
    auto* rb = b->body();
    if (!rb) continue;
    b->prevPosition_ = b->stepPosition_;
    b->prevRotation_ = b->stepRotation_;
    // A sleeping body's Transform is not written. Its two step poses become equal, so it is drawn
    // at rest.
    if (!b->isKinematic() && rb->isActive()) {
      const btTransform& t = rb->getWorldTransform();
      vec3 p = bt::v(t.getOrigin());
      quat r = bt::q(t.getRotation());
      Transform& tr = b->transform();
      tr.setPosition(p);
      tr.setRotation(r);
      // What the Transform reads back (through its parents) is what the next step compares.
      b->stepPosition_ = tr.position();
      b->stepRotation_ = tr.rotation();
      b->writtenStep_ = steps_;
    } else if (b->isKinematic()) {
      // Nothing moves a Transform between taking the poses and here but the writes above: the
      // pose taken holds unless one of them was a body above this one (a bone's figure).
      if (b->syncedStep_ == steps_ && !movedAbove(*b)) {
        b->stepPosition_ = b->syncedPosition_;
        b->stepRotation_ = b->syncedRotation_;
      } else {
        b->stepPosition_ = b->transform().position();
        b->stepRotation_ = b->transform().rotation();
      }
    }
    // Kept on the component so that rebuildBody() can pass them to a newly made Bullet body.
    b->velocity_ = bt::v(rb->getLinearVelocity());
    b->angularVelocity_ = bt::v(rb->getAngularVelocity());
    b->sleeping_ = !b->isKinematic() && rb->getActivationState() == ISLAND_SLEEPING;
  }
  for (CharacterMover* m : movers_) {
    m->prevPosition_ = m->stepPosition_;
    // The solver does not move movers, so their Transform is the step pose.
    m->stepPosition_ = m->transform().position();
  }
}

void PhysicsWorld::rideMovers() {
  for (CharacterMover* m : movers_) {
    Collider* g = m->ground_.get();
    if (!g || !m->isActiveAndEnabled()) continue;
    Rigidbody* rb = g->attachedRigidbody();
    // Only kinematic ground carries a mover along.
    if (!rb || !rb->isKinematic()) continue;
    Transform& pt = rb->transform();
    vec3 nowP = pt.position();
    quat nowR = pt.rotation();
    if (nowP == m->groundPosition_ && nowR == m->groundRotation_) continue;
    quat turn = nowR * glm::inverse(m->groundRotation_);
    Transform& t = m->transform();
    vec3 pos = t.position();
    // The mover's offset from its ground turns with it. Ground going from x = 0 to x = 5 with a
    // half turn about the vertical takes a mover from x = 1 to x = 4.
    vec3 moved = nowP + turn * (pos - m->groundPosition_);
    t.setPosition(moved);
    // Turn with it about the vertical only, so the capsule stays upright.
    vec3 f = turn * math::kForward;
    float yaw = std::atan2(f.x, f.z);
    t.setRotation(glm::angleAxis(yaw, math::kUp) * t.rotation());
    // Remembered as the new starting point, so the same motion is not applied again on the next
    // step.
    m->groundPosition_ = nowP;
    m->groundRotation_ = nowR;
    m->stepPosition_ += moved - pos;
    m->prevPosition_ += moved - pos;
  }
}

void PhysicsWorld::step(float dt) {
  // The order matters: objects must exist before poses are handed over, movers ride first so that
  // Bullet gets their carried pose, and callbacks run last, when the Transforms hold the step's
  // result and the touches have been copied out of Bullet.
  flush();
  rideMovers();
  syncBeforeStep();
  // With zero substeps Bullet advances by exactly dt in one go and keeps no time of its own left
  // over.
  world_->stepSimulation(dt, 0, dt);
  ++steps_;
  writeBackAfterStep();
  collectTouches();
  dispatchContacts();
  breakJoints();
}

// ---------------------------------------------------------------- contacts

void PhysicsWorld::collectTouches() {
  touches_.clear();
  int count = dispatcher_->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    // A manifold can outlive its contact points while the bounds still overlap; an empty one is no
    // touch.
    if (points == 0) continue;
    auto* o0 = static_cast<PhysicsObject*>(m->getBody0()->getUserPointer());
    auto* o1 = static_cast<PhysicsObject*>(m->getBody1()->getUserPointer());
    if (!o0 || !o1) continue;
    bool trigger = o0->kind == PhysicsObject::Kind::Trigger || o1->kind == PhysicsObject::Kind::Trigger;
    std::size_t first = touches_.size();
    for (int p = 0; p < points; ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      // The distance is negative when the shapes overlap: a gap of 0.02 is dropped, while 0.0005
      // or any overlap counts.
      if (trigger && pt.getDistance() > kTriggerDepth) continue;
      Collider* c0 = o0->colliderAt(pt.m_index0);
      Collider* c1 = o1->colliderAt(pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      // Bullet may list the two sides in either order. Putting the lower serial first gives a pair
      // the same key on each step: serials 3 and 7 make 3 << 32 | 7.
      bool swap = c1->serial_ < c0->serial_;
      Collider* a = swap ? c1 : c0;
      Collider* b = swap ? c0 : c1;
      uint64_t key = (static_cast<uint64_t>(a->serial_) << 32) | b->serial_;
      Touch* t = nullptr;
      // Looks only among the touches of this manifold; equal keys from other manifolds are merged
      // after the sort.
      for (std::size_t k = first; k < touches_.size(); ++k)
        if (touches_[k].key == key) t = &touches_[k];
      if (!t) {
        touches_.push_back({});
        t = &touches_.back();
        t->key = key;
        t->a = a;
        t->b = b;
        t->trigger = trigger;
      }
      vec3 normal = bt::v(pt.m_normalWorldOnB);
      // Bullet's normal points from its second body towards its first. Negated when swapped, it
      // points towards `a`, and the impulse becomes the push on `a`.
      if (swap) normal = -normal;
      // Summed before the check for room, so points that no longer fit into `contact` still count
      // towards the impulse.
      t->impulse += normal * pt.getAppliedImpulse();
      if (t->points < static_cast<int>(t->contact.size())) {
        ContactPoint& cp = t->contact[static_cast<std::size_t>(t->points++)];
        // The point lies on the surface of `a`, whichever side Bullet had it on.
        cp.point = bt::v(swap ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
        cp.normal = normal;
        cp.separation = pt.getDistance();
        cp.thisCollider = a;
        cp.otherCollider = b;
      }
    }
  }
  // dispatchContacts() relies on this order, and it puts equal keys next to each other for the
  // merge below.
  std::sort(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
  // A compound pair can come in several manifolds: one touch per collider pair.
  std::size_t out = 0;
  // Compacts in place: keys 5, 5, 9 become one merged 5 and a 9 moved to slot 1.
  for (std::size_t i = 0; i < touches_.size(); ++i) {
    if (out > 0 && touches_[out - 1].key == touches_[i].key) {
      Touch& t = touches_[out - 1];
      t.impulse += touches_[i].impulse;
      for (int p = 0; p < touches_[i].points && t.points < static_cast<int>(t.contact.size()); ++p)
        t.contact[static_cast<std::size_t>(t.points++)] = touches_[i].contact[static_cast<std::size_t>(p)];
      continue;
    }
    if (out != i) touches_[out] = touches_[i];
    ++out;
  }
  touches_.resize(out);
}

void PhysicsWorld::dispatchContacts() {
  // Which pairs ended, began and go on, in key order; then the callbacks, from the new list,
  // so a callback that hides a collider ends its pairs (endPairsOf) before they are reported.
  nextPairs_.clear();
  struct Step {
    int event;
    std::size_t index;  // into nextPairs_ (enter, stay) or pairs_ (exit)
    std::size_t touch;
  };
  static thread_local std::vector<Step> steps;
  steps.clear();
  std::size_t i = 0, j = 0;
  // Walks two sorted lists side by side. Old pairs 2 and 5 against touches 5 and 8 give an exit
  // for 2, a stay for 5 and an enter for 8.
  while (i < pairs_.size() || j < touches_.size()) {
    // endPairsOf() has already reported the exit of a dead pair. If it still touches, it begins
    // again as an enter.
    if (i < pairs_.size() && pairs_[i].dead) {
      ++i;
      continue;
    }
    if (j >= touches_.size() || (i < pairs_.size() && pairs_[i].key < touches_[j].key)) {
      steps.push_back({kExit, i++, 0});
      continue;
    }
    const Touch& t = touches_[j];
    bool known = i < pairs_.size() && pairs_[i].key == t.key;
    Pair p;
    p.key = t.key;
    p.a = t.a;
    p.b = t.b;
    p.trigger = t.trigger;
    nextPairs_.push_back(p);
    steps.push_back({known ? kStay : kEnter, nextPairs_.size() - 1, j});
    if (known) ++i;
    ++j;
  }
  std::swap(pairs_, nextPairs_);  // nextPairs_ now holds the old list, for the exits
  // While this is set, endPairsOf() searches the old list too, where the exits not yet delivered
  // are waiting.
  dispatching_ = true;
  for (const Step& s : steps) {
    if (s.event == kExit) {
      Pair& p = nextPairs_[s.index];
      if (!p.dead) deliver(p, kExit, nullptr);
      continue;
    }
    Pair& p = pairs_[s.index];
    if (p.dead) continue;
    const Touch* t = &touches_[s.touch];
    if (s.event == kEnter) {
      deliver(p, kEnter, t);
      // The enter callback may have hidden a collider and ended the pair; otherwise a stay follows
      // in the same step.
      if (p.dead) continue;
    }
    deliver(p, kStay, t);
  }
  dispatching_ = false;
  // Erasing keeps the key order that the next comparison needs. A pair with a destroyed collider
  // goes without an exit.
  std::erase_if(pairs_, [](const Pair& p) { return p.dead || !p.a || !p.b; });
}

void PhysicsWorld::endPairsOf(const Collider& c) {
  for (auto* list : {&pairs_, &nextPairs_}) {
    // Outside dispatchContacts() nextPairs_ holds nothing that still has to be reported.
    if (list == &nextPairs_ && !dispatching_) break;
    for (Pair& p : *list) {
      if (p.dead || (p.a.get() != &c && p.b.get() != &c)) continue;
      // Set before the callbacks, so that one leading back here passes over this entry.
      p.dead = true;
      deliver(p, kExit, nullptr);
    }
  }
}

void PhysicsWorld::deliver(const Pair& p, int event, const Touch* t) {
  Collider* a = p.a.get();
  Collider* b = p.b.get();
  if (!a || !b) return;
  Engine& engine = Engine::current();
  if (p.trigger) {
    auto send = [&](Collider& side, Collider& other) {
      std::vector<Behaviour*> receivers;
      // A callback can cause another delivery, which then finds receivers_ empty and fills a list
      // of its own, not the one being walked here.
      receivers.swap(receivers_);
      receiversOf(side, receivers);
      for (Behaviour* r : receivers) {
        // Asked again because a receiver earlier in the list may have disabled this one.
        if (!r->isActiveAndEnabled()) continue;
        switch (event) {
          case kEnter: engine.guard(r, "onTriggerEnter", [&] { r->onTriggerEnter(other); }); break;
          case kStay: engine.guard(r, "onTriggerStay", [&] { r->onTriggerStay(other); }); break;
          default: engine.guard(r, "onTriggerExit", [&] { r->onTriggerExit(other); }); break;
        }
      }
      receivers.clear();
      // Hands the buffer back for reuse unless a nested delivery has already left one there.
      if (receivers_.empty()) receivers_.swap(receivers);
    };
    send(*a, *b);
    send(*b, *a);
    return;
  }
  auto send = [&](Collider& side, Collider& other, bool flip) {
    std::vector<Behaviour*> receivers;
    receivers.swap(receivers_);
    receiversOf(side, receivers);
    if (!receivers.empty()) {
      // One record is refilled from delivery to delivery, so its contents hold only during the
      // callback.
      Collision& c = collision_;
      c.collider = &other;
      c.rigidbody = other.attachedRigidbody();
      c.gameObject = &other.gameObject();
      c.transform = &other.transform();
      c.contacts.clear();
      c.impulse = vec3(0);
      c.relativeVelocity = vec3(0);
      // An exit comes without a touch: no contacts, and impulse and velocity stay zero.
      if (t) {
        for (int k = 0; k < t->points; ++k) {
          ContactPoint cp = t->contact[static_cast<std::size_t>(k)];
          // Touches are stored as seen from `a`; for the receivers of `b` the normal, the impulse
          // and the two collider fields are turned round.
          if (flip) {
            cp.normal = -cp.normal;
            std::swap(cp.thisCollider, cp.otherCollider);
          }
          c.contacts.push_back(cp);
        }
        c.impulse = flip ? -t->impulse : t->impulse;
        vec3 at = t->points > 0 ? t->contact[0].point : other.shapePosition();
        // A ball falling at (0, -5, 0) onto a floor at rest: the ball's receivers get (0, 5, 0),
        // the floor's (0, -5, 0).
        c.relativeVelocity = velocityAt(other, at) - velocityAt(side, at);
      }
      for (Behaviour* r : receivers) {
        if (!r->isActiveAndEnabled()) continue;
        switch (event) {
          case kEnter: engine.guard(r, "onCollisionEnter", [&] { r->onCollisionEnter(c); }); break;
          case kStay: engine.guard(r, "onCollisionStay", [&] { r->onCollisionStay(c); }); break;
          default: engine.guard(r, "onCollisionExit", [&] { r->onCollisionExit(c); }); break;
        }
      }
    }
    receivers.clear();
    if (receivers_.empty()) receivers_.swap(receivers);
  };
  send(*a, *b, false);
  send(*b, *a, true);
}

}  // namespace platform

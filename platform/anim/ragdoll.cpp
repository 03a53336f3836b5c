#include "platform/anim/ragdoll.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/anim_data.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/figure.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/cone_twist_joint.h"
#include "platform/physics/cylinder_collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

#include <btBulletDynamicsCommon.h>

namespace platform {

namespace {

// Limbs thinner than this (badges, visors, noses) are paint, not body.
constexpr float kThinnestLimb = 0.03f;
// Below these a part is lying still as far as its weight's turn goes (m/s, rad/s).
constexpr float kStillSpeed = 0.3f;
constexpr float kStillTurn = 0.6f;
// A part whose limbs may move more than this in a step looks ahead for a landing (m).
constexpr float kLandingWatch = 0.01f;
// Contacts with the still world a part may take in one step: where it touches, and where its
// limbs would land.
constexpr int kMostLandingRows = 24;
// Solver passes for the joints and for the part's contacts: a light forearm between a heavy chest
// and the ground needs more than Bullet's ten. (Bullet's own contacts get only its ten, so
// against joints solved forty times they lose and a limb sinks; the part's own contacts are
// solved as many times as the joints.)
constexpr int kJointSolverPasses = 40;
// Touching within this counts as a contact to hold (m).
constexpr float kTouching = 0.02f;

// The collider for a limb, at the primitive's unit size: the limb object's scale sizes it.
Collider* addLimbCollider(GameObject& limb, PrimitiveMesh mesh) {
  switch (mesh) {
    case PrimitiveMesh::Box: return limb.addComponent<BoxCollider>();
    case PrimitiveMesh::Sphere: return limb.addComponent<SphereCollider>();
    case PrimitiveMesh::Capsule: return limb.addComponent<CapsuleCollider>();
    case PrimitiveMesh::Cylinder: return limb.addComponent<CylinderCollider>();
    default: return nullptr;
  }
}

// Volume of a limb at its size (the primitives' unit shapes: box 1, sphere and capsule
// diameter 1, capsule and cylinder 2 long).
float limbVolume(const anim::LimbDef& limb) {
  vec3 s = limb.size;
  switch (limb.mesh) {
    case PrimitiveMesh::Box: return s.x * s.y * s.z;
    case PrimitiveMesh::Sphere: return 0.5236f * s.x * s.y * s.z;
    case PrimitiveMesh::Capsule:
    case PrimitiveMesh::Cylinder: return 1.571f * s.x * s.y * s.z;
    default: return 0;
  }
}

// The turn of `q` about the unit `axis`, radians in (-pi, pi].
float twistAbout(const quat& q, const vec3& axis) {
  float a = 2 * std::atan2(glm::dot(vec3(q.x, q.y, q.z), axis), q.w);
  if (a > glm::pi<float>()) a -= glm::two_pi<float>();
  if (a <= -glm::pi<float>()) a += glm::two_pi<float>();
  return a;
}

// One step's contact, made before the step: at `pivot` (in the body's frame) the body may move
// towards the surface along `normal` by no more than `gap` metres, and is only ever pushed away
// from it. Solved with the joints, like the contacts Bullet makes once shapes touch.
class LandingContact final : public btTypedConstraint {
 public:
  explicit LandingContact(btRigidBody& body) : btTypedConstraint(CONTACT_CONSTRAINT_TYPE, body) {}
  // `gap` is negative for a point already in: it goes no deeper (Bullet's own contact pushes it
  // out without adding speed; pushing here as well made lying bodies tremble).
  void add(const btVector3& pivotInBody, const btVector3& normal, btScalar gap) {
    if (rows_ < kMostLandingRows) row_[rows_++] = {pivotInBody, normal, gap};
  }
  int rows() const { return rows_; }

  void getInfo1(btConstraintInfo1* info) override {
    info->m_numConstraintRows = rows_;
    info->nub = 6 - rows_;
  }
  void getInfo2(btConstraintInfo2* info) override {
    const btTransform& pose = m_rbA.getCenterOfMassTransform();
    for (int i = 0; i < rows_; ++i) {
      const Row& r = row_[i];
      btVector3 arm = pose.getBasis() * r.pivot;
      btVector3 turn = arm.cross(r.normal);
      int at = i * info->rowskip;
      for (int k = 0; k < 3; ++k) {
        info->m_J1linearAxis[at + k] = r.normal[k];
        info->m_J1angularAxis[at + k] = turn[k];
        info->m_J2linearAxis[at + k] = -r.normal[k];
        info->m_J2angularAxis[at + k] = 0;
      }
      // The point's speed along the normal is held at -gap/dt or above: it may just arrive.
      info->m_constraintError[at] = -std::max<btScalar>(r.gap, 0) * info->fps;
      info->cfm[at] = 0;
      info->m_lowerLimit[at] = 0;
      info->m_upperLimit[at] = SIMD_INFINITY;
    }
  }
  void setParam(int, btScalar, int) override {}
  btScalar getParam(int, int) const override { return 0; }

 private:
  struct Row {
    btVector3 pivot, normal;
    btScalar gap;
  };
  Row row_[kMostLandingRows];
  int rows_ = 0;
};

// The surfaces a part lands on: still and solid, not the ragdoll's own parts, nothing the
// layers or ignored pairs keep it from, no trigger, nothing that moves by its own dynamics.
struct SurfaceFilter {
  SurfaceFilter(const PhysicsObject& self, const std::vector<const btCollisionObject*>& own) : self(self), own(own) {}
  bool accepts(const btBroadphaseProxy* proxy) const {
    auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!other || !other->isStaticOrKinematicObject() || !other->hasContactResponse()) return false;
    if (std::find(own.begin(), own.end(), other) != own.end()) return false;
    auto* o = static_cast<const PhysicsObject*>(other->getUserPointer());
    return o && PhysicsWorld::current().shouldCollide(self, *o);
  }
  const PhysicsObject& self;
  const std::vector<const btCollisionObject*>& own;
};

// The first such surface a limb's sweep meets.
struct LandingSweep final : btCollisionWorld::ClosestConvexResultCallback {
  LandingSweep(const btVector3& from, const btVector3& to, const SurfaceFilter& filter)
      : ClosestConvexResultCallback(from, to), filter(filter) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
  const SurfaceFilter& filter;
};

// A limb and a still surface it touches or will reach this step: the limb's convex shape and
// its place in the body, and the surface as a point on it and its normal (away from it).
struct LimbOnSurface {
  const btConvexShape* shape;
  btTransform local;
  btVector3 point, normal;
};

// Where a part's limbs touch the still world now, as Bullet's narrow phase sees it.
struct TouchTest final : btCollisionWorld::ContactResultCallback {
  TouchTest(const btCollisionObject& body, const SurfaceFilter& filter, btScalar within, std::vector<LimbOnSurface>& out)
      : body(body), filter(filter), out(out) {
    m_closestDistanceThreshold = within;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int, const btCollisionObjectWrapper* b, int,
                           int) override {
    bool bodyIsA = a->getCollisionObject() == &body;
    const btCollisionObjectWrapper* limb = bodyIsA ? a : b;
    if (!limb->getCollisionShape()->isConvex()) return 0;
    // Bullet's normal points from B to A: away from the surface when the part is A.
    btVector3 normal = bodyIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    btVector3 surface = bodyIsA ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
    out.push_back({static_cast<const btConvexShape*>(limb->getCollisionShape()),
                   body.getWorldTransform().inverse() * limb->getWorldTransform(), surface, normal});
    return 0;
  }
  const btCollisionObject& body;
  const SurfaceFilter& filter;
  std::vector<LimbOnSurface>& out;
};

}  // namespace

struct Ragdoll::Landing {
  LandingContact contact;
  explicit Landing(btRigidBody& body) : contact(body) {}
};

Ragdoll::Ragdoll() = default;
Ragdoll::~Ragdoll() { clearLandings(); }

void RagdollPart::describe(Describe<RagdollPart>& d) {
  d.field("bone", &RagdollPart::bone)
      .field("joint", &RagdollPart::joint)
      .field("axis", &RagdollPart::axis)
      .field("swing", &RagdollPart::swing)
      .field("twist", &RagdollPart::twist)
      .field("minAngle", &RagdollPart::minAngle)
      .field("maxAngle", &RagdollPart::maxAngle);
}

const std::vector<RagdollPart>& Ragdoll::humanoidParts() {
  // Limbs hang along -Y; a turn about +X swings a hanging limb backwards. Elbows bend the
  // forearm forwards (negative), knees the shin backwards (positive).
  static const std::vector<RagdollPart> parts = {
      {"Hips", RagdollJoint::None},
      {"Chest", RagdollJoint::ConeTwist, {0, 1, 0}, 25, 20},
      {"Head", RagdollJoint::ConeTwist, {0, 1, 0}, 35, 40},
      {"UpperArm_L", RagdollJoint::ConeTwist, {0, -1, 0}, 70, 35},
      {"LowerArm_L", RagdollJoint::Hinge, {1, 0, 0}, 0, 0, -140, 0},
      {"UpperArm_R", RagdollJoint::ConeTwist, {0, -1, 0}, 70, 35},
      {"LowerArm_R", RagdollJoint::Hinge, {1, 0, 0}, 0, 0, -140, 0},
      {"UpperLeg_L", RagdollJoint::ConeTwist, {0, -1, 0}, 50, 20},
      {"LowerLeg_L", RagdollJoint::Hinge, {1, 0, 0}, 0, 0, 0, 140},
      {"UpperLeg_R", RagdollJoint::ConeTwist, {0, -1, 0}, 50, 20},
      {"LowerLeg_R", RagdollJoint::Hinge, {1, 0, 0}, 0, 0, 0, 140},
  };
  return parts;
}

void Ragdoll::describe(Describe<Ragdoll>& d) {
  d.field("mass", &Ragdoll::mass)
      .field("parts", &Ragdoll::parts)
      .field("startActive", &Ragdoll::startActive)
      .field("freezeWhenSettled", &Ragdoll::freezeWhenSettled)
      .field("settleSpeed", &Ragdoll::settleSpeed)
      .field("settleTime", &Ragdoll::settleTime);
}

Rigidbody* Ragdoll::body(std::string_view bone) const {
  for (const Ref<Rigidbody>& b : bodies_)
    if (b && b->gameObject().name() == bone) return b.get();
  return nullptr;
}

Rigidbody* Ragdoll::nearestBody(const vec3& worldPoint) const {
  Rigidbody* best = nullptr;
  float bestDistance = 0;
  for (const Ref<Rigidbody>& b : bodies_) {
    if (!b) continue;
    float d = glm::distance(b->closestPointOnBounds(worldPoint), worldPoint);
    if (!best || d < bestDistance) {
      best = b.get();
      bestDistance = d;
    }
  }
  return best;
}

void Ragdoll::start() {
  build();
  if (startActive) activate();
}

// For each rig bone, the part it rides with: its own, or the nearest above it (a hand rides
// with its forearm); -1 above every part.
std::vector<int> Ragdoll::carrierOfBones() const {
  const anim::RigDef* rig = figure_->rigDef();
  const std::vector<RagdollPart>& layout = this->layout();
  std::vector<int> carrier(rig->bones.size(), -1);
  for (std::size_t b = 0; b < rig->bones.size(); ++b) {
    for (std::size_t p = 0; p < layout.size(); ++p)
      if (layout[p].bone == rig->bones[b].name) carrier[b] = static_cast<int>(p);
    int parent = rig->bones[b].parent;
    if (carrier[b] < 0 && parent >= 0) carrier[b] = carrier[static_cast<std::size_t>(parent)];
  }
  return carrier;
}

bool Ragdoll::build() {
  if (built_) return true;
  figure_ = gameObject().getComponent<Figure>();
  const anim::RigDef* rig = figure_ ? figure_->rigDef() : nullptr;
  if (!rig) {
    log::errorf("ragdoll: {} has no built figure to go limp", gameObject().path());
    return false;
  }
  built_ = true;
  const std::vector<RagdollPart>& layout = this->layout();
  // Which rig bone each part is.
  std::vector<int> boneOfPart;
  for (const RagdollPart& p : layout) {
    int b = rig->boneIndex(p.bone);
    if (b < 0) {
      log::errorf("ragdoll: {}: part '{}' is not a bone of rig {}", gameObject().path(), p.bone, rig->name);
      boneOfPart.push_back(-1);
      continue;
    }
    boneOfPart.push_back(b);
  }
  std::vector<int> carrier = carrierOfBones();
  std::vector<float> volume(layout.size(), 0);
  for (std::size_t b = 0; b < rig->bones.size(); ++b)
    if (carrier[b] >= 0)
      for (const anim::LimbDef& limb : rig->bones[b].limbs) volume[static_cast<std::size_t>(carrier[b])] += limbVolume(limb);
  float totalVolume = 0;
  for (float v : volume) totalVolume += v;

  int layer = gameObject().layer();
  std::vector<Collider*> ownColliders = gameObject().getComponents<Collider>();
  std::vector<Collider*> partColliders;
  tracks_.assign(layout.size(), Track{});
  bodies_.assign(layout.size(), Ref<Rigidbody>{});
  for (std::size_t p = 0; p < layout.size(); ++p) {
    int b = boneOfPart[p];
    if (b < 0) continue;
    Transform* bone = figure_->bone(b);
    if (!bone) continue;
    int parent = rig->bones[static_cast<std::size_t>(b)].parent;
    tracks_[p].bone = bone;
    tracks_[p].parentPart = parent >= 0 ? carrier[static_cast<std::size_t>(parent)] : -1;
    auto* rb = bone->gameObject().addComponent<Rigidbody>();
    rb->setKinematic(true);
    // The heavy torso against a light forearm stays within what the solver holds together.
    float share = totalVolume > 0 ? volume[p] / totalVolume : 1.0f / static_cast<float>(layout.size());
    rb->mass = std::max(mass * share, mass * 0.02f);
    rb->drag = 0.1f;
    rb->angularDrag = 2.0f;
    bodies_[p] = rb;
  }
  // Colliders on the limbs of every bone a part carries, all on the figure's layer.
  for (std::size_t b = 0; b < rig->bones.size(); ++b) {
    Transform* bone = figure_->bone(static_cast<int>(b));
    if (!bone || carrier[b] < 0) continue;
    bone->gameObject().setLayer(layer);
    for (const anim::LimbDef& limb : rig->bones[b].limbs) {
      vec3 s = limb.size;
      if (std::min({s.x, s.y, s.z}) < kThinnestLimb) continue;
      for (Transform* c : bone->children()) {
        if (c->gameObject().name() != limb.name) continue;
        c->gameObject().setLayer(layer);
        if (Collider* col = addLimbCollider(c->gameObject(), limb.mesh)) {
          col->material.friction = 0.8f;
          partColliders.push_back(col);
          tracks_[static_cast<std::size_t>(carrier[b])].colliders.emplace_back(col);
        }
        break;
      }
    }
  }
  // The character's own capsule or mover never shoves its own limbs.
  PhysicsWorld::current().flush();
  for (Collider* own : ownColliders)
    for (Collider* c : partColliders) Physics::ignoreCollision(*own, *c);
  recorded_ = 0;
  return true;
}

void Ragdoll::recordPose() {
  for (Track& t : tracks_) {
    Transform* bone = t.bone.get();
    if (!bone) continue;
    t.lastPosition = t.position;
    t.lastRotation = t.rotation;
    t.position = bone->position();
    t.rotation = bone->rotation();
  }
  recordDt_ = Time::deltaTime();
  ++recorded_;
}

void Ragdoll::lateUpdate() {
  if (!built_) return;
  clearLandings();
  if (!active_) {
    recordPose();
    return;
  }
  if (frozen_ || !freezeWhenSettled) return;
  float fastest = 0;
  for (const Ref<Rigidbody>& b : bodies_)
    if (b) fastest = std::max(fastest, glm::length(b->velocity()));
  stillFor_ = fastest < settleSpeed ? stillFor_ + Time::deltaTime() : 0;
  if (stillFor_ >= settleTime) freeze();
}

void Ragdoll::activate() {
  if (active_ || !build()) return;
  active_ = true;
  if (auto* a = gameObject().getComponent<Animator>()) a->setEnabled(false);
  if (auto* a = gameObject().getComponent<Animation>()) a->setEnabled(false);

  // The velocity of each part over the last frame the clips posed it.
  std::vector<vec3> linear(tracks_.size(), vec3(0)), angular(tracks_.size(), vec3(0));
  if (recorded_ >= 2 && recordDt_ > 0) {
    for (std::size_t p = 0; p < tracks_.size(); ++p) {
      const Track& t = tracks_[p];
      linear[p] = (t.position - t.lastPosition) / recordDt_;
      quat d = t.rotation * glm::inverse(t.lastRotation);
      if (d.w < 0) d = -d;
      vec3 v(d.x, d.y, d.z);
      float s = glm::length(v);
      if (s > 1e-6f) angular[p] = v / s * (2 * std::atan2(s, d.w) / recordDt_);
    }
  }

  // Where each part weighs: its limbs' centres by volume, as they are placed now.
  {
    const anim::RigDef* rig = figure_->rigDef();
    std::vector<int> part = carrierOfBones();
    std::vector<vec3> sum(tracks_.size(), vec3(0));
    std::vector<float> weight(tracks_.size(), 0);
    for (std::size_t b = 0; b < rig->bones.size(); ++b) {
      Transform* bone = figure_->bone(static_cast<int>(b));
      if (!bone || part[b] < 0) continue;
      for (const anim::LimbDef& limb : rig->bones[b].limbs) {
        float v = limbVolume(limb);
        sum[static_cast<std::size_t>(part[b])] += bone->transformPoint(limb.offset) * v;
        weight[static_cast<std::size_t>(part[b])] += v;
      }
    }
    for (std::size_t p = 0; p < tracks_.size(); ++p)
      if (Transform* bone = tracks_[p].bone.get(); bone && weight[p] > 0)
        tracks_[p].centreOfMass = bone->inverseTransformPoint(sum[p] / weight[p]);
  }

  // Each part stands alone under the figure's object, so no body moves another's Transform.
  Transform& root = transform();
  for (Track& t : tracks_)
    if (Transform* bone = t.bone.get()) bone->setParent(&root, true);
  for (const Ref<Rigidbody>& b : bodies_)
    if (b) b->setKinematic(false);
  PhysicsWorld& world = PhysicsWorld::current();
  world.flush();
  for (std::size_t p = 0; p < bodies_.size(); ++p) {
    Rigidbody* b = bodies_[p].get();
    if (!b) continue;
    b->setVelocity(linear[p]);
    b->setAngularVelocity(angular[p]);
  }
  // Round limbs (the skull, the capsules) would roll on for ever. (Bullet's swept-sphere motion
  // clamping leaves compound bodies alone; the landing contacts do that work.)
  for (PhysicsObject* o : world.moving()) {
    if (o->kind != PhysicsObject::Kind::Body || !o->body) continue;
    if (std::find(bodies_.begin(), bodies_.end(), o->body) == bodies_.end()) continue;
    auto* rb = static_cast<btRigidBody*>(o->object.get());
    rb->setRollingFriction(0.1f);
    rb->setSpinningFriction(0.1f);
  }

  // Joints at each part's pivot, to the part above it.
  const std::vector<RagdollPart>& layout = this->layout();
  const anim::RigDef* rig = figure_->rigDef();
  for (std::size_t p = 0; p < tracks_.size(); ++p) {
    const Track& t = tracks_[p];
    if (!t.bone || t.parentPart < 0 || !bodies_[static_cast<std::size_t>(t.parentPart)]) continue;
    const RagdollPart& part = layout[p];
    GameObject& go = t.bone->gameObject();
    Joint* joint = nullptr;
    if (part.joint == RagdollJoint::ConeTwist) {
      auto* j = go.addComponent<ConeTwistJoint>();
      j->swingSpan1 = j->swingSpan2 = part.swing;
      j->twistSpan = part.twist;
      joint = j;
    } else if (part.joint == RagdollJoint::Hinge) {
      auto* j = go.addComponent<HingeJoint>();
      // The hinge counts from the pose at the switch: its range moves by how far the bone
      // is turned from rest now.
      vec3 axis = glm::normalize(part.axis);
      float now = 0;
      int b = rig->boneIndex(part.bone);
      if (b >= 0) {
        Transform* parentBone = figure_->bone(rig->bones[static_cast<std::size_t>(b)].parent);
        quat local = parentBone ? glm::inverse(parentBone->rotation()) * t.bone->rotation() : t.bone->rotation();
        now = glm::degrees(twistAbout(glm::inverse(rig->bones[static_cast<std::size_t>(b)].rotation) * local, axis));
      }
      j->useLimits = true;
      j->minAngle = part.minAngle - now;
      j->maxAngle = part.maxAngle - now;
      joint = j;
    }
    if (!joint) continue;
    // The constraint is made at the flush below, from these fields.
    joint->axis = part.axis;
    joint->connectedBody = bodies_[static_cast<std::size_t>(t.parentPart)].get();
    joints_.emplace_back(joint);
  }
  world.flush();
  // Heavy chest, light forearm: more solver passes keep the joints from stretching.
  btDiscreteDynamicsWorld& bullet = world.bullet();
  for (int i = 0; i < bullet.getNumConstraints(); ++i) {
    btTypedConstraint* c = bullet.getConstraint(i);
    auto* o = static_cast<PhysicsObject*>(c->getRigidBodyA().getUserPointer());
    if (!o || std::find(bodies_.begin(), bodies_.end(), o->body) == bodies_.end()) continue;
    c->setOverrideNumSolverIterations(kJointSolverPasses);
  }
}

// Bullet weighs a body at its origin, the bone's pivot; the turn the weight at the limbs' centre
// adds is given here while the part moves (at rest the contacts hold it, and it may sleep).
void Ragdoll::fixedUpdate() {
  clearLandings();
  if (!active_ || frozen_) return;
  vec3 g = PhysicsWorld::current().gravity();
  float dt = Time::fixedDeltaTime();
  for (std::size_t p = 0; p < tracks_.size(); ++p) {
    Rigidbody* b = bodies_[p].get();
    Transform* bone = tracks_[p].bone.get();
    if (!b || !bone || b->isSleeping()) continue;
    if (glm::length(b->velocity()) >= kStillSpeed || glm::length(b->angularVelocity()) >= kStillTurn) {
      vec3 arm = bone->rotation() * tracks_[p].centreOfMass;
      b->addTorque(glm::cross(arm, g * b->mass));
    }
    foreseeLanding(p, dt);
  }
  if (!landings_.empty()) {
    // Heavy chest, light forearm: the joints' solver passes, for the landings solved with them.
    btDiscreteDynamicsWorld& bullet = PhysicsWorld::current().bullet();
    for (auto& l : landings_) {
      l->contact.setOverrideNumSolverIterations(kJointSolverPasses);
      bullet.addConstraint(&l->contact, false);
    }
  }
}

void Ragdoll::foreseeLanding(std::size_t part, float dt) {
  Rigidbody* b = bodies_[part].get();
  btRigidBody* rb = b->body();
  auto* self = rb ? static_cast<const PhysicsObject*>(rb->getUserPointer()) : nullptr;
  if (!self || !rb->getCollisionShape()) return;
  // Every step of every falling part comes here: the two lists keep their buffers from call to
  // call (nothing in here calls back into it).
  static std::vector<const btCollisionObject*> own;
  own.clear();
  for (const Ref<Rigidbody>& other : bodies_)
    if (other && other->body()) own.push_back(other->body());
  SurfaceFilter filter(*self, own);
  btCollisionWorld& world = PhysicsWorld::current().bullet();

  // Where the step will take the body: Bullet adds gravity to the velocity, then moves.
  btVector3 linear = rb->getLinearVelocity() + rb->getGravity() * dt;
  btVector3 angular = rb->getAngularVelocity();
  const btTransform& now = rb->getWorldTransform();
  btTransform next;
  btTransformUtil::integrateTransform(now, linear, angular, dt, next);

  // The surfaces its limbs touch or are nearer than the step may take them, and further ones a
  // fast part's limbs will reach in the step.
  btVector3 centre;
  btScalar reach = 0;
  rb->getCollisionShape()->getBoundingSphere(centre, reach);
  btScalar travel = (linear.length() + angular.length() * (centre.length() + reach)) * dt;
  static std::vector<LimbOnSurface> surfaces;
  surfaces.clear();
  TouchTest touching(*rb, filter, std::max<btScalar>(kTouching, travel), surfaces);
  world.contactTest(rb, touching);
  if (travel >= kLandingWatch) {
    auto sweep = [&](const btCollisionShape* shape, const btTransform& local) {
      if (!shape->isConvex()) return;
      btTransform from = now * local, to = next * local;
      LandingSweep hit(from.getOrigin(), to.getOrigin(), filter);
      world.convexSweepTest(static_cast<const btConvexShape*>(shape), from, to, hit);
      // A limb starting on the surface meets it at once (fraction 0), with the surface's normal;
      // one already in it is the touch test's.
      if (hit.hasHit() && hit.m_hitNormalWorld.length2() > 0.25f)
        surfaces.push_back({static_cast<const btConvexShape*>(shape), local, hit.m_hitPointWorld, hit.m_hitNormalWorld.normalized()});
    };
    const btCollisionShape* shape = rb->getCollisionShape();
    if (shape->isCompound()) {
      auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i) sweep(compound->getChildShape(i), compound->getChildTransform(i));
    } else {
      sweep(shape, btTransform::getIdentity());
    }
  }
  if (surfaces.empty()) return;

  // Each limb's deepest point towards the surface as it lies now and as the step will turn it
  // (a heel lands, then the toe comes down): kept from reaching into the surface.
  auto landing = std::make_unique<Landing>(*rb);
  std::vector<std::pair<const btConvexShape*, btVector3>> seen;  // limb and normal, once each
  for (const LimbOnSurface& s : surfaces) {
    bool again = std::any_of(seen.begin(), seen.end(), [&](const auto& k) { return k.first == s.shape && k.second.dot(s.normal) > 0.99f; });
    if (again) continue;
    seen.emplace_back(s.shape, s.normal);
    btTransform limbNow = now * s.local, limbNext = next * s.local;
    // Points of the limb that may come lowest: its deepest now and after the step, every corner
    // of a box (whichever the landing tips down), both ends of a capsule.
    btVector3 down = limbNow.getBasis().transpose() * -s.normal, downNext = limbNext.getBasis().transpose() * -s.normal;
    std::vector<btVector3> points = {s.shape->localGetSupportingVertex(down), s.shape->localGetSupportingVertex(downNext)};
    if (s.shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      auto* box = static_cast<const btBoxShape*>(s.shape);
      for (int i = 0; i < box->getNumVertices(); ++i) {
        btVector3 v;
        box->getVertex(i, v);
        points.push_back(v);
      }
    } else if (s.shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
      auto* capsule = static_cast<const btCapsuleShape*>(s.shape);
      for (btScalar end : {-1.0f, 1.0f}) {
        btVector3 centre(0, 0, 0);
        centre[capsule->getUpAxis()] = end * capsule->getHalfHeight();
        points.push_back(centre + down * capsule->getRadius());
        points.push_back(centre + downNext * capsule->getRadius());
      }
    }
    std::vector<btVector3> taken;
    for (const btVector3& c : points) {
      if (std::any_of(taken.begin(), taken.end(), [&](const btVector3& t) { return (t - c).length2() < 1e-6f; })) continue;
      btScalar before = s.normal.dot(limbNow * c - s.point), after = s.normal.dot(limbNext * c - s.point);
      if (std::min(before, after) >= kTouching) continue;
      taken.push_back(c);
      landing->contact.add(s.local * c, s.normal, before);
    }
  }
  if (landing->contact.rows() > 0) landings_.push_back(std::move(landing));
}

void Ragdoll::clearLandings() {
  if (landings_.empty()) return;
  if (PhysicsWorld::exists())
    for (auto& l : landings_) PhysicsWorld::current().bullet().removeConstraint(&l->contact);
  landings_.clear();
}

void Ragdoll::activate(const vec3& impulse, const vec3& worldPoint) {
  activate();
  if (!active_ || frozen_) return;
  if (Rigidbody* hit = nearestBody(worldPoint)) hit->addForceAtPosition(impulse, worldPoint, ForceMode::Impulse);
}

void Ragdoll::freeze() {
  if (!active_ || frozen_) return;
  frozen_ = true;
  clearLandings();
  for (const Ref<Joint>& j : joints_)
    if (Joint* joint = j.get()) {
      joint->setEnabled(false);
      destroy(joint);
    }
  joints_.clear();
  for (const Ref<Rigidbody>& b : bodies_)
    if (b) b->setKinematic(true);
}

void Ragdoll::onDisable() { clearLandings(); }

void Ragdoll::onDestroy() {
  clearLandings();
  joints_.clear();
}

}  // namespace platform

#include "platform/physics/physics_system.h"

#include <btBulletDynamicsCommon.h>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/debug_lines.h"

namespace platform {

bool PhysicsSystem::debugView = false;
bool PhysicsSystem::interpolate = true;

namespace {

const Colour kStaticColour{0.3f, 0.9f, 0.3f, 1};
const Colour kBodyColour{0.3f, 0.6f, 1, 1};
const Colour kSleepingColour{0.5f, 0.5f, 0.6f, 1};
const Colour kTriggerColour{1, 0.8f, 0.1f, 1};
const Colour kMoverColour{0.2f, 1, 1, 1};
const Colour kContactColour{1, 0.2f, 0.2f, 1};

// Bullet's wireframes into the debug lines.
struct LineSink final : btIDebugDraw {
  Colour colour;
  void drawLine(const btVector3& from, const btVector3& to, const btVector3&) override {
    DebugLines::line(bt::v(from), bt::v(to), colour);
  }
  void drawContactPoint(const btVector3& at, const btVector3& normal, btScalar, int, const btVector3&) override {
    DebugLines::line(bt::v(at), bt::v(at + normal * 0.3f), kContactColour);
  }
  void reportErrorWarning(const char*) override {}
  void draw3dText(const btVector3&, const char*) override {}
  void setDebugMode(int mode) override { mode_ = mode; }
  int getDebugMode() const override { return mode_; }
  int mode_ = DBG_DrawWireframe | DBG_DrawContactPoints;
};

}  // namespace

void PhysicsSystem::physicsStep(float dt) { PhysicsWorld::current().step(dt); }

void PhysicsSystem::sceneUnloading() {
  if (PhysicsWorld::exists()) PhysicsWorld::current().requestReset();
}

void PhysicsSystem::render() {
  if (Input::getKeyDown("f3")) debugView = !debugView;
  if (debugView && PhysicsWorld::exists()) drawDebug();
  applyRenderPoses();
}

void PhysicsSystem::endOfFrame() { restoreStepPoses(); }

namespace {
// The share of a step the clock has gone past the last step, or a negative number when poses
// are not drawn between steps this frame.
float stepShare() {
  if (!PhysicsSystem::interpolate || !PhysicsWorld::exists()) return -1;
  const Clock& clock = Engine::current().clock();
  if (clock.fixedDeltaTime <= 0) return -1;
  return static_cast<float>(std::clamp(clock.accumulator / clock.fixedDeltaTime, 0.0, 1.0));
}
}  // namespace

DrawnPose PhysicsSystem::drawnPose(const Transform& t) {
  DrawnPose out{t.position(), t.rotation()};
  float alpha = stepShare();
  if (alpha < 0) return out;
  // The body or mover carrying `t`: on its object or the nearest above it.
  const Transform* carrier = nullptr;
  vec3 p0, p1;
  quat r0{1, 0, 0, 0}, r1{1, 0, 0, 0};
  bool turn = false;
  for (const Transform* x = &t; x && !carrier; x = x->parent()) {
    if (Rigidbody* b = x->gameObject().getComponent<Rigidbody>()) {
      if (b->interpolation != Interpolation::Interpolate || !b->isActiveAndEnabled()) return out;
      carrier = x;
      p0 = b->prevPosition_, p1 = b->stepPosition_, r0 = b->prevRotation_, r1 = b->stepRotation_;
      turn = true;
    } else if (CharacterMover* m = x->gameObject().getComponent<CharacterMover>(); m && m->isActiveAndEnabled()) {
      carrier = x;
      p0 = m->prevPosition_, p1 = m->stepPosition_;
      r0 = r1 = x->rotation();
    }
  }
  // The same rule as render(): only a carrier still at its step pose is drawn between steps (in
  // the render phase it is already at its drawn pose, which the Transform then tells).
  if (!carrier || (p0 == p1 && (!turn || r0 == r1)) || glm::distance(carrier->position(), p1) > 1e-4f) return out;
  vec3 position = glm::mix(p0, p1, alpha);
  quat rotation = turn ? glm::slerp(r0, r1, alpha) : carrier->rotation();
  if (carrier == &t) return {position, rotation};
  // A child keeps its place on the carrier.
  quat undo = glm::inverse(carrier->rotation());
  return {position + rotation * (undo * (t.position() - carrier->position())), rotation * (undo * t.rotation())};
}

void PhysicsSystem::applyRenderPoses() {
  saved_.clear();
  float alpha = stepShare();
  if (alpha < 0) return;
  PhysicsWorld& w = PhysicsWorld::current();
  auto place = [&](Transform& t, const vec3& p0, const vec3& p1, const quat& r0, const quat& r1, bool turn) {
    if (p0 == p1 && (!turn || r0 == r1)) return;
    Saved s{Ref<Transform>(&t), t.position(), glm::mix(p0, p1, alpha), t.rotation(), turn ? glm::slerp(r0, r1, alpha) : t.rotation()};
    // Only a body still at its step pose is drawn between steps; one moved by code this frame
    // is drawn where the code put it.
    if (glm::distance(s.stepPosition, p1) > 1e-4f) return;
    t.setPosition(s.drawnPosition);
    if (turn) t.setRotation(s.drawnRotation);
    saved_.push_back(s);
  };
  for (Rigidbody* b : w.bodies())
    if (b->interpolation == Interpolation::Interpolate && b->isActiveAndEnabled())
      place(b->transform(), b->prevPosition_, b->stepPosition_, b->prevRotation_, b->stepRotation_, true);
  for (CharacterMover* m : w.movers())
    if (m->isActiveAndEnabled()) place(m->transform(), m->prevPosition_, m->stepPosition_, quat(), quat(), false);
}

void PhysicsSystem::restoreStepPoses() {
  for (const Saved& s : saved_) {
    Transform* t = s.transform.get();
    if (!t) continue;
    // Something that moved the object during the render phase keeps its say.
    if (glm::distance(t->position(), s.drawnPosition) < 1e-5f) t->setPosition(s.stepPosition);
    t->setRotation(s.stepRotation);
  }
  saved_.clear();
}

void PhysicsSystem::drawDebug() {
  PhysicsWorld& w = PhysicsWorld::current();
  w.flush();
  btDiscreteDynamicsWorld& world = w.bullet();
  LineSink sink;
  const btCollisionObjectArray& all = world.getCollisionObjectArray();
  for (int i = 0; i < all.size(); ++i) {
    const btCollisionObject* o = all[i];
    auto* po = static_cast<PhysicsObject*>(o->getUserPointer());
    if (!po) continue;
    switch (po->kind) {
      case PhysicsObject::Kind::Static: sink.colour = kStaticColour; break;
      case PhysicsObject::Kind::Trigger: sink.colour = kTriggerColour; break;
      case PhysicsObject::Kind::Mover: sink.colour = kMoverColour; break;
      case PhysicsObject::Kind::Body: sink.colour = o->isActive() ? kBodyColour : kSleepingColour; break;
    }
    world.setDebugDrawer(&sink);
    world.debugDrawObject(o->getWorldTransform(), o->getCollisionShape(), bt::v(vec3(sink.colour.r, sink.colour.g, sink.colour.b)));
  }
  btDispatcher* d = world.getDispatcher();
  for (int i = 0; i < d->getNumManifolds(); ++i) {
    btPersistentManifold* m = d->getManifoldByIndexInternal(i);
    for (int p = 0; p < m->getNumContacts(); ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      sink.drawContactPoint(pt.getPositionWorldOnB(), pt.m_normalWorldOnB, pt.getDistance(), 0, btVector3(1, 0, 0));
    }
  }
  world.setDebugDrawer(nullptr);
}

void PhysicsSystem::objectLayerChanged(GameObject& object) {
  if (PhysicsWorld::exists()) PhysicsWorld::current().layerChanged(object);
}

}  // namespace platform

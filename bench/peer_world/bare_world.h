/*
 * Builds the city as static boxes in a Bullet world and gives the bare cases a way to add dynamic
 * bodies and to run one frame's steps. The constructor adds the ground and buildings; a case then
 * calls addDynamic and, frame by frame, physics. Bullet keeps bare pointers, so the struct owns
 * the shapes, motion states and bodies it creates.
 */
#pragma once
// The city in a bare Bullet world, set up as the peer engine sets its world up.
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <vector>

#include "bench/peer_world/world.h"

namespace peer {

inline btVector3 bt(const vec3& v) { return {v.x, v.y, v.z}; }

struct BareWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btMotionState>> motions;
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  explicit BareWorld(const World& w) {
    world.setGravity({0, -9.8f, 0});
    addStatic(shape(w.ground.halfExtents), w.ground.centre);
    std::map<float, btCollisionShape*> byHeight;  // one shape per distinct height, as in the file
    for (const Box& b : w.buildings) {
      // The first building of a height supplies the shape for all others of that height, so they
      // must share its width and depth too.
      auto& s = byHeight[b.halfExtents.y];
      if (!s) s = shape(b.halfExtents);
      addStatic(s, b.centre);
    }
  }
  ~BareWorld() {
    // The bodies are freed before the world, so they leave it first. Going from the end keeps the
    // index valid while the array shrinks.
    for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i) world.removeCollisionObject(world.getCollisionObjectArray()[i]);
  }
  btCollisionShape* shape(const vec3& half) {
    shapes.push_back(std::make_unique<btBoxShape>(bt(half)));
    return shapes.back().get();
  }
  void addStatic(btCollisionShape* s, const vec3& at) {
    // Mass 0 makes the body static.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s);
    info.m_startWorldTransform.setOrigin(bt(at));
    info.m_friction = 1;
    info.m_restitution = 0;
    auto body = std::make_unique<btRigidBody>(info);
    world.addRigidBody(body.get());
    objects.push_back(std::move(body));
  }
  // The shape stays the caller's, while the returned body belongs to objects. Inertia comes from
  // shape and mass: a 1 kg cube of 1 m gets 1/12 × (1 + 1) = 0.167 about each axis. Deactivation
  // is off, so resting bodies still cost their full step.
  btRigidBody* addDynamic(btCollisionShape* s, float mass, const btTransform& at) {
    btVector3 inertia(0, 0, 0);
    s->calculateLocalInertia(mass, inertia);
    motions.push_back(std::make_unique<btDefaultMotionState>(at));
    btRigidBody::btRigidBodyConstructionInfo info(mass, motions.back().get(), s, inertia);
    info.m_friction = 1;
    info.m_restitution = 0;
    info.m_linearDamping = 0.1f;
    info.m_angularDamping = 0.1f;
    auto body = std::make_unique<btRigidBody>(info);
    body->setActivationState(DISABLE_DEACTIVATION);
    btRigidBody* raw = body.get();
    world.addRigidBody(raw);
    objects.push_back(std::move(body));
    return raw;
  }
  // The frame's physics steps, each one stepSimulation(0.02, 0, 0) as the peer calls it.
  void physics(int frame) {
    for (int s = 0; s < Timing::stepsInFrame(frame); ++s) world.stepSimulation(static_cast<btScalar>(Timing::kStep), 0, 0);
  }
};


}  // namespace peer

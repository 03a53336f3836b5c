/*
 * Runs the physics cases straight on Bullet: the city alone, loose bodies, raycasts, walking
 * capsules and driven cars. A case builds a BareWorld, adds its own objects and hands timeFrames a
 * lambda that does one frame's work, so set-up and the stderr notes stay outside that lambda.
 * Characters and vehicles loop over the physics steps themselves, because they must act before
 * each one; the others use BareWorld::physics. Capsules go through moveAndSlide, which needs both
 * callbacks.
 */
#include "bench/peer_world/bare_bullet.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "bench/peer_world/bare_world.h"
#include "bench/peer_world/spawns.h"

namespace peer {

Figures bareCity(const World& w) {
  BareWorld bw(w);
  return timeFrames([&](int k) { bw.physics(k); });
}

Figures bareBodies(const World& w) {
  Lcg rng;
  auto spawns = bodySpawns(rng);
  BareWorld bw(w);
  btBoxShape cube({0.5f, 0.5f, 0.5f});
  btSphereShape sphere(0.5f);
  for (const BodySpawn& s : spawns) {
    btTransform t;
    t.setIdentity();
    t.setOrigin(bt(s.position));
    platform::quat q = s.rotation();
    t.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
    bw.addDynamic(s.cube ? static_cast<btCollisionShape*>(&cube) : &sphere, 1, t);
  }
  Figures f = timeFrames([&](int k) { bw.physics(k); });
  return f;
}

Figures bareRaycasts(const World& w) {
  Lcg rng;
  auto sets = raySets(rng);
  BareWorld bw(w);
  long hits = 0, casts = 0;
  Figures f = timeFrames([&](int k) {
    bw.physics(k);
    for (const Ray& r : sets[static_cast<std::size_t>(k % 60)]) {
      btVector3 from = bt(r.from), to = bt(r.to);
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      bw.world.rayTest(from, to, cb);
      hits += cb.hasHit();
      ++casts;
    }
  });
  std::fprintf(stderr, "raycasts_bare: %.1f %% of rays hit\n", 100.0 * static_cast<double>(hits) / static_cast<double>(casts));
  return f;
}

namespace {

// Sweeps that see everything but the capsule being moved.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  explicit SweepCallback(const btCollisionObject* self)
      : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)), self(self) {}
  // Without the self test the sweep would start inside the capsule's own body and stop there; the
  // base check still applies the collision filter masks.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return proxy->m_clientObject != self && ClosestConvexResultCallback::needsCollision(proxy);
  }
  const btCollisionObject* self;
};

// Adds up how far the capsule has to move to stop overlapping what it touches.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  explicit PenetrationCallback(const btCollisionObject* self) : self(self) {}
  // Distance is negative where shapes overlap. Overlap up to kSlop is left alone and the rest is
  // summed over the contact points: a distance of -0.005 adds 0.004 m along the normal. A count of
  // 0 tells moveAndSlide that no push is needed.
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    btScalar depth = -cp.getDistance();
    if (depth <= kSlop) return 0;
    // The normal points from B to A: along it when the capsule is A, against it when it is B.
    btVector3 n = a->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    push += n * (depth - kSlop);
    ++count;
    return 0;
  }
  static constexpr btScalar kSlop = 0.001f;
  const btCollisionObject* self;
  btVector3 push{0, 0, 0};
  int count = 0;
};

struct Character {
  btCollisionObject body;
  btVector3 velocity{0, 0, 0};
  float heading = 0;
  bool onFloor = false, onWall = false;
};

constexpr float kFloorCos = 0.70710678f;  // 45°
constexpr int kSlides = 4, kRecoveries = 4;
constexpr btScalar kSafeFraction = 0.001f;

// Each slide pushes the capsule out of what it overlaps, then sweeps it along the motion still
// left. On a hit it stops just short, removes the part of motion and velocity along the normal,
// and goes round again with the rest. Motion left after four slides is dropped; the changed
// velocity stays in c for the next step.
void moveAndSlide(btCollisionWorld& world, btConvexShape& shape, Character& c, float dt) {
  c.onFloor = c.onWall = false;
  btVector3 motion = c.velocity * dt;
  btTransform t = c.body.getWorldTransform();
  for (int slide = 0; slide < kSlides; ++slide) {
    for (int pass = 0; pass < kRecoveries; ++pass) {
      // contactTest reads the transform on the object, so the pushed one must be written back
      // before each pass.
      c.body.setWorldTransform(t);
      PenetrationCallback pen(&c.body);
      world.contactTest(&c.body, pen);
      if (pen.count == 0) break;
      t.getOrigin() += pen.push;
    }
    btTransform to = t;
    to.getOrigin() += motion;
    SweepCallback sweep(&c.body);
    world.convexSweepTest(&shape, t, to, sweep, 0);
    if (!sweep.hasHit()) {
      t = to;
      break;
    }
    // A hit at 0.5 of a 0.03 m motion moves the capsule 0.499 × 0.03 = 0.01497 m, which leaves a
    // small gap. The max stops a hit at fraction 0 from moving it backwards.
    btScalar frac = std::max<btScalar>(0, sweep.m_closestHitFraction - kSafeFraction);
    t.getOrigin() += motion * frac;
    btVector3 n = sweep.m_hitNormalWorld;
    // A normal with y above 0.707 is floor, one down to -0.707 is wall, and anything lower is a
    // ceiling, which sets neither flag.
    if (n.y() > kFloorCos) c.onFloor = true;
    else if (n.y() > -kFloorCos) c.onWall = true;
    btVector3 rest = motion * (1 - frac);
    // With a wall normal of (-1, 0, 0), a rest of (0.01, -0.004, 0) becomes (0, -0.004, 0): the
    // capsule goes on falling along the wall.
    motion = rest - n * rest.dot(n);
    c.velocity -= n * c.velocity.dot(n);
    if (motion.length2() < 1e-10f) break;
  }
  c.body.setWorldTransform(t);
  // Refreshes the broadphase box, so capsules moved later in the same step meet this one at its
  // new place.
  world.updateSingleAabb(&c.body);
}

}  // namespace

Figures bareCharacters(const World& w) {
  Lcg rng;
  auto spawns = characterSpawns(w, rng);
  BareWorld bw(w);
  // Bullet's capsule height leaves out the caps: 1.0 + 2 × 0.4 = 1.8 m in all.
  btCapsuleShape capsule(0.4f, 1.0f);
  std::vector<std::unique_ptr<Character>> chars;
  for (const CharacterSpawn& s : spawns) {
    auto c = std::make_unique<Character>();
    btTransform t;
    t.setIdentity();
    t.setOrigin(bt(s.position));
    c->body.setWorldTransform(t);
    c->body.setCollisionShape(&capsule);
    c->body.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    c->heading = s.heading;
    bw.world.addCollisionObject(&c->body);
    chars.push_back(std::move(c));
  }
  int turns = 0;
  const float dt = static_cast<float>(Timing::kStep);
  Figures f = timeFrames([&](int k) {
    for (int s = 0; s < Timing::stepsInFrame(k); ++s) {
      for (auto& c : chars) {
        // Only the vertical speed carries over between steps. moveAndSlide clears it on a flat
        // floor, so a standing capsule starts again from -9.8 × dt.
        float vy = c->velocity.y() - 9.8f * dt;
        c->velocity = btVector3(std::cos(c->heading) * 1.5f, vy, std::sin(c->heading) * 1.5f);
        moveAndSlide(bw.world, capsule, *c, dt);
        if (c->onWall) {
          // A quarter turn plus u() half turns: u() = 0.5 gives 180°. The draws continue the
          // sequence that placed the spawns.
          c->heading += 3.14159265f * (0.5f + static_cast<float>(rng.u()));
          ++turns;
        }
      }
      bw.world.stepSimulation(dt, 0, 0);
    }
  });
  int floored = 0;
  for (auto& c : chars) floored += c->onFloor;
  std::fprintf(stderr, "characters_bare: %d wall turns, %d of 200 on the floor at the end\n", turns, floored);
  // The capsules are freed before bw, whose destructor walks the world's objects, so they have to
  // leave the world first.
  for (auto& c : chars) bw.world.removeCollisionObject(&c->body);
  return f;
}

Figures bareVehicles(const World& w) {
  BareWorld bw(w);
  btBoxShape chassis({0.9f, 0.4f, 2.1f});
  btDefaultVehicleRaycaster raycaster(&bw.world);
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = 40;
  tuning.m_suspensionCompression = 0.83f;
  tuning.m_suspensionDamping = 0.88f;
  tuning.m_maxSuspensionTravelCm = 25;
  tuning.m_frictionSlip = 10.5f;
  tuning.m_maxSuspensionForce = 12000;
  std::vector<std::unique_ptr<btRaycastVehicle>> cars;
  for (const CarSpawn& s : carSpawns()) {
    btTransform t;
    t.setIdentity();
    t.setOrigin(bt(s.position));
    t.setRotation(btQuaternion(btVector3(0, 1, 0), 3.14159265f / 2));  // local +z (forward) along +x
    btRigidBody* body = bw.addDynamic(&chassis, 1000, t);
    auto car = std::make_unique<btRaycastVehicle>(tuning, body, &raycaster);
    car->setCoordinateSystem(0, 1, 2);
    for (int i = 0; i < 4; ++i) {
      // Wheels 0 and 1 are the front pair, 2 and 3 the rear; the steering and engine calls below
      // rely on this order.
      bool front = i < 2;
      btVector3 at(i % 2 == 0 ? 0.85f : -0.85f, -0.2f, front ? 1.35f : -1.35f);
      btWheelInfo& wheel = car->addWheel(at, {0, -1, 0}, {-1, 0, 0}, 0.3f, 0.38f, tuning, front);
      wheel.m_rollInfluence = 0.1f;
    }
    bw.world.addAction(car.get());
    cars.push_back(std::move(car));
  }
  int step = 0;
  Figures f = timeFrames([&](int k) {
    for (int s = 0; s < Timing::stepsInFrame(k); ++s, ++step) {
      float t = static_cast<float>(step) * static_cast<float>(Timing::kStep);
      // One swing takes 3 s: 0.1 rad at t = 0, 0 at 0.75 s, -0.1 at 1.5 s (step 75 at 0.02 s).
      float steer = 0.1f * std::cos(2 * 3.14159265f * t / 3);
      for (auto& car : cars) {
        car->setSteeringValue(steer, 0);
        car->setSteeringValue(steer, 1);
        car->applyEngineForce(1500, 2);
        car->applyEngineForce(1500, 3);
      }
      bw.world.stepSimulation(static_cast<btScalar>(Timing::kStep), 0, 0);
    }
  });
  float fastest = 0;
  for (auto& car : cars) fastest = std::max(fastest, car->getCurrentSpeedKmHour() / 3.6f);
  std::fprintf(stderr, "vehicles_bare: fastest car %.1f m/s at the end\n", fastest);
  for (auto& car : cars) bw.world.removeAction(car.get());
  return f;
}

}  // namespace peer

/*
 * Answers ray, sweep and overlap queries against the Bullet world, and fronts its layer, gravity
 * and ignore settings. A query checks its input, flushes the world, then hands Bullet a callback
 * that filters in two stages: a cheap one on whole objects and an exact one on each collider hit.
 * Ray and sweep hits arrive as fractions of the cast segment and are turned into distances here,
 * so a fraction of 0.25 on a 10-unit cast means 2.5. Results that list several colliders are put
 * in a fixed order.
 */
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_settings.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/query_callbacks.h"
#include "platform/physics/rigidbody.h"

namespace platform {

// Read by queries that pass UseGlobal; the other modes ignore it.
bool Physics::queriesHitTriggers = true;

namespace {

bool hitTriggers(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::UseGlobal ? Physics::queriesHitTriggers : q == QueryTriggerInteraction::Collide;
}

// Flushes the world before a query reads it. The queries call this after their input checks, so a
// rejected cast costs no flush.
PhysicsWorld& ready() {
  PhysicsWorld& w = PhysicsWorld::current();
  w.flush();
  return w;
}

// The collider must not be null, since its body, object and transform are read from it.
RaycastHit makeHit(Collider* c, const vec3& point, const vec3& normal, float distance) {
  RaycastHit h;
  h.point = point;
  h.normal = normal;
  h.distance = distance;
  h.collider = c;
  h.rigidbody = c->attachedRigidbody();
  h.gameObject = &c->gameObject();
  h.transform = &c->transform();
  return h;
}

// Rays: the nearest accepted hit, or every one.
struct RayCallback final : btCollisionWorld::RayResultCallback {
  RayCallback(uint32_t mask, bool triggers, bool all, float length) : filter{mask, triggers, nullptr}, all(all), length(length) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.mayHit(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    auto* o = static_cast<PhysicsObject*>(r.m_collisionObject->getUserPointer());
    // For a compound, Bullet puts the child's index in m_triangleIndex. Without shape info, -1
    // stands for the object as a whole.
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = o ? o->colliderAt(index) : nullptr;
    // Returning the current closest fraction leaves the ray at its length, so a rejected collider
    // does not hide what lies behind it.
    if (!c || !filter.accepts(*c)) return m_closestHitFraction;
    vec3 n = bt::v(normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
    // A zero normal is kept as it is, since normalising it would divide by zero.
    Hit h{c, r.m_hitFraction, glm::length(n) > 0 ? glm::normalize(n) : n};
    if (all) {
      hits->push_back(h);
      // The closest fraction is left alone here, so Bullet goes on reporting hits that lie farther
      // away.
      return m_closestHitFraction;
    }
    if (!found || r.m_hitFraction < best.fraction) best = h;
    found = true;
    // Shortening the ray to this hit lets the walk skip anything farther.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    return r.m_hitFraction;
  }
  struct Hit {
    Collider* collider;
    float fraction;
    vec3 normal;
  };
  QueryFilter filter;
  bool all;
  float length;
  bool found = false;
  Hit best{};
  std::vector<Hit>* hits = nullptr;  // every hit, when `all`
};

// The nearest point where a ray from a to a + d (box space, a outside the box) enters a box of
// half extents h: its fraction along d and the face's axis and side. False for a miss.
bool rayEntersBox(const btVector3& a, const btVector3& d, const btVector3& h, btScalar& fraction, int& axis, btScalar& side) {
  // near and far bound the part of the segment inside the slabs tested so far. With x start -3, x
  // travel 10 and half extent 1, the crossings are 0.2 and 0.4, so the ray enters at 0.2 through
  // the -x face.
  btScalar near = 0, far = 1;
  axis = -1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this slab either misses it for good or is inside it all the way; this also
    // avoids dividing by almost zero.
    if (std::abs(d[i]) < btScalar(1e-12)) {
      if (a[i] < -h[i] || a[i] > h[i]) return false;
      continue;
    }
    btScalar t1 = (-h[i] - a[i]) / d[i], t2 = (h[i] - a[i]) / d[i];
    btScalar s = -1;
    // Travelling towards negative, the ray meets the positive face first, so the crossings swap
    // and the side becomes 1.
    if (t1 > t2) std::swap(t1, t2), s = 1;
    // near starts at 0, so a crossing behind the start is not taken as the entry. The axis that
    // raises near last is the face hit.
    if (t1 > near) near = t1, axis = i, side = s;
    far = std::min(far, t2);
    if (near > far) return false;
  }
  // No axis raised near above 0, so the ray did not enter from outside.
  if (axis < 0) return false;
  fraction = near;
  return true;
}

// Bullet's world ray test, with boxes answered by the slab test rather than Bullet's general
// convex cast (most of what a ray meets in a level is boxes, and the cast is most of a ray's
// cost). Rays that start inside a box, and every other shape, go to Bullet as before.
struct RayWalk final : btBroadphaseRayCallback {
  // Fills in what Bullet's broadphase walk reads: inverse direction, signs and ray length. The two
  // ends must differ, because their difference is normalised.
  RayWalk(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) : from(from), to(to), cb(cb) {
    btVector3 dir = (to - from).normalized();
    // A zero component gets a huge inverse instead of a division by zero.
    m_rayDirectionInverse[0] = dir[0] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[0];
    m_rayDirectionInverse[1] = dir[1] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[1];
    m_rayDirectionInverse[2] = dir[2] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[2];
    m_signs[0] = m_rayDirectionInverse[0] < 0.0;
    m_signs[1] = m_rayDirectionInverse[1] < 0.0;
    m_signs[2] = m_rayDirectionInverse[2] < 0.0;
    m_lambda_max = dir.dot(to - from);
    fromT.setIdentity();
    fromT.setOrigin(from);
    toT.setIdentity();
    toT.setOrigin(to);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    // Nothing can be nearer than a hit at fraction 0, so the remaining objects are skipped.
    if (cb.m_closestHitFraction == btScalar(0)) return false;
    auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!cb.needsCollision(co->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = co->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const btTransform& t = co->getWorldTransform();
      // In the box's own space its faces line up with the axes. A rigid transform keeps
      // proportions along the segment, so the fraction found there holds in the world too.
      btVector3 a = t.invXform(from), d = t.invXform(to) - a;
      // Bullet stores a box's half extents less the collision margin; this call gives back the
      // full size.
      btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      bool inside = std::abs(a.x()) <= h.x() && std::abs(a.y()) <= h.y() && std::abs(a.z()) <= h.z();
      if (!inside) {
        btScalar fraction = 1, side = 1;
        int axis = 0;
        if (rayEntersBox(a, d, h, fraction, axis, side) && fraction < cb.m_closestHitFraction) {
          btVector3 n(0, 0, 0);
          n[axis] = side;
          // The normal is turned to world space here, hence the true below. Null shape info makes
          // the callback look up the object's collider with -1.
          btCollisionWorld::LocalRayResult r(co, nullptr, t.getBasis() * n, fraction);
          cb.addSingleResult(r, true);
        }
        // Hit or miss, the slab test has settled this box; going on to Bullet's test could report
        // it twice.
        return true;
      }
    }
    btCollisionWorld::rayTestSingle(fromT, toT, co, shape, co->getWorldTransform(), cb);
    return true;
  }
  btVector3 from, to;
  btTransform fromT, toT;
  btCollisionWorld::RayResultCallback& cb;
};

void rayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) {
  RayWalk walk(from, to, cb);
  world.getBroadphase()->rayTest(from, to, walk, btVector3(0, 0, 0), btVector3(0, 0, 0));
}

bool castRay(const vec3& origin, const vec3& direction, float maxDistance, int layerMask, QueryTriggerInteraction q,
             RaycastHit* out) {
  float len = glm::length(direction);
  // A direction this short cannot be normalised reliably.
  if (len < 1e-8f || maxDistance <= 0) return false;
  vec3 dir = direction / len;
  // The cap keeps the end point finite when the caller passes infinity.
  float distance = std::min(maxDistance, 1e6f);
  PhysicsWorld& w = ready();
  vec3 to = origin + dir * distance;
  RayCallback cb(static_cast<uint32_t>(layerMask), hitTriggers(q), false, distance);
  rayTest(w.bullet(), bt::v(origin), bt::v(to), cb);
  if (!cb.found) return false;
  // The caller's hit is written only on success and keeps its old contents after a miss.
  if (out) *out = makeHit(cb.best.collider, origin + dir * (distance * cb.best.fraction), cb.best.normal, distance * cb.best.fraction);
  return true;
}

bool castShape(const btConvexShape& shape, const btTransform& start, const vec3& direction, float maxDistance, int layerMask,
               QueryTriggerInteraction q, RaycastHit& out) {
  float len = glm::length(direction);
  if (len < 1e-8f || maxDistance <= 0) return false;
  vec3 dir = direction / len;
  float distance = std::min(maxDistance, 1e6f);
  PhysicsWorld& w = ready();
  btTransform end = start;
  // Only the origin moves, so the shape keeps its starting rotation through the sweep.
  end.setOrigin(start.getOrigin() + bt::v(dir * distance));
  SweepCallback cb(QueryFilter{static_cast<uint32_t>(layerMask), hitTriggers(q), nullptr});
  w.bullet().convexSweepTest(&shape, start, end, cb, 0);
  if (!cb.found) return false;
  // The point is where the surfaces touch, while the distance is how far the shape travelled, so
  // the point need not lie on the path of the shape's centre.
  out = makeHit(cb.collider, cb.point, cb.normal, distance * cb.fraction);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- query helpers

bool QueryFilter::mayHit(btBroadphaseProxy* proxy) const {
  auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
  auto* o = co ? static_cast<PhysicsObject*>(co->getUserPointer()) : nullptr;
  // Objects without a PhysicsObject behind them have no collider to report, so queries pass
  // through them.
  if (!o) return false;
  if (o->compound) return true;  // its parts are judged one by one
  // The object's copy of its layer and kind: no trip to the collider for the many misses.
  if (o->layer < 0 || o->layer > 31 || !((mask >> o->layer) & 1u)) return false;
  if (o->kind == PhysicsObject::Kind::Trigger && !triggers) return false;
  // A true result here means only that a hit is possible; the ray and sweep callbacks still put
  // each one to accepts.
  if (!self) return true;
  Collider* c = o->colliderAt(-1);
  return c && accepts(*c);
}

bool QueryFilter::accepts(const Collider& c) const {
  if (!PhysicsWorld::queryAccepts(c, mask, triggers)) return false;
  // Leaves out the querying object and everything below it in the hierarchy, so it cannot hit
  // itself.
  if (self && (&c.gameObject() == self || c.transform().isChildOf(&self->transform()))) return false;
  if (mover && PhysicsWorld::current().ignored(*mover, c)) return false;
  return true;
}

btScalar SweepCallback::addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) {
  // A fraction of 0 means the shape already touched this object at the start; skipping it lets a
  // sweep move out of an overlap.
  if (r.m_hitFraction <= 0 && skipStartingInside) return m_closestHitFraction;
  auto* o = static_cast<PhysicsObject*>(r.m_hitCollisionObject->getUserPointer());
  int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
  Collider* c = o ? o->colliderAt(index) : nullptr;
  if (!c || !filter.accepts(*c)) return m_closestHitFraction;
  vec3 n = bt::v(normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
  if (glm::length(n) > 0) n = glm::normalize(n);
  // A normal pointing the same way as the motion belongs to a surface being left. Moving down, a
  // floor normal (0, 1, 0) gives a negative product and counts, while (0, -1, 0) gives a positive
  // one and is skipped.
  if (ignoreMovingAway && glm::dot(n, motion) > 0) return m_closestHitFraction;
  // On equal fractions the first collider reported stays.
  if (found && r.m_hitFraction >= fraction) return m_closestHitFraction;
  found = true;
  fraction = r.m_hitFraction;
  collider = c;
  normal = n;
  // Despite its name, Bullet fills this with a world-space point in a world sweep.
  point = bt::v(r.m_hitPointLocal);
  m_closestHitFraction = r.m_hitFraction;
  return r.m_hitFraction;
}

// ---------------------------------------------------------------- casts

bool Physics::raycast(const vec3& origin, const vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  return castRay(origin, direction, maxDistance, layerMask, q, &hit);
}

bool Physics::raycast(const vec3& origin, const vec3& direction, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  return castRay(origin, direction, maxDistance, layerMask, q, nullptr);
}

std::vector<RaycastHit> Physics::raycastAll(const vec3& origin, const vec3& direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction q) {
  std::vector<RaycastHit> out;
  float len = glm::length(direction);
  if (len < 1e-8f || maxDistance <= 0) return out;
  vec3 dir = direction / len;
  float distance = std::min(maxDistance, 1e6f);
  PhysicsWorld& w = ready();
  // Gunfire casts these all the time: the hits are gathered in a buffer kept between calls (the
  // cast calls nothing that casts again), and the few a ray meets are put in order in place.
  static std::vector<RayCallback::Hit> hits;
  // Clearing keeps the capacity, so repeated casts rarely allocate for the buffer.
  hits.clear();
  RayCallback cb(static_cast<uint32_t>(layerMask), hitTriggers(q), true, distance);
  // Must be set before the test, because the callback writes through this pointer for each
  // accepted hit.
  cb.hits = &hits;
  rayTest(w.bullet(), bt::v(origin), bt::v(origin + dir * distance), cb);
  auto before = [](const RayCallback::Hit& a, const RayCallback::Hit& b) {
    if (a.fraction != b.fraction) return a.fraction < b.fraction;
    // Equal fractions fall back to the serial, so the order does not depend on how Bullet walked
    // its tree.
    return a.collider->serial() < b.collider->serial();
  };
  if (hits.size() <= 32) {
    // Insertion sort: stable, like stable_sort, without its scratch buffer.
    for (std::size_t i = 1; i < hits.size(); ++i)
      for (std::size_t j = i; j > 0 && before(hits[j], hits[j - 1]); --j) std::swap(hits[j], hits[j - 1]);
  } else {
    std::stable_sort(hits.begin(), hits.end(), before);
  }
  out.reserve(hits.size());
  for (auto& h : hits) out.push_back(makeHit(h.collider, origin + dir * (distance * h.fraction), h.normal, distance * h.fraction));
  return out;
}

bool Physics::linecast(const vec3& start, const vec3& end, RaycastHit& hit, int layerMask, QueryTriggerInteraction q) {
  // The difference serves as both direction and length. Two equal points give a zero length, which
  // castRay rejects as a miss.
  return castRay(start, end - start, glm::length(end - start), layerMask, q, &hit);
}

bool Physics::linecast(const vec3& start, const vec3& end, int layerMask, QueryTriggerInteraction q) {
  return castRay(start, end - start, glm::length(end - start), layerMask, q, nullptr);
}

bool Physics::sphereCast(const vec3& origin, float radius, const vec3& direction, RaycastHit& hit, float maxDistance,
                         int layerMask, QueryTriggerInteraction q) {
  // The lower bound turns a zero or negative radius into a very thin sphere, which Bullet can
  // still sweep.
  btSphereShape sphere(std::max(radius, 1e-4f));
  return castShape(sphere, bt::pose(origin, quat(1, 0, 0, 0)), direction, maxDistance, layerMask, q, hit);
}

bool Physics::capsuleCast(const vec3& point1, const vec3& point2, float radius, const vec3& direction, RaycastHit& hit,
                          float maxDistance, int layerMask, QueryTriggerInteraction q) {
  vec3 axis = point2 - point1;
  float length = glm::length(axis);
  // Bullet's height is the distance between the end spheres' centres, which is what the two points
  // give. Points 1 apart with radius 0.5 make a capsule 2 long overall.
  btCapsuleShape capsule(std::max(radius, 1e-4f), length);
  // Bullet's capsule runs along Y: turn Y onto the capsule's axis.
  quat turn = length > 1e-6f ? glm::rotation(vec3(0, 1, 0), axis / length) : quat(1, 0, 0, 0);
  // The capsule is centred on its own origin, so it is placed midway between the points. Points
  // that coincide give no axis, and the rotation stays identity.
  return castShape(capsule, bt::pose((point1 + point2) * 0.5f, turn), direction, maxDistance, layerMask, q, hit);
}

std::vector<Collider*> Physics::overlapSphere(const vec3& centre, float radius, int layerMask, QueryTriggerInteraction q) {
  PhysicsWorld& w = ready();
  btSphereShape sphere(std::max(radius, 1e-4f));
  // The probe is a temporary that is not added to the world. It only points at the sphere, so both
  // must live until contactTest returns.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(bt::pose(centre, quat(1, 0, 0, 0)));
  OverlapCallback cb(QueryFilter{static_cast<uint32_t>(layerMask), hitTriggers(q), nullptr}, &probe);
  w.bullet().contactTest(&probe, cb);
  // Contacts arrive in Bullet's order; sorting by serial makes the list repeatable.
  std::sort(cb.found.begin(), cb.found.end(), [](Collider* a, Collider* b) { return a->serial() < b->serial(); });
  // found is a member of the callback, not a local variable, so without the move it would be
  // copied.
  return std::move(cb.found);
}

btScalar OverlapCallback::addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                                          const btCollisionObjectWrapper* w1, int, int index1) {
  // Bullet may pass the probe on either side, and the child index has to come from the same side
  // as the other object.
  bool firstIsProbe = w0->getCollisionObject() == probe;
  const btCollisionObjectWrapper* other = firstIsProbe ? w1 : w0;
  int index = firstIsProbe ? index1 : index0;
  auto* o = static_cast<PhysicsObject*>(other->getCollisionObject()->getUserPointer());
  Collider* c = o ? o->colliderAt(index) : nullptr;
  // One collider can touch at several points, and this is called for each of them, so duplicates
  // are dropped here.
  if (c && filter.accepts(*c) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
  return 0;
}

// ---------------------------------------------------------------- settings

void Physics::ignoreCollision(Collider& a, Collider& b, bool ignore) { PhysicsWorld::current().ignore(a, b, ignore); }
bool Physics::getIgnoreCollision(const Collider& a, const Collider& b) {
  // Without a world no pair is ignored.
  return PhysicsWorld::exists() && PhysicsWorld::current().ignored(a, b);
}

void Physics::ignoreLayerCollision(int layerA, int layerB, bool ignore) {
  // The layer matrix is changed even without a world. When there is one, its moving objects must
  // also be refiltered, since they were filtered under the old matrix.
  PhysicsSettings::setLayersCollide(layerA, layerB, !ignore);
  if (!PhysicsWorld::exists()) return;
  PhysicsWorld& w = PhysicsWorld::current();
  // Loops over a copy, so the walk still holds if refilter changes the world's list.
  for (PhysicsObject* o : std::vector<PhysicsObject*>(w.moving())) w.refilter(*o);
}

bool Physics::getIgnoreLayerCollision(int layerA, int layerB) { return !PhysicsSettings::layersCollide(layerA, layerB); }

uint32_t Physics::collisionMaskOf(int layer) {
  // A layer outside 0 to 31 has no row in the matrix and gets an empty mask.
  if (layer < 0 || layer > 31) return 0;
  return PhysicsSettings::matrix()[static_cast<std::size_t>(layer)];
}

int Physics::nameToLayer(std::string_view name) {
  // The lowest matching layer wins, and layers without a name are passed over.
  auto& n = PhysicsSettings::names();
  for (int i = 0; i < 32; ++i)
    if (!n[static_cast<std::size_t>(i)].empty() && n[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

const std::string& Physics::layerToName(int layer) {
  // Static, so the reference returned for an out-of-range layer stays valid.
  static const std::string none;
  if (layer < 0 || layer > 31) return none;
  return PhysicsSettings::names()[static_cast<std::size_t>(layer)];
}

int Physics::getMask(const std::vector<std::string>& names) {
  // Each known name sets one bit, so layers 0 and 3 give 1 + 8 = 9. Unknown names add nothing and
  // raise no error.
  int mask = 0;
  for (auto& n : names)
    if (int l = nameToLayer(n); l >= 0) mask |= 1 << l;
  return mask;
}

void Physics::loadSettings(const std::string& file) { PhysicsSettings::load(file); }
void Physics::resetSettings() { PhysicsSettings::reset(); }

// Reading gravity before a world exists gives this default.
vec3 Physics::gravity() { return PhysicsWorld::exists() ? PhysicsWorld::current().gravity() : vec3(0, -9.81f, 0); }
void Physics::setGravity(const vec3& g) { PhysicsWorld::current().setGravity(g); }

// The flush inside ready comes first, then the static transforms are synced.
void Physics::syncTransforms() { ready().syncStaticTransforms(); }

DrawnPose Physics::drawnPose(const Transform& t) { return PhysicsSystem::drawnPose(t); }

}  // namespace platform

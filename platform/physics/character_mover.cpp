#include "platform/physics/character_mover.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_settings.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/query_callbacks.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/static_geometry.h"

namespace platform {
namespace {

constexpr int kSlideIterations = 4;
constexpr int kDepenetrationPasses = 4;

uint32_t maskFor(int layer) {
  if (layer < 0 || layer > 31) return ~0u;
  return PhysicsSettings::matrix()[static_cast<std::size_t>(layer)];
}

// Sums the pushes out of everything the probe overlaps.
struct PenetrationCallback final : btCollisionWorld::ContactResultCallback {
  PenetrationCallback(QueryFilter f, const btCollisionObject* p) : filter(f), probe(p) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.mayHit(proxy); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > -1e-4f) return 0;
    bool probeFirst = w0->getCollisionObject() == probe;
    const btCollisionObjectWrapper* other = probeFirst ? w1 : w0;
    auto* o = static_cast<PhysicsObject*>(other->getCollisionObject()->getUserPointer());
    Collider* c = o ? o->colliderAt(probeFirst ? index1 : index0) : nullptr;
    if (!c || !filter.accepts(*c)) return 0;
    vec3 n = bt::v(cp.m_normalWorldOnB);
    if (!probeFirst) n = -n;
    push += n * -cp.getDistance();
    any = true;
    return 0;
  }
  QueryFilter filter;
  const btCollisionObject* probe;
  vec3 push{0};
  bool any = false;
};

}  // namespace

struct CharacterMover::Sweep {
  float distance = 0;
  vec3 point{0}, normal{0};
  Collider* collider = nullptr;
};

void CharacterMover::setRadius(float r) {
  radius_ = std::max(0.01f, r);
  refresh();
}

void CharacterMover::setHeight(float h) {
  height_ = std::max(0.02f, h);
  refresh();
  // The capsule changes in place, at once, so the next move starts from the new size.
  if (PhysicsWorld::exists()) PhysicsWorld::current().flush();
}

void CharacterMover::setCenter(const vec3& c) {
  center = c;
  if (PhysicsWorld::exists() && object_) PhysicsWorld::current().placeMover(*this);
}

void CharacterMover::capsuleEnds(vec3& bottom, vec3& top) const {
  vec3 c = shapePosition();
  float half = std::max(0.0f, height_ * 0.5f - radius_);
  bottom = c - vec3(0, half, 0);
  top = c + vec3(0, half, 0);
}

std::unique_ptr<btCollisionShape> CharacterMover::makeShape(const vec3&) const {
  float r = std::max(0.01f, radius_);
  return std::make_unique<btCapsuleShape>(r, std::max(0.0f, height_ - 2 * r));
}

vec3 CharacterMover::closestLocal(const vec3& local, const vec3&) const {
  float half = std::max(0.0f, height_ * 0.5f - radius_);
  vec3 onAxis(0, std::clamp(local.y, -half, half), 0);
  vec3 d = local - onAxis;
  float len = glm::length(d);
  return len <= radius_ ? local : onAxis + d * (radius_ / len);
}

void CharacterMover::appendTriangles(TriangleSoup&) const {}  // a mover is never scenery

bool CharacterMover::walkable(const vec3& normal) const {
  return normal.y >= std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f))) - 1e-4f;
}

bool CharacterMover::sweep(const vec3& from, const vec3& to, Sweep& out) const {
  vec3 d = to - from;
  if (glm::dot(d, d) < 1e-12f || !object_) return false;
  QueryFilter filter{maskFor(gameObject().layer()), false, &gameObject(), this};
  SweepCallback cb(filter);
  cb.skipStartingInside = false;
  cb.ignoreMovingAway = true;
  cb.motion = d;
  auto* shape = static_cast<btConvexShape*>(object_->shape.get());
  PhysicsWorld::current().bullet().convexSweepTest(shape, bt::pose(from, quat(1, 0, 0, 0)), bt::pose(to, quat(1, 0, 0, 0)), cb, 0);
  if (!cb.found) return false;
  out.distance = cb.fraction * glm::length(d);
  out.point = cb.point;
  out.normal = cb.normal;
  out.collider = cb.collider;
  return true;
}

vec3 CharacterMover::faceNormalAt(const vec3& point, const vec3& capsule) const {
  // A small ball dropped just past the contact, away from the capsule's axis, lands on the face
  // beyond an edge (or on the slope itself) and reads that face's normal.
  static btSphereShape ball(0.01f);
  vec3 out(point.x - capsule.x, 0, point.z - capsule.z);
  float len = glm::length(out);
  out = len > 1e-5f ? out / len : moveDirection_ * vec3(1, 0, 1);
  vec3 from = point + out * 0.02f + vec3(0, 0.05f, 0);
  vec3 to = from - vec3(0, 0.12f, 0);
  QueryFilter filter{maskFor(gameObject().layer()), false, &gameObject(), this};
  SweepCallback cb(filter);
  cb.skipStartingInside = true;
  cb.motion = to - from;
  PhysicsWorld::current().bullet().convexSweepTest(&ball, bt::pose(from, quat(1, 0, 0, 0)), bt::pose(to, quat(1, 0, 0, 0)), cb, 0);
  return cb.found ? cb.normal : vec3(0);
}

void CharacterMover::depenetrate(vec3& pos) {
  if (!object_) return;
  btCollisionObject* probe = object_->object.get();
  QueryFilter filter{maskFor(gameObject().layer()), false, &gameObject(), this};
  for (int pass = 0; pass < kDepenetrationPasses; ++pass) {
    probe->setWorldTransform(bt::pose(pos, quat(1, 0, 0, 0)));
    PenetrationCallback cb(filter, probe);
    PhysicsWorld::current().bullet().contactTest(probe, cb);
    if (!cb.any) return;
    pos += cb.push;
  }
}

void CharacterMover::reportHit(const Sweep& s) {
  if (s.collider) hits_.push_back({Ref<Collider>(s.collider), s.point, s.normal});
}

int CharacterMover::move(const vec3& delta) {
  Transform& t = transform();
  if (!isActiveAndEnabled()) {
    t.setPosition(t.position() + delta);
    return CollidedNone;
  }
  PhysicsWorld& world = PhysicsWorld::current();
  world.flush();
  if (!object_) {
    t.setPosition(t.position() + delta);
    return CollidedNone;
  }
  hits_.clear();
  flags_ = CollidedNone;
  float length = glm::length(delta);
  moveDirection_ = length > 1e-8f ? delta / length : vec3(0);
  moveLength_ = length;
  vec3 offset = shapePosition() - t.position();
  vec3 start = t.position() + offset;
  vec3 pos = start;
  if (length < minMoveDistance) {
    velocity_ = vec3(0);
    return flags_;
  }
  depenetrate(pos);

  vec3 horizontal(delta.x, 0, delta.z);
  float rise = std::max(0.0f, delta.y);
  float fall = std::max(0.0f, -delta.y);
  float skin = std::max(0.001f, skinWidth);
  bool wasGrounded = grounded_;
  bool grounded = false;
  Collider* ground = nullptr;

  // The bottom of the capsule where the move starts: a step-up may land on a surface at most
  // `stepOffset` above it.
  const float footStart = pos.y - std::max(0.0f, height_ * 0.5f - radius_) - radius_;

  struct Attempt {
    vec3 p{0};
    int flags = CollidedNone;
    bool onGround = false;
    Collider* under = nullptr;
    bool blocked = false;  // the sideways part met something
  };
  auto attempt = [&](bool allowStep, Attempt& r) {
    vec3 p = pos;
    int flags = CollidedNone;
    bool blocked = false;
    std::size_t firstHit = hits_.size();
    // 1. Up: the step-up allowance (only from the ground; a roof above cuts it short), then any
    //    upward part of the move.
    float stepped = 0;
    if (allowStep && wasGrounded && glm::dot(horizontal, horizontal) > 1e-10f && stepOffset > 0) {
      Sweep s;
      stepped = sweep(p, p + vec3(0, stepOffset + skin, 0), s) ? std::max(0.0f, s.distance - skin) : stepOffset;
      p.y += stepped;
    }
    if (rise > 0) {
      Sweep s;
      if (sweep(p, p + vec3(0, rise + skin, 0), s)) {
        p.y += std::max(0.0f, s.distance - skin);
        flags |= CollidedAbove;
        reportHit(s);
      } else {
        p.y += rise;
      }
    }
    // 2. Across, sliding along what is met; too steep a surface counts as an upright wall.
    vec3 remaining = horizontal;
    for (int i = 0; i < kSlideIterations && glm::dot(remaining, remaining) > 1e-10f; ++i) {
      float len = glm::length(remaining);
      vec3 dir = remaining / len;
      Sweep s;
      if (!sweep(p, p + dir * (len + skin), s)) {
        p += remaining;
        break;
      }
      float travel = std::clamp(s.distance - skin, 0.0f, len);
      p += dir * travel;
      reportHit(s);
      blocked = true;
      flags |= walkable(s.normal) ? CollidedBelow : s.normal.y < -0.3f ? CollidedAbove : CollidedSides;
      vec3 n = s.normal;
      if (!walkable(n)) {
        n.y = 0;
        if (glm::dot(n, n) < 1e-8f) break;
        n = glm::normalize(n);
      }
      remaining = dir * (len - travel);
      remaining -= n * glm::dot(remaining, n);
    }
    // 3. Down: back over the step allowance, the fall, and a little more to find the ground.
    float down = stepped + fall;
    bool onGround = false;
    Collider* under = nullptr;
    float probe = down + (wasGrounded && rise == 0 ? skin * 2 : 0);
    if (probe > 0) {
      Sweep s;
      if (sweep(p, p - vec3(0, probe + skin, 0), s)) {
        float travel = std::clamp(s.distance - skin, 0.0f, probe);
        p.y -= std::min(travel, probe);
        reportHit(s);
        // The rounded bottom resting on a step's edge meets it at a steep normal; what counts
        // for a step is the face it stands on, no higher than the step allowance.
        bool onStep = stepped > 0 && !walkable(s.normal) && s.point.y - footStart <= stepOffset + skin &&
                      walkable(faceNormalAt(s.point, p));
        if (walkable(s.normal) || onStep) {
          onGround = true;
          under = s.collider;
          flags |= CollidedBelow;
        } else {
          flags |= CollidedSides;
          // Slide down the steep face with what is left of the fall.
          vec3 rest(0, -std::max(0.0f, down - travel), 0);
          rest -= s.normal * glm::dot(rest, s.normal);
          if (glm::dot(rest, rest) > 1e-10f) {
            Sweep s2;
            float len = glm::length(rest);
            if (sweep(p, p + rest / len * (len + skin), s2)) p += rest / len * std::clamp(s2.distance - skin, 0.0f, len);
            else p += rest;
          }
        }
      } else {
        p.y -= down;
      }
    }
    if (allowStep && stepped > 0 && !onGround) {
      // A step up that leads nowhere walkable is not taken.
      hits_.resize(firstHit);
      return false;
    }
    r = {p, flags, onGround, under, blocked};
    return true;
  };
  Attempt best;
  std::size_t firstHit = hits_.size();
  if (!attempt(true, best)) {
    attempt(false, best);
  } else if (best.blocked && best.p.y <= pos.y + 0.01f) {
    // Raised by the allowance, something low ahead (a roof, a bar) may stop what would pass on
    // the flat: when the step-up climbed nothing, the flat move is taken if it gets further.
    std::size_t stepHits = hits_.size();
    Attempt flat;
    attempt(false, flat);
    auto across = [&](const Attempt& a) { return glm::length(vec2(a.p.x - pos.x, a.p.z - pos.z)); };
    if (across(flat) > across(best) + 1e-4f) {
      hits_.erase(hits_.begin() + static_cast<std::ptrdiff_t>(firstHit), hits_.begin() + static_cast<std::ptrdiff_t>(stepHits));
      best = flat;
    } else {
      hits_.resize(stepHits);
    }
  }
  pos = best.p;
  flags_ = best.flags;
  grounded = best.onGround;
  ground = best.under;

  t.setPosition(pos - offset);
  world.placeMover(*this);
  float dt = Time::deltaTime();
  velocity_ = dt > 0 ? (pos - start) / dt : vec3(0);
  grounded_ = grounded;
  Rigidbody* platform = ground ? ground->attachedRigidbody() : nullptr;
  if (platform && platform->isKinematic()) {
    if (ground_.get() != ground) {
      ground_ = ground;
      groundPosition_ = platform->transform().position();
      groundRotation_ = platform->transform().rotation();
    }
  } else {
    ground_.reset();
  }

  // Hit callbacks after the move, so a handler that moves things sees the capsule where it ended.
  if (!hits_.empty()) {
    auto hits = std::move(hits_);
    hits_.clear();
    for (auto& h : hits) {
      Collider* c = h.collider.get();
      if (!c) continue;
      ControllerColliderHit hit;
      hit.controller = this;
      hit.collider = c;
      hit.rigidbody = c->attachedRigidbody();
      hit.gameObject = &c->gameObject();
      hit.transform = &c->transform();
      hit.point = h.point;
      hit.normal = h.normal;
      hit.moveDirection = moveDirection_;
      hit.moveLength = moveLength_;
      auto& comps = gameObject().components();
      for (std::size_t i = 0; i < comps.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(comps[i].get());
        if (b && b->isActiveAndEnabled())
          Engine::current().guard(b, "onControllerColliderHit", [&] { b->onControllerColliderHit(hit); });
      }
    }
    hits.clear();
    if (hits_.empty()) hits_.swap(hits);  // keep the capacity
  }
  return flags_;
}

bool CharacterMover::simpleMove(const vec3& speed) {
  move(vec3(speed.x, 0, speed.z) * Time::deltaTime());
  return grounded_;
}

void CharacterMover::onEnable() {
  stepPosition_ = prevPosition_ = transform().position();
  Collider::onEnable();
}

void CharacterMover::onDisable() {
  ground_.reset();
  Collider::onDisable();
}

void CharacterMover::describe(Describe<CharacterMover>& d) {
  d.base<Collider>()
      .field("radius", &CharacterMover::radius_)
      .field("height", &CharacterMover::height_)
      .field("slopeLimit", &CharacterMover::slopeLimit)
      .field("stepOffset", &CharacterMover::stepOffset)
      .field("skinWidth", &CharacterMover::skinWidth)
      .field("minMoveDistance", &CharacterMover::minMoveDistance)
      .field("detectCollisions", &CharacterMover::detectCollisions)
      .field("isGrounded", &CharacterMover::grounded_)
      .field("velocity", &CharacterMover::velocity_);
}

}  // namespace platform

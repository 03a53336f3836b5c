#include "platform/packages/roads/road_pilot.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/packages/roads/junctions.h"
#include "platform/packages/roads/traffic.h"
#include "platform/physics/rigidbody.h"

namespace platform::roads {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::size_t kMostLanes = 64;

vec3 flat(vec3 v) { return {v.x, 0, v.z}; }

// Speed (km/h) from which a vehicle slows to `to` km/h within `metres` at `braking` m/s².
float approachSpeed(float to, float metres, float braking) {
  float v = to / 3.6f;
  return 3.6f * std::sqrt(v * v + 2 * braking * std::max(0.0f, metres));
}

// Where the lines p + d·t and q + e·u cross (flat), if they do at a sensible place.
bool crossing(const vec3& p, const vec3& d, const vec3& q, const vec3& e, vec3& out) {
  float den = d.x * e.z - d.z * e.x;
  if (std::abs(den) < 1e-4f) return false;
  vec3 w = q - p;
  float t = (w.x * e.z - w.z * e.x) / den;
  out = p + d * t;
  out.y = (p.y + q.y) * 0.5f;
  return true;
}

}  // namespace

void RoadPilot::setGoal(RoadGoal goal, Transform* subject) {
  Junctions::releaseAll(this);
  held_.clear();
  goal_ = goal;
  subject_ = subject;
  planned_ = false;
  lanes_.clear();
  line_.clear();
  at_.clear();
  lineLane_.clear();
  end_ = kInf;
  replanIn_ = 0;
}

uint32_t RoadPilot::nextRandom() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return rng_;
}

void RoadPilot::rebuildLine(const RoadGraph& g) {
  line_.clear();
  lineLane_.clear();
  at_.clear();
  if (lanes_.empty()) return;
  auto push = [&](const vec3& p, int lane) {
    line_.push_back(p);
    lineLane_.push_back(lane);
  };
  push(g.laneStart(lanes_[0]), 0);
  for (std::size_t i = 0; i + 1 < lanes_.size(); ++i) {
    int a = lanes_[i], b = lanes_[i + 1];
    vec3 da = g.laneDirection(a), db = g.laneDirection(b);
    int next = static_cast<int>(i + 1);
    vec3 corner;
    float d = glm::dot(da, db);
    if (d > 0.9995f) {
      push(g.laneEnd(a), next);
    } else if (d < -0.5f || !crossing(g.laneEnd(a), da, g.laneStart(b), db, corner) ||
               glm::length(flat(corner - g.laneEnd(a))) > 3 * g.lanes()[static_cast<std::size_t>(a)].offset + 1) {
      // A turn back (or one too sharp to meet in a corner): across the road in two quarter turns.
      push(g.laneEnd(a), next);
      push(g.laneStart(b), next);
    } else {
      push(corner, next);
    }
  }
  push(g.laneEnd(lanes_.back()), static_cast<int>(lanes_.size()) - 1);
  at_.resize(line_.size());
  at_[0] = 0;
  for (std::size_t i = 1; i < line_.size(); ++i) at_[i] = at_[i - 1] + glm::length(flat(line_[i] - line_[i - 1]));
  end_ = kInf;
  // An open route whose last lane leads nowhere (a one-way road's end) ends there.
  if (endLane_ < 0 && g.nodes()[static_cast<std::size_t>(g.lanes()[static_cast<std::size_t>(lanes_.back())].to)].out.empty())
    end_ = at_.back();
  if (endLane_ >= 0 && endLane_ < static_cast<int>(lanes_.size())) {
    // The end is on the last segment of its lane.
    vec3 p = g.pointOn(lanes_[static_cast<std::size_t>(endLane_)], endAlong_);
    for (std::size_t i = line_.size() - 1; i-- > 0;) {
      if (lineLane_[i] != endLane_) continue;
      vec3 seg = flat(line_[i + 1] - line_[i]);
      float len = glm::length(seg);
      float t = len > 1e-4f ? std::clamp(glm::dot(flat(p - line_[i]), seg / len), 0.0f, len) : 0;
      end_ = at_[i] + t;
      break;
    }
  }
}

void RoadPilot::track(const vec3& pos, bool fresh) {
  if (line_.size() < 2) return;
  int last = static_cast<int>(line_.size()) - 2;
  int from = fresh ? 0 : std::max(0, seg_ - 1), to = fresh ? std::min(last, 3) : std::min(last, seg_ + 3);
  float best = kInf;
  for (int i = from; i <= to; ++i) {
    vec3 a = line_[static_cast<std::size_t>(i)], seg = flat(line_[static_cast<std::size_t>(i) + 1] - a);
    float len = glm::length(seg);
    vec3 dir = len > 1e-4f ? seg / len : math::kForward;
    float t = std::clamp(glm::dot(flat(pos - a), dir), 0.0f, len);
    vec3 off = flat(pos - (a + dir * t));
    float dist = glm::length(off);
    // Ties (at a corner) go to the later segment, so progress never sticks at a corner.
    if (dist <= best + 1e-3f) {
      best = dist;
      seg_ = i;
      s_ = at_[static_cast<std::size_t>(i)] + t;
      crossTrack_ = glm::dot(off, glm::cross(math::kUp, dir));
    }
  }
  passed_ = std::max(passed_, dropped_ + lineLane_[static_cast<std::size_t>(seg_)]);
}

vec3 RoadPilot::pointAt(float s) const {
  if (line_.empty()) return vec3(0);
  s = std::clamp(s, 0.0f, std::min(end_, at_.back()));
  auto it = std::upper_bound(at_.begin(), at_.end(), s);
  std::size_t i = it == at_.begin() ? 0 : static_cast<std::size_t>(it - at_.begin()) - 1;
  if (i + 1 >= line_.size()) return line_.back();
  float len = at_[i + 1] - at_[i];
  return len > 1e-4f ? glm::mix(line_[i], line_[i + 1], (s - at_[i]) / len) : line_[i];
}

bool RoadPilot::plan(const RoadGraph& g, const vec3& pos, const vec3& heading, const PilotSettings& s) {
  planned_ = true;
  dropped_ = passed_;  // the lane it is on now counts as the one reached so far
  graphId_ = g.id();
  ++plans_;
  lanes_.clear();
  endLane_ = -1;
  RoadSpot start = g.nearest(pos, heading);
  if (!start) return false;
  if (goal_ == RoadGoal::Destination || goal_ == RoadGoal::Chase) {
    Transform* subject = subject_.get();
    if (!subject) return false;
    RoadSpot dest = g.nearest(subject->position());
    if (!dest) return false;
    if (dest.lane == start.lane && dest.along < start.along) {
      // Behind on this very lane: round the block from the lane's end.
      std::vector<int> best;
      float bestLength = kInf;
      for (int next : g.nodes()[static_cast<std::size_t>(g.lanes()[static_cast<std::size_t>(start.lane)].to)].out) {
        std::vector<int> p = g.path(next, dest.lane);
        if (p.empty()) continue;
        float length = 0;
        for (int l : p) length += g.lanes()[static_cast<std::size_t>(l)].length;
        if (next == g.lanes()[static_cast<std::size_t>(start.lane)].reverse) length += 60;
        if (length < bestLength) {
          bestLength = length;
          best = std::move(p);
        }
      }
      if (best.empty()) return false;
      lanes_.push_back(start.lane);
      lanes_.insert(lanes_.end(), best.begin(), best.end());
    } else {
      lanes_ = g.path(start.lane, dest.lane);
      if (lanes_.empty()) return false;
    }
    endLane_ = static_cast<int>(lanes_.size()) - 1;
    endAlong_ = dest.along;
  } else {
    lanes_.push_back(start.lane);
  }
  rebuildLine(g);
  extend(g, s.lookAhead + 60);
  track(pos, true);
  return true;
}

void RoadPilot::extend(const RoadGraph& g, float horizon) {
  if (goal_ != RoadGoal::Wander && goal_ != RoadGoal::Flee) return;
  while (!lanes_.empty() && lanes_.size() < kMostLanes && (at_.empty() || at_.back() - s_ < horizon)) {
    const RoadLane& last = g.lanes()[static_cast<std::size_t>(lanes_.back())];
    const std::vector<int>& out = g.nodes()[static_cast<std::size_t>(last.to)].out;
    std::vector<int> ways;
    // Ways that go on first: traffic left to wander keeps out of dead ends it would have to
    // turn round in.
    for (int l : out)
      if (l != last.reverse && g.lanes()[static_cast<std::size_t>(l)].leadsOn) ways.push_back(l);
    if (ways.empty())
      for (int l : out)
        if (l != last.reverse) ways.push_back(l);
    if (ways.empty() && last.reverse >= 0) ways.push_back(last.reverse);  // the road ends: turn back
    if (ways.empty()) break;
    int pick = ways[0];
    if (goal_ == RoadGoal::Wander) {
      pick = ways[nextRandom() % ways.size()];
    } else if (Transform* threat = subject_.get()) {
      float far = -1;
      for (int l : ways) {
        float d = glm::length(flat(g.nodes()[static_cast<std::size_t>(g.lanes()[static_cast<std::size_t>(l)].to)].position -
                                   threat->position()));
        if (d > far) {
          far = d;
          pick = l;
        }
      }
    }
    lanes_.push_back(pick);
    rebuildLine(g);
  }
}

float RoadPilot::speedAhead(const RoadGraph& g, const vec3& heading, const PilotSettings& s) const {
  float cruise = s.cruiseKmh;
  float horizon = (cruise / 3.6f) * (cruise / 3.6f) / (2 * s.planBraking) + 10;
  float kmh = cruise;
  for (std::size_t i = static_cast<std::size_t>(seg_); i + 1 < line_.size(); ++i) {
    float ahead = at_[i] - s_;
    if (ahead > horizon) break;
    int lane = lanes_[static_cast<std::size_t>(lineLane_[i])];
    float limit = std::min(cruise, g.lanes()[static_cast<std::size_t>(lane)].speedLimit);
    kmh = std::min(kmh, approachSpeed(limit, ahead, s.planBraking));
    if (i == 0 || i <= static_cast<std::size_t>(seg_)) continue;
    // The turn over the next few metres, so the two quarter turns of a turn back count as one.
    std::size_t j = i + 1;
    while (j + 1 < line_.size() && at_[j] - at_[i] < 6) ++j;
    vec3 in = flat(line_[i] - line_[i - 1]), out = flat(line_[j] - line_[j - 1]);
    if (glm::length(in) < 1e-3f || glm::length(out) < 1e-3f) continue;
    float turn = std::acos(std::clamp(glm::dot(glm::normalize(in), glm::normalize(out)), -1.0f, 1.0f)) * math::kRad2Deg;
    float corner = math::lerp(limit, std::min(s.cornerKmh, limit), turn / 90);
    if (turn > 90) corner *= 1 - 0.6f * (turn - 90) / 90;  // a turn back: at a crawl
    // A vehicle starts its turn about half its look-ahead before the corner.
    kmh = std::min(kmh, approachSpeed(corner, ahead - s.lookAhead * 0.5f, s.planBraking));
  }
  // Still turning out of a corner: no faster than through it until the vehicle is round.
  if (static_cast<std::size_t>(seg_) + 1 < line_.size()) {
    vec3 along = flat(line_[static_cast<std::size_t>(seg_) + 1] - line_[static_cast<std::size_t>(seg_)]), h = flat(heading);
    if (glm::length(along) > 1e-3f && glm::length(h) > 1e-3f) {
      float off = std::acos(std::clamp(glm::dot(glm::normalize(along), glm::normalize(h)), -1.0f, 1.0f)) * math::kRad2Deg;
      if (off > 20) kmh = std::min(kmh, std::min(s.cornerKmh, cruise));
    }
  }
  if (std::isfinite(end_)) {
    float stopAt = end_ - (goal_ == RoadGoal::Chase ? s.stopDistance : 0.5f);
    kmh = std::min(kmh, approachSpeed(0, stopAt - s_, s.planBraking));
  }
  return kmh;
}

float RoadPilot::gapAhead(const vec3& pos, const Rigidbody* self, float range, float laneWidth, float& theirSpeed) const {
  float gap = kInf;
  for (const Ref<Rigidbody>& ref : Traffic::vehicles()) {
    const Rigidbody* other = ref.get();
    if (!other || other == self || !other->gameObject().activeInHierarchy()) continue;
    vec3 p = other->position();
    vec3 facing = flat(other->transform().forward());
    if (glm::length(flat(p - pos)) > range + 5) continue;
    for (std::size_t i = static_cast<std::size_t>(seg_); i + 1 < line_.size() && at_[i] - s_ < range; ++i) {
      vec3 seg = flat(line_[i + 1] - line_[i]);
      float len = glm::length(seg);
      if (len < 1e-4f) continue;
      vec3 dir = seg / len;
      float t = glm::dot(flat(p - line_[i]), dir);
      if (t < 0 || t > len) continue;
      if (glm::length(flat(p - (line_[i] + dir * t))) > laneWidth * 0.5f) continue;
      // One coming the other way is not followed (two would wait for each other for ever): it
      // is in the way, for the driver's own eyes to go round.
      if (glm::dot(facing, dir) < 0.3f) break;
      float ahead = at_[i] + t - s_;
      if (ahead > 0 && ahead < gap) {
        gap = ahead;
        theirSpeed = glm::dot(other->velocity(), dir);
      }
      break;
    }
  }
  return gap;
}

RoadPilot::~RoadPilot() { Junctions::releaseAll(this); }

float RoadPilot::junctionSpeed(const RoadGraph& g, const vec3& pos, float v, float gap, const PilotSettings& s) {
  // The next junction (three ways or more) on the route and how far along the line it is.
  int junction = -1;
  float toJunction = kInf;
  int current = lineLane_[static_cast<std::size_t>(seg_)];
  for (std::size_t k = static_cast<std::size_t>(current); k < lanes_.size() && junction < 0; ++k) {
    int node = g.lanes()[static_cast<std::size_t>(lanes_[k])].to;
    if (g.nodes()[static_cast<std::size_t>(node)].out.size() < 3) continue;
    float at = at_.back();
    for (std::size_t i = static_cast<std::size_t>(seg_); i < line_.size(); ++i)
      if (lineLane_[i] > static_cast<int>(k)) {
        at = at_[i];
        break;
      }
    junction = node;
    toJunction = at - s_;
  }
  const float now = Time::fixedTime();
  // Stood still for long, and not for a junction's sake: wedged or blocked. The junctions it
  // holds are given up so the traffic waiting at them can go, and none is claimed until it moves.
  if (standing_ > s.patience && waitingAt_ < 0) {
    for (int node : held_) Junctions::release(node, this);
    held_.clear();
    return kInf;
  }
  // Claims on junctions behind are kept while still crossing them.
  std::erase_if(held_, [&](int node) {
    if (node == junction) return false;
    if (glm::length(flat(g.nodes()[static_cast<std::size_t>(node)].position - pos)) < 7) {
      Junctions::claim(node, this, now);
      return false;
    }
    Junctions::release(node, this);
    return true;
  });
  waitingAt_ = -1;
  if (junction < 0 || toJunction > std::max(15.0f, v * v / (2 * s.planBraking) + 13)) return kInf;
  // Queued behind another: that one crosses first; following it keeps this one back.
  if (gap < toJunction && std::find(held_.begin(), held_.end(), junction) == held_.end()) return kInf;
  if (Junctions::claim(junction, this, now)) {
    if (std::find(held_.begin(), held_.end(), junction) == held_.end()) held_.push_back(junction);
    return kInf;
  }
  // Someone else is crossing: wait short of the junction.
  waitingAt_ = junction;
  return approachSpeed(0, toJunction - 10, s.planBraking);
}

PilotOrder RoadPilot::think(const RoadGraph& g, const vec3& pos, const vec3& heading, float speedKmh, const Rigidbody* self,
                            float dt, const PilotSettings& s) {
  PilotOrder order;
  order.aim = pos;
  if (goal_ == RoadGoal::None) {
    order.arrived = true;
    return order;
  }
  Transform* subject = subject_.get();
  if (goal_ != RoadGoal::Wander && !subject) return order;  // its subject is gone: pull up
  if (goal_ == RoadGoal::Chase) {
    float d = glm::length(flat(subject->position() - pos));
    if (d < s.directDistance) {
      order.aim = subject->position();
      order.arrived = d < s.stopDistance;
      order.kmh = order.arrived ? 0 : std::min(s.cruiseKmh, approachSpeed(0, d - s.stopDistance, s.planBraking));
      planned_ = false;  // planned afresh when it gets away
      return order;
    }
    replanIn_ -= dt;
    if (replanIn_ <= 0) planned_ = false;
  }
  if (!planned_ || graphId_ != g.id() || std::abs(crossTrack_) > s.rejoinDistance) {
    if (goal_ == RoadGoal::Chase) replanIn_ = s.replanInterval;
    crossTrack_ = 0;
    if (!plan(g, pos, heading, s)) {
      if (subject && goal_ != RoadGoal::Flee) order.aim = subject->position();  // no road there: straight for it
      order.kmh = subject && goal_ != RoadGoal::Flee ? std::min(s.cruiseKmh, s.cornerKmh) : 0;
      return order;
    }
  } else {
    track(pos, false);
  }
  // Lanes well behind are dropped (one is kept, for the corner just driven).
  int current = lineLane_.empty() ? 0 : lineLane_[static_cast<std::size_t>(seg_)];
  if (current >= 2) {
    lanes_.erase(lanes_.begin(), lanes_.begin() + (current - 1));
    dropped_ += current - 1;
    if (endLane_ >= 0) endLane_ -= current - 1;
    rebuildLine(g);
    track(pos, true);
  }
  extend(g, s.lookAhead + 60);
  if (line_.size() < 2) return order;

  order.onRoad = true;
  // The aim stays near a sharp corner until the vehicle is at it, so it turns in the junction
  // rather than cutting across its kerb.
  float reach = s.lookAhead;
  for (std::size_t i = static_cast<std::size_t>(seg_) + 1; i + 1 < line_.size() && at_[i] - s_ < reach; ++i) {
    vec3 in = flat(line_[i] - line_[i - 1]), out = flat(line_[i + 1] - line_[i]);
    if (glm::length(in) < 1e-3f || glm::length(out) < 1e-3f) continue;
    if (glm::dot(glm::normalize(in), glm::normalize(out)) < 0.87f) {  // over 30 degrees
      reach = std::max(4.0f, at_[i] - s_ + s.pastCorner);
      break;
    }
  }
  order.aim = pointAt(s_ + reach);
  order.kmh = speedAhead(g, heading, s);
  order.arrived = std::isfinite(end_) && end_ - s_ < (goal_ == RoadGoal::Chase ? s.stopDistance : 1.5f);
  if (order.arrived) order.kmh = 0;
  float v = std::max(0.0f, speedKmh / 3.6f);
  // Standing: no more than a few metres from where it was, however it shunts back and forth.
  if (glm::length(flat(pos - standMark_)) > 3) {
    standMark_ = pos;
    standing_ = 0;
  } else {
    standing_ += dt;
  }
  float theirSpeed = 0;
  order.gap = gapAhead(pos, self, s.followGap + s.followTime * v + 25, s.laneWidth, theirSpeed);
  order.kmh = std::min(order.kmh, junctionSpeed(g, pos, v, order.gap, s));
  // Held up for long behind one that does not move (parked, wrecked, tangled): the vehicle ahead
  // is left to the driver's own eyes for a while, so it goes round it.
  if (std::isfinite(order.gap) && std::abs(theirSpeed) < 0.5f && speedKmh < 3 && waitingAt_ < 0) heldUp_ += dt;
  else if (!std::isfinite(order.gap) || std::abs(theirSpeed) >= 0.5f) heldUp_ = 0;
  if (heldUp_ > s.patience) {
    heldUp_ = 0;
    passing_ = 4;
  }
  if (passing_ > 0) {
    passing_ -= dt;
    order.gap = std::numeric_limits<float>::infinity();
  }
  if (std::isfinite(order.gap)) {
    float safe = s.followGap + s.followTime * std::max(0.0f, theirSpeed);
    order.kmh = std::min(order.kmh, 3.6f * std::max(0.0f, theirSpeed + (order.gap - safe) * 0.6f));
  }
  return order;
}

}  // namespace platform::roads

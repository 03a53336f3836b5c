/*
 * Turns weighted animation clips into bone placements for one rig. Clip keys are sampled and
 * summed in a PoseAccumulator, which stores sums and weights apart and divides only when read.
 * PoseDeltas takes a base accumulator through setFrom, then blends others over it with overlay.
 * ModelPose::compute chains local transforms down the hierarchy, and the two-bone and look-at
 * solvers edit that result in place, so they must run after it.
 */
#include "platform/anim/pose.h"

#include <algorithm>
#include <cmath>

namespace platform::anim {
namespace {

// q and -q are the same turn; keeping w at or above zero stops two such forms cancelling when
// summed.
vec4 asVec(const quat& q) { return q.w < 0 ? vec4(-q.x, -q.y, -q.z, -q.w) : vec4(q.x, q.y, q.z, q.w); }
quat asQuat(const vec4& v) {
  float len = glm::length(v);
  if (len < 1e-8f) return quat(1, 0, 0, 0);
  vec4 n = v / len;
  return quat(n.w, n.x, n.y, n.z);
}

// The pair of keys around `time` and how far between them, with a loop's wrap from the last key
// back to the first.
template <class K>
bool bracket(const std::vector<K>& keys, float time, float length, bool loops, const K*& a, const K*& b, float& f) {
  // Callers rule out an empty list first. On false they hold the nearest end key.
  if (keys.size() == 1) return false;
  const K& first = keys.front();
  const K& last = keys.back();
  if (time >= first.time && time <= last.time) {
    auto hi = std::upper_bound(keys.begin(), keys.end(), time, [](float v, const K& k) { return v < k.time; });
    // A time exactly on the last key finds nothing later; stepping back keeps the last pair, with
    // f = 1.
    if (hi == keys.end()) hi = keys.end() - 1;
    auto lo = hi == keys.begin() ? hi : hi - 1;
    a = &*lo;
    b = &*hi;
    float span = b->time - a->time;
    f = span > 0 ? std::clamp((time - a->time) / span, 0.0f, 1.0f) : 1.0f;
    return true;
  }
  if (!loops) return false;
  // The wrap runs from the last key, over the clip's end, to the first key. With length 2 and keys
  // from 0.25 to 1.75 the gap is 0.5: time 1.875 gives f = 0.25, and time 0.125 gives 0.75.
  float gap = length - last.time + first.time;
  if (gap <= 1e-6f) return false;
  a = &last;
  b = &first;
  f = time > last.time ? (time - last.time) / gap : (time + length - last.time) / gap;
  f = std::clamp(f, 0.0f, 1.0f);
  return true;
}

quat rotationBetween(const vec3& from, const vec3& to) {
  float lf = glm::length(from), lt = glm::length(to);
  if (lf < 1e-7f || lt < 1e-7f) return quat(1, 0, 0, 0);
  vec3 a = from / lf, b = to / lt;
  float d = glm::dot(a, b);
  if (d > 0.999999f) return quat(1, 0, 0, 0);
  // Opposite directions leave the axis undefined, so any perpendicular serves for the half turn; Y
  // replaces X when the direction lies along X.
  if (d < -0.999999f) {
    vec3 axis = glm::cross(a, vec3(1, 0, 0));
    if (glm::length(axis) < 1e-4f) axis = glm::cross(a, vec3(0, 1, 0));
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  return glm::rotation(a, b);
}

}  // namespace

// No roots gives an empty mask, which lets every bone through. Roots that are all unknown names
// give a mask of zeros, which lets none through.
BoneMask buildMask(const RigDef& rig, const std::vector<std::string>& roots) {
  if (roots.empty()) return {};
  BoneMask mask(rig.bones.size(), 0);
  std::vector<int> rootIndex;
  for (auto& r : roots) rootIndex.push_back(rig.boneIndex(r));
  for (std::size_t b = 0; b < rig.bones.size(); ++b)
    for (int r : rootIndex)
      if (r >= 0 && rig.isUnder(static_cast<int>(b), r)) mask[b] = 1;
  return mask;
}

namespace {

// Spherical interpolation from key `a` to its successor `b` along the arc measured at load;
// arcs under about a degree interpolate linearly (the difference is far below a pixel).
quat slerpKeys(const RotationKey& a, const RotationKey& b, float f) {
  quat to = a.flipNext ? -b.value : b.value;
  // Also keeps the division by sin(arc) below away from zero.
  if (a.arc < 0.01f) return glm::normalize(a.value * (1 - f) + to * f);
  float s = std::sin(a.arc);
  return (a.value * std::sin((1 - f) * a.arc) + to * std::sin(f * a.arc)) * (1 / s);
}

}  // namespace

quat sampleRotation(const std::vector<RotationKey>& keys, float time, float length, bool loops) {
  if (keys.empty()) return quat(1, 0, 0, 0);
  if (keys.size() == 1) return keys.front().value;
  const RotationKey *a = nullptr, *b = nullptr;
  float f = 0;
  // Before the first key or after the last without a wrap, the nearer end key holds.
  if (!bracket(keys, time, length, loops, a, b, f)) return time <= keys.front().time ? keys.front().value : keys.back().value;
  return slerpKeys(*a, *b, f);
}

vec3 samplePosition(const std::vector<PositionKey>& keys, float time, float length, bool loops) {
  if (keys.empty()) return vec3(0);
  const PositionKey *a = nullptr, *b = nullptr;
  float f = 0;
  if (!bracket(keys, time, length, loops, a, b, f)) return time <= keys.front().time ? keys.front().value : keys.back().value;
  return glm::mix(a->value, b->value, f);
}

void PoseAccumulator::reset(std::size_t bones) {
  rotation_.assign(bones, vec4(0));
  rotationWeight_.assign(bones, 0);
  position_.assign(bones, vec3(0));
  positionWeight_.assign(bones, 0);
}

// Call reset first: bones outside the sized arrays are skipped. Rotation and position weights are
// counted apart, since a track may key just one of them.
void PoseAccumulator::add(const ClipDef& clip, float time, float weight, const BoneMask* mask) {
  if (weight <= 0) return;
  bool loops = clip.loops();
  bool masked = mask && !mask->empty();
  for (const BoneTrack& t : clip.tracks) {
    // A negative bone index becomes a huge unsigned value, so the range check below drops it too.
    auto b = static_cast<std::size_t>(t.bone);
    if (b >= rotation_.size() || (masked && !(*mask)[b])) continue;
    if (!t.rotation.empty()) {
      rotation_[b] += asVec(sampleRotation(t.rotation, time, clip.length, loops)) * weight;
      rotationWeight_[b] += weight;
    }
    if (!t.position.empty()) {
      position_[b] += samplePosition(t.position, time, clip.length, loops) * weight;
      positionWeight_[b] += weight;
    }
  }
}

quat PoseAccumulator::rotation(std::size_t b) const {
  float w = rotationWeight_[b];
  if (w <= 0) return quat(1, 0, 0, 0);
  vec4 sum = rotation_[b];
  // At total weight 0.25, rest joins with 0.75. Above 1 nothing is added, and asQuat normalises
  // the excess away.
  if (w < 1) sum += vec4(0, 0, 0, 1) * (1 - w);
  return asQuat(sum);
}

vec3 PoseAccumulator::position(std::size_t b) const {
  float w = positionWeight_[b];
  if (w <= 0) return vec3(0);
  // Dividing by at least 1 lets rest, a zero offset, fill the remainder: offset 2 at weight 0.5
  // yields 1, while offsets 2 and 4 at weight 1 each yield 3.
  return position_[b] / std::max(w, 1.0f);
}

quat PoseAccumulator::rotationOnly(std::size_t b) const { return asQuat(rotation_[b]); }
vec3 PoseAccumulator::positionOnly(std::size_t b) const {
  float w = positionWeight_[b];
  return w > 0 ? position_[b] / w : vec3(0);
}

void PoseDeltas::reset(std::size_t bones) {
  rotation.assign(bones, quat(1, 0, 0, 0));
  position.assign(bones, vec3(0));
}

// Overwrites every bone the accumulator covers, so it comes before overlay. The arrays must
// already be sized by reset.
void PoseDeltas::setFrom(const PoseAccumulator& acc) {
  for (std::size_t b = 0; b < acc.size(); ++b) {
    rotation[b] = acc.rotation(b);
    position[b] = acc.position(b);
  }
}

void PoseDeltas::overlay(const PoseAccumulator& acc, float weight, const BoneMask* mask) {
  if (weight <= 0) return;
  bool masked = mask && !mask->empty();
  for (std::size_t b = 0; b < acc.size(); ++b) {
    if (masked && !(*mask)[b]) continue;
    // The layer's own clip weight scales its strength: clips summing to 0.5 in a layer at 0.8 pull
    // by 0.4. Taking the blend without rest keeps a fading clip from also dragging the bone
    // towards rest.
    if (float w = std::min(acc.rotationWeight(b), 1.0f) * weight; w > 0)
      rotation[b] = glm::slerp(rotation[b], acc.rotationOnly(b), w);
    if (float w = std::min(acc.positionWeight(b), 1.0f) * weight; w > 0)
      position[b] = glm::mix(position[b], acc.positionOnly(b), w);
  }
}

void ModelPose::compute(const RigDef& rig, const std::vector<quat>& localRotation, const std::vector<vec3>& localPosition) {
  std::size_t n = rig.bones.size();
  rotation.resize(n);
  position.resize(n);
  for (std::size_t b = 0; b < n; ++b) {
    // The parent's placement is read from this same pass, so parents must precede their children
    // in rig.bones.
    int p = rig.bones[b].parent;
    if (p < 0) {
      rotation[b] = localRotation[b];
      position[b] = localPosition[b];
    } else {
      auto pi = static_cast<std::size_t>(p);
      rotation[b] = rotation[pi] * localRotation[b];
      position[b] = position[pi] + rotation[pi] * localPosition[b];
    }
  }
}

quat ModelPose::localRotation(const RigDef& rig, int b) const {
  int p = rig.bones[static_cast<std::size_t>(b)].parent;
  quat model = rotation[static_cast<std::size_t>(b)];
  return p < 0 ? model : glm::normalize(glm::inverse(rotation[static_cast<std::size_t>(p)]) * model);
}

void solveTwoBone(const IKChainDef& chain, const IKTarget& target, ModelPose& pose) {
  auto u = static_cast<std::size_t>(chain.upper), m = static_cast<std::size_t>(chain.middle), e = static_cast<std::size_t>(chain.end);
  vec3 a = pose.position[u], b = pose.position[m], c = pose.position[e];
  if (target.positionWeight > 0) {
    // Weight moves the goal from the end bone's present place towards the target, and the limb is
    // then solved fully for that goal.
    vec3 t = glm::mix(c, target.position, target.positionWeight);
    float l1 = glm::length(b - a), l2 = glm::length(c - b);
    vec3 toTarget = t - a;
    float d = glm::length(toTarget);
    if (d > 1e-5f && l1 > 1e-6f && l2 > 1e-6f) {
      vec3 dir = toTarget / d;
      // The limb keeps the plane it bends in; a straight limb bends the way the rig says.
      vec3 bend = (b - a) - glm::dot(b - a, dir) * dir;
      if (glm::length(bend) < 1e-3f * l1) bend = chain.hint - glm::dot(chain.hint, dir) * dir;
      // The hint may itself lie along the target direction; any perpendicular then does, taken
      // from whichever of Y or X is not nearly parallel.
      if (glm::length(bend) < 1e-6f) bend = glm::cross(dir, std::abs(dir.y) < 0.9f ? vec3(0, 1, 0) : vec3(1, 0, 0));
      bend = glm::normalize(bend);
      float reach = l1 + l2;
      bool outOfReach = d >= reach;
      // Bones of unequal length cannot fold closer than their difference, so a nearer goal is
      // pushed out to that distance.
      float dc = std::clamp(d, std::abs(l1 - l2) + 1e-5f, reach);
      // Law of cosines for the angle at the upper joint. Lengths 3 and 4 with the goal at 5 give
      // cosA = 18 / 30 = 0.6 and sinA = 0.8, so the middle joint lies 1.8 along dir and 2.4 along
      // bend.
      float cosA = outOfReach ? 1.0f : std::clamp((l1 * l1 + dc * dc - l2 * l2) / (2 * l1 * dc), -1.0f, 1.0f);
      float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
      vec3 newB = a + l1 * (cosA * dir + sinA * bend);
      quat q1 = rotationBetween(b - a, newB - a);
      // The first turn swings the whole limb about the upper joint; c1 is where that leaves the
      // end, and the second turn starts from there.
      vec3 c1 = a + q1 * (c - a);
      vec3 newC = outOfReach ? a + dir * reach : a + dir * dc;
      quat q2 = rotationBetween(c1 - newB, newC - newB);
      pose.rotation[u] = glm::normalize(q1 * pose.rotation[u]);
      pose.rotation[m] = glm::normalize(q2 * q1 * pose.rotation[m]);
      // The end bone takes both turns, keeping its angle to the middle bone until the rotation
      // target below is applied.
      pose.rotation[e] = glm::normalize(q2 * q1 * pose.rotation[e]);
      pose.position[m] = newB;
      // Turning the existing segment, instead of storing newC, keeps the lower bone's length
      // exact.
      pose.position[e] = newB + q2 * (c1 - newB);
    }
  }
  // Runs after the position solve, which would otherwise turn the end bone away from its target
  // rotation.
  if (target.rotationWeight > 0) pose.rotation[e] = glm::normalize(glm::slerp(pose.rotation[e], target.rotation, target.rotationWeight));
}

void lookAt(int head, const vec3& point, float weight, float maxAngle, ModelPose& pose) {
  if (head < 0 || weight <= 0) return;
  auto h = static_cast<std::size_t>(head);
  vec3 forward = pose.rotation[h] * vec3(0, 0, 1);
  vec3 want = point - pose.position[h];
  if (glm::length(want) < 1e-5f) return;
  quat turn = rotationBetween(forward, want);
  float angle = glm::degrees(glm::angle(turn));
  // The fraction of the turn that stays within the limit. For a turn of 120 degrees with maxAngle
  // 60 it is 0.5, and weight 0.5 then leaves 30 degrees. Clamping the weight keeps large values
  // from passing the limit.
  float allowed = std::min(1.0f, angle > 1e-4f ? maxAngle / angle : 1.0f);
  turn = glm::slerp(quat(1, 0, 0, 0), turn, allowed * math::clamp01(weight));
  pose.rotation[h] = glm::normalize(turn * pose.rotation[h]);
}

}  // namespace platform::anim

/*
 * Plays named clips on one object: it keeps a running state per clip, moves it with game time,
 * fades weights, fires the events passed and blends the playing clips into a pose. `clips` holds
 * the authored records; ensureStates rebuilds `states_` from them in the same order, so one index
 * fits both. play, crossFade and blend only set up flags, weights, rates and start times; the
 * movement happens in advance, once a frame. samplePose then reads the times and weights left
 * there.
 */
#include "platform/anim/animation.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/anim/anim_data.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/pose.h"
#include "platform/anim/clip_events.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace platform {
namespace {

// More passes than this in one frame (a clip far shorter than a frame) fire their events once each
// up to here; the rest of the frame's passes are skipped.
constexpr int kMaxPassesPerFrame = 256;
// Slack in seconds for comparing clip times: sixty added steps of 1/60 may land a hair beside 1.0,
// and an end or event there must still count as reached.
constexpr double kTolerance = 1e-6;

uint64_t frameNow() { return Engine::current().clock().frameCount; }

}  // namespace

void AnimationEvent::describe(Describe<AnimationEvent>& d) {
  d.field("time", &AnimationEvent::time).field("method", &AnimationEvent::method).field("argument", &AnimationEvent::argument);
}

void AnimationClipData::describe(Describe<AnimationClipData>& d) {
  d.field("name", &AnimationClipData::name)
      .field("length", &AnimationClipData::length)
      .field("speed", &AnimationClipData::speed)
      .field("wrapMode", &AnimationClipData::wrapMode)
      .field("events", &AnimationClipData::events);
}

// Joins a clip set to `clips` once per set name. The name is noted before the load, so a set that
// fails is logged once and not tried again on each call.
void Animation::mergeClipSet() {
  if (clipSet == mergedSet_) return;
  mergedSet_ = clipSet;
  set_ = clipSet.empty() ? nullptr : anim::AnimLibrary::clipSet(clipSet);
  if (!set_) {
    if (!clipSet.empty()) log::errorf("animation: {} plays no keys: clip set '{}' did not load", gameObject().path(), clipSet);
    return;
  }
  for (const auto& c : set_->clips) {
    if (hasClip(c->name)) continue;
    AnimationClipData d;
    d.name = c->name;
    d.length = c->length;
    d.wrapMode = c->wrapMode;
    d.events = c->events;
    clips.push_back(std::move(d));
  }
}

// Compares names and order only, which keeps the frequent calls cheap; an edit to a record's
// length or wrap mode alone does not reach its existing state until a rebuild.
void Animation::ensureStates() {
  mergeClipSet();
  bool same = states_.size() == clips.size();
  for (std::size_t i = 0; same && i < clips.size(); ++i) same = states_[i].name == clips[i].name;
  if (same) return;
  std::vector<AnimationState> fresh;
  fresh.reserve(clips.size());
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const AnimationClipData& c = clips[i];
    auto old = std::find_if(states_.begin(), states_.end(), [&](const AnimationState& s) { return s.name == c.name; });
    // A clip known by name keeps its time, weight and fade through a rebuild, so adding a record
    // does not disturb what is playing.
    AnimationState s = old != states_.end() ? *old : AnimationState{};
    s.name = c.name;
    s.length = c.length;
    // The game may have changed the speed through state(), so only a new state takes the record's.
    if (old == states_.end()) s.speed = c.speed;
    // The clip's own mode wins, then the component's, then Once: a Default clip under a Loop
    // component loops; with both at Default it plays once.
    s.wrapMode = c.wrapMode == WrapMode::Default ? (wrapMode == WrapMode::Default ? WrapMode::Once : wrapMode) : c.wrapMode;
    s.clipIndex = static_cast<int>(i);
    s.keys = set_ ? set_->find(c.name) : nullptr;
    fresh.push_back(s);
  }
  // Pointers handed out by state() reach into the old vector and dangle from here on.
  states_ = std::move(fresh);
}

const std::vector<AnimationState>& Animation::states() {
  ensureStates();
  return states_;
}

AnimationState* Animation::state(std::string_view name) {
  ensureStates();
  for (auto& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

bool Animation::hasClip(std::string_view name) const {
  return std::any_of(clips.begin(), clips.end(), [&](const AnimationClipData& c) { return c.name == name; });
}

AnimationState* Animation::find(std::string_view name, const char* action) {
  if (AnimationState* s = state(name)) return s;
  std::string n(name);
  if (std::find(warned_.begin(), warned_.end(), n) == warned_.end()) {
    warned_.push_back(n);
    log::warnf("animation: {} has no clip named '{}' to {}", gameObject().path(), n, action);
  }
  return nullptr;
}

// Only a stopped clip rewinds; an enabled one keeps its place. Setting `time` and `writtenTime`
// together keeps advance from taking the rewind for a move by the game, and `startFrame` makes it
// hold the clip still for this frame.
void Animation::startState(AnimationState& s) {
  if (!s.enabled) {
    s.time = s.writtenTime = 0;
    s.elapsed = 0;
    s.startFrame = frameNow();
  }
  s.enabled = true;
  // A clip called back while fading out must not be switched off by advance once its weight is 0,
  // which is also where a cross-fade target starts.
  s.stopWhenFaded = false;
  if (!enlisted_) {
    enlisted_ = true;
    AnimationSystem::enlist(*this);
  }
}

bool Animation::play() {
  ensureStates();
  if (!clip.empty()) return play(clip);
  if (states_.empty()) return false;
  return play(states_.front().name);
}

bool Animation::play(std::string_view name) {
  AnimationState* target = find(name, "play");
  if (!target) return false;
  for (auto& s : states_) {
    if (&s == target) continue;
    s.enabled = false;
    s.weight = s.targetWeight = 0;
    s.fadeRate = 0;
  }
  startState(*target);
  target->weight = target->targetWeight = 1;
  target->fadeRate = 0;
  return true;
}

void Animation::crossFade(std::string_view name, float fadeLength) {
  AnimationState* target = find(name, "cross-fade to");
  if (!target) return;
  if (fadeLength <= 0) {
    play(name);
    return;
  }
  // Rate for the full 0 to 1 range: 0.5 s gives 2 per second, so a clip at weight 0.4 is gone
  // after 0.2 s.
  float rate = 1.0f / fadeLength;
  for (auto& s : states_) {
    if (&s == target || !s.enabled) continue;
    s.targetWeight = 0;
    s.fadeRate = rate;
    s.stopWhenFaded = true;
  }
  // Read before startState enables the target: a fresh clip fades in from 0, a playing one from
  // the weight it has.
  bool wasPlaying = target->enabled;
  startState(*target);
  if (!wasPlaying) target->weight = 0;
  target->targetWeight = 1;
  target->fadeRate = rate;
}

// Blending to 0 leaves the clip enabled: it still advances and fires its events, but samplePose
// passes it over.
void Animation::blend(std::string_view name, float targetWeight, float fadeLength) {
  AnimationState* target = find(name, "blend");
  if (!target) return;
  bool wasPlaying = target->enabled;
  startState(*target);
  if (!wasPlaying) target->weight = 0;
  target->targetWeight = std::clamp(targetWeight, 0.0f, 1.0f);
  if (fadeLength <= 0) {
    target->weight = target->targetWeight;
    target->fadeRate = 0;
  } else {
    target->fadeRate = 1.0f / fadeLength;
  }
}

void Animation::stop() {
  ensureStates();
  for (auto& s : states_) {
    s.enabled = false;
    s.weight = s.targetWeight = 0;
    s.fadeRate = 0;
    s.time = s.writtenTime = 0;
    s.elapsed = 0;
  }
}

void Animation::stop(std::string_view name) {
  AnimationState* s = find(name, "stop");
  if (!s) return;
  s->enabled = false;
  s->weight = s->targetWeight = 0;
  s->fadeRate = 0;
  s->time = s->writtenTime = 0;
  s->elapsed = 0;
}

bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.enabled; });
}

bool Animation::isPlaying(std::string_view name) const {
  for (auto& s : states_)
    if (s.name == name) return s.enabled;
  return false;
}

// Events whose place on the unbounded clip time lies in [from, to) — or [from, to] when the clip
// ends at `to` — in the order the clip passes them.
void Animation::collectEvents(AnimationState& s, double from, double to, bool includeEnd,
                              std::vector<PendingEvent>& out) const {
  const AnimationClipData& c = clips[static_cast<std::size_t>(s.clipIndex)];
  if (c.events.empty() || s.length <= 0) return;
  double len = s.length;
  bool backwards = to < from;
  double lo = std::min(from, to), hi = std::max(from, to);
  // One pass early: an event at the very end of a pass sits on the next pass's start.
  auto firstPass = static_cast<long long>(std::floor(lo / len)) - 1;
  if (lo >= 0) firstPass = std::max(firstPass, 0LL);  // no pass before the clip started
  auto lastPass = static_cast<long long>(std::floor(hi / len));
  if (s.wrapMode == WrapMode::Once || s.wrapMode == WrapMode::ClampForever) firstPass = lastPass = 0;
  lastPass = std::min(lastPass, firstPass + kMaxPassesPerFrame);
  auto visit = [&](long long pass) {
    // Odd PingPong passes run back to front: with length 2, an event at 0.5 sits at 0.5 in pass 0
    // and at 2 + 1.5 = 3.5 in pass 1.
    bool mirrored = s.wrapMode == WrapMode::PingPong && (pass % 2 != 0);
    std::vector<std::pair<double, int>> hits;
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      double e = std::clamp(static_cast<double>(c.events[i].time), 0.0, len);
      double at = static_cast<double>(pass) * len + (mirrored ? len - e : e);
      // Half-open on the side the clip is heading to, so a boundary event belongs to one frame only.
      bool inside = backwards ? (at > lo + kTolerance && at <= hi + kTolerance) : (at + kTolerance >= lo && at + kTolerance < hi);
      // A clip ending at `to` gets no next frame to pick up an event lying exactly there.
      if (!inside && includeEnd && std::fabs(at - to) <= kTolerance) inside = true;
      if (inside) hits.emplace_back(at, static_cast<int>(i));
    }
    std::sort(hits.begin(), hits.end());
    if (backwards) std::reverse(hits.begin(), hits.end());
    for (auto& [at, i] : hits) out.push_back({s.clipIndex, i});
  };
  if (backwards)
    for (long long p = lastPass; p >= firstPass; --p) visit(p);
  else
    for (long long p = firstPass; p <= lastPass; ++p) visit(p);
}

// Per state the order is fade, stop if faded out, then move. The fade runs even in the frame a
// clip was started, while its time waits for the next.
void Animation::advance(float dt, uint64_t frame) {
  ensureStates();
  std::vector<PendingEvent> events;
  for (auto& s : states_) {
    if (!s.enabled) continue;
    if (s.fadeRate > 0) {
      s.weight = s.weight < s.targetWeight ? std::min(s.targetWeight, s.weight + s.fadeRate * dt)
                                           : std::max(s.targetWeight, s.weight - s.fadeRate * dt);
      if (s.weight == s.targetWeight) s.fadeRate = 0;
    }
    if (s.stopWhenFaded && s.weight <= 0) {
      s.enabled = false;
      s.stopWhenFaded = false;
      s.time = s.writtenTime = 0;
      s.elapsed = 0;
      continue;
    }
    // Set before the early exit below, so a clip held in its start frame hands samplePose an empty
    // span for root motion.
    s.previousElapsed = s.elapsed;
    if (s.startFrame == frame) continue;
    if (s.time != s.writtenTime) s.elapsed = s.previousElapsed = s.time;  // the game moved the clip itself
    double len = s.length;
    double from = s.elapsed;
    double to = from + static_cast<double>(dt) * s.speed;
    switch (s.wrapMode) {
      case WrapMode::Once:
      case WrapMode::Default: {
        bool ended = len <= 0 || (s.speed >= 0 ? to + kTolerance >= len : to <= kTolerance);
        // Cut to the clip's end so that a long frame looks for events no further than the clip
        // goes.
        if (ended) to = s.speed >= 0 ? std::max(len, 0.0) : 0.0;
        collectEvents(s, from, to, ended, events);
        if (ended) {
          s.enabled = false;
          s.weight = s.targetWeight = 0;
          s.fadeRate = 0;
          s.elapsed = 0;
          s.time = s.writtenTime = 0;
          continue;
        }
        s.elapsed = to;
        s.time = static_cast<float>(to);
        break;
      }
      case WrapMode::ClampForever: {
        double clamped = std::clamp(to, 0.0, std::max(len, 0.0));
        // `elapsed` runs on past the length while `time` rests there: at length 1 and elapsed 1.2,
        // `time` stays 1 and no more events are looked up.
        if (from < len) collectEvents(s, from, clamped, clamped + kTolerance >= len, events);
        s.elapsed = to;
        s.time = static_cast<float>(clamped);
        break;
      }
      case WrapMode::Loop:
      case WrapMode::PingPong: {
        if (len <= 0) break;
        collectEvents(s, from, to, false, events);
        s.elapsed = to;
        // Length 2 and `to` 3.5 give pass 1 and 1.5 into it: Loop shows 1.5, PingPong runs back
        // and shows 0.5. With floor, -0.5 falls in pass -1 at 1.5, so backward play wraps too.
        double pass = std::floor(to / len);
        double local = to - pass * len;
        if (s.wrapMode == WrapMode::PingPong && static_cast<long long>(pass) % 2 != 0) local = len - local;
        s.time = static_cast<float>(local);
        break;
      }
    }
    s.writtenTime = s.time;
  }
  // Handlers may play or stop clips, so they run once the states are settled.
  for (const PendingEvent& e : events) fire(e);
}

void Animation::fire(const PendingEvent& e) {
  // An earlier handler of the same frame may have shortened the lists these indices were taken
  // from.
  if (e.clip < 0 || static_cast<std::size_t>(e.clip) >= clips.size()) return;
  const AnimationClipData& c = clips[static_cast<std::size_t>(e.clip)];
  if (e.event < 0 || static_cast<std::size_t>(e.event) >= c.events.size()) return;
  const AnimationEvent ev = c.events[static_cast<std::size_t>(e.event)];  // the handler may edit the clip list
  const std::string name = c.name;
  anim::fireClipEvent(gameObject(), ev, name, warned_);
}

// Adds to `root` without clearing it first. On false, `root` and `deltas` are as the caller passed
// them.
bool Animation::samplePose(const anim::RigDef& rig, anim::PoseAccumulator& acc, anim::PoseDeltas& deltas, vec3& root) {
  ensureStates();
  if (!set_ || set_->rig != &rig) return false;
  acc.reset(rig.bones.size());
  bool any = false;
  for (const AnimationState& s : states_) {
    if (!s.enabled || s.weight <= 0 || !s.keys) continue;
    // The record's time stretched onto the clip's own length.
    float scale = s.length > 0 ? s.keys->length / s.length : 1.0f;
    // With 2 s of keys under a 1 s record the scale is 2, and time 0.5 reads the keys at 1.0.
    acc.add(*s.keys, std::clamp(s.time * scale, 0.0f, s.keys->length), s.weight);
    // Unbounded times, so a loop crossing its end hands over a forward span, not a jump back to
    // the start.
    root += s.keys->rootDelta(s.previousElapsed * scale, s.elapsed * scale) * s.weight;
    any = true;
  }
  if (!any) return false;
  deltas.reset(rig.bones.size());
  deltas.setFrom(acc);
  return true;
}

void Animation::awake() { ensureStates(); }

// A clip still enabled from before the object was hidden goes on where it was, since play rewinds
// only stopped ones.
void Animation::onEnable() {
  if (playAutomatically && (!clip.empty() || !clips.empty())) play();
}

void Animation::describe(Describe<Animation>& d) {
  d.field("clips", &Animation::clips)
      .field("clip", &Animation::clip)
      .field("clipSet", &Animation::clipSet)
      .field("playAutomatically", &Animation::playAutomatically)
      .field("wrapMode", &Animation::wrapMode)
      .method("play", &Animation::playByName)
      .method("crossFade", &Animation::crossFadeByName)
      .method("stop", &Animation::stopAll);
}

}  // namespace platform

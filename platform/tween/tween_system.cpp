#include "platform/tween/tween_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/rect_transform.h"

namespace platform::tween {

namespace {
// Sums of 1/60 s steps are not exact in binary, and durations arrive as floats: within a
// microsecond counts as arrived.
constexpr double kEpsilon = 1e-6;
constexpr double kForever = std::numeric_limits<double>::infinity();
}  // namespace

double Core::span() const {
  int p = passes();
  return delay + duration * (p < 0 ? 1 : p);
}

TweenSystem& TweenSystem::get() {
  static TweenSystem* system = [] {
    auto* s = new TweenSystem;  // lives for the program, like the engine registries
    Engine::onReset([s] { s->clear(), s->installedOn_ = nullptr; });
    return s;
  }();
  Engine& e = Engine::current();
  if (system->installedOn_ != &e) {
    system->clear();
    e.addSystem(system);
    system->installedOn_ = &e;
  }
  return *system;
}

void TweenSystem::uninstall() {
  if (installedOn_ && Engine::exists() && &Engine::current() == installedOn_) installedOn_->removeSystem(this);
  installedOn_ = nullptr;
  clear();
}

uint64_t TweenSystem::keyOf(const Object* target) {
  if (!target) return 0;
  // A node is one target whichever of its parts is named.
  if (auto* t = dynamic_cast<const Transform*>(target)) return t->gameObject().instanceId();
  if (auto* r = dynamic_cast<const ui::RectTransform*>(target)) return r->gameObject().instanceId();
  return target->instanceId();
}

Core& TweenSystem::create(double duration, std::unique_ptr<Driver> driver, const Object* target) {
  auto core = std::make_unique<Core>();
  core->id = nextId_++;
  core->createdFrame = Engine::current().clock().frameCount;
  core->duration = std::max(0.0, duration);
  core->driver = std::move(driver);
  if (target) {
    core->key = keyOf(target);
    core->link = const_cast<Object*>(target);
    core->linked = true;
    if (auto* c = dynamic_cast<const Component*>(target)) core->site = const_cast<Component*>(c);
  }
  Core& ref = *core;
  byId_[ref.id] = &ref;
  tweens_.push_back(std::move(core));
  return ref;
}

Core* TweenSystem::find(uint64_t id) {
  auto it = byId_.find(id);
  if (it == byId_.end() || it->second->dead || it->second->done) return nullptr;
  return it->second;
}

void TweenSystem::presentation() {
  const Clock& c = Engine::current().clock();
  update(c.deltaTime, c.unscaledDeltaTime, c.frameCount);
}

void TweenSystem::update(double gameDelta, double realDelta, uint64_t frame) {
  updating_ = true;
  // Tweens made by callbacks during this pass start next frame.
  std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Core& t = *tweens_[i];
    if (t.dead || t.done || t.parent || t.paused || t.createdFrame >= frame) continue;
    double d = t.realTime ? realDelta : gameDelta;
    if (d <= 0) continue;
    t.elapsed += d;
    evaluate(t, t.elapsed);
  }
  updating_ = false;
  sweep();
}

void TweenSystem::call(Core& t, const std::function<void()>& fn, const char* site) {
  if (!fn) return;
  auto copy = fn;  // the callback may replace or kill its own tween
  Engine::current().guard(t.site.get(), site, copy);
}

Core* TweenSystem::member(uint64_t id) {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

void TweenSystem::applyPass(Core& t, int pass, double local) {
  bool backwards = t.loopType == LoopType::Yoyo && pass % 2 == 1;
  float e = tween::evaluate(t.ease, static_cast<float>(backwards ? 1 - local : local));
  float p = t.loopType == LoopType::Incremental ? static_cast<float>(pass) + e : e;
  if (t.driver && !t.driver->apply(p)) t.dead = true;
}

void TweenSystem::evaluate(Core& t, double time, const MemberDrive& how) {
  if (t.dead || t.done) return;
  if (t.linked && !t.link) {
    t.dead = true;
    return;
  }
  if (how.backwards) {
    // Only what a forward pass started can be played back.
    if (!t.started) return;
  } else {
    if (time + kEpsilon < t.delay) return;
    if (!t.started) {
      t.started = true;
      t.rebase = false;
      if (t.driver) t.driver->capture();
      if (!how.silent) call(t, t.onStart, "tween onStart");
      if (t.dead) return;
    } else if (t.rebase) {
      // Read where the value is only now: an earlier member of the pass may have moved it.
      t.rebase = false;
      if (t.driver) t.driver->rebase();
      for (auto& m : t.members)
        if (Core* c = member(m.id)) c->rebase = true;
    }
  }
  double played = std::max(0.0, time - t.delay);
  int passes = t.passes();
  if (t.parent && passes < 0) passes = 1;
  bool finished;
  int pass;
  double local;
  if (t.duration <= 0) {
    finished = true;
    pass = passes > 0 ? passes - 1 : 0;
    local = 1;
  } else {
    double total = passes < 0 ? kForever : passes * t.duration;
    finished = played + kEpsilon >= total;
    if (finished) {
      pass = passes - 1;
      local = 1;
    } else {
      pass = static_cast<int>(std::floor(played / t.duration));
      local = std::clamp((played - pass * t.duration) / t.duration, 0.0, 1.0);
      // Landing on a pass boundary shows the end of the pass just played, not the next start
      // (played backwards, the pass just played is the later one).
      if (pass > 0 && local * t.duration < kEpsilon && !how.backwards) --pass, local = 1;
    }
  }
  // Played backwards, a member is through once it is back at its start.
  bool atStart = how.backwards && played < kEpsilon;
  if (atStart) pass = 0, local = 0;
  if (t.isSequence) driveMembers(t, pass, local * t.duration, how);
  else applyPass(t, pass, local);
  if (t.dead) return;
  if (!how.silent) call(t, t.onUpdate, "tween onUpdate");
  if (how.backwards ? atStart : finished) {
    t.done = true;
    if (!how.backwards && !how.silent) call(t, t.onComplete, "tween onComplete");
  }
}

// A pass of a sequence drives its members on its own timeline. Restart passes put them back
// at their start; yoyo passes play every other pass backwards (members in reverse order, each
// at the mirrored time, so the one that wrote a shared value first in the forward pass writes
// it last); incremental passes carry on from where the members ended, each member moving by
// as much again from the value it finds when it starts.
void TweenSystem::driveMembers(Core& seq, int pass, double seqTime, const MemberDrive& how) {
  bool mirrored = seq.loopType == LoopType::Yoyo && pass % 2 == 1;
  bool back = how.backwards != mirrored;
  if (mirrored) seqTime = seq.duration - seqTime;
  auto each = [&](bool reverse, auto&& fn) {
    std::vector<uint64_t> ids;
    for (auto& m : seq.members) ids.push_back(m.id);
    if (reverse) std::reverse(ids.begin(), ids.end());
    for (uint64_t id : ids)
      if (Core* c = member(id); c && !c->dead) fn(*c);
  };
  if (pass != seq.pass || back != seq.membersBack) {
    if (seq.pass >= 0) {
      // Finish what the last pass left, in the direction it went.
      bool wasBack = seq.membersBack;
      each(wasBack, [&](Core& c) { evaluate(c, wasBack ? -kForever : kForever, MemberDrive{wasBack, how.silent}); });
      each(false, [](Core& c) { c.done = false; });
      // Going the same way again starts from the other end: back to the start (restart) or
      // out to the end (a restart sequence played backwards by its own sequence).
      bool incremental = seq.loopType == LoopType::Incremental;
      if (incremental && !back && !wasBack) {
        each(false, [](Core& c) { c.rebase = true; });
      } else if (wasBack == back) {
        if (back) each(false, [&](Core& c) { evaluate(c, kForever, MemberDrive{false, true}); });
        else each(true, [&](Core& c) { evaluate(c, -kForever, MemberDrive{true, true}); });
        each(false, [](Core& c) { c.done = false; });
      }
    }
    seq.pass = pass;
    seq.membersBack = back;
  }
  std::vector<Core::Member> order = seq.members;
  if (back) std::reverse(order.begin(), order.end());
  for (auto& m : order) {
    Core* c = member(m.id);
    if (!c) continue;
    double mt = seqTime - m.at;
    if (back ? mt > c->span() + kEpsilon : mt + kEpsilon < 0) continue;
    evaluate(*c, mt, MemberDrive{back, how.silent});
    // A member whose target went takes its sequence with it.
    if (c->dead) {
      seq.dead = true;
      return;
    }
  }
}

void TweenSystem::complete(Core& t) {
  if (t.dead || t.done) return;
  // An endless tween completes at the end of the pass it is in.
  if (t.passes() < 0) {
    int pass = t.duration > 0 ? static_cast<int>(std::floor(std::max(0.0, t.elapsed - t.delay) / t.duration)) : 0;
    t.loops = pass + 1;
  }
  evaluate(t, kForever);
}

int TweenSystem::killOf(const Object& target, bool completeFirst) {
  uint64_t key = keyOf(&target);
  int count = 0;
  auto matches = [&](const Core& t) {
    if (t.key == key) return true;
    for (auto& m : t.members)
      if (auto it = byId_.find(m.id); it != byId_.end() && it->second->key == key) return true;
    return false;
  };
  std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Core& t = *tweens_[i];
    if (t.dead || t.done || t.parent || !matches(t)) continue;
    if (completeFirst) complete(t);
    t.dead = true;
    ++count;
  }
  if (!updating_) sweep();
  return count;
}

bool TweenSystem::tweening(const Object& target) {
  uint64_t key = keyOf(&target);
  for (auto& t : tweens_)
    if (!t->dead && !t->done && t->key == key) return true;
  return false;
}

void TweenSystem::killAll(bool completeFirst) {
  std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Core& t = *tweens_[i];
    if (t.dead || t.done || t.parent) continue;
    if (completeFirst) complete(t);
    t.dead = true;
  }
  if (!updating_) sweep();
}

int TweenSystem::activeCount() const {
  int n = 0;
  for (auto& t : tweens_)
    if (!t->dead && !t->done && !t->parent) ++n;
  return n;
}

void TweenSystem::clear() {
  if (updating_) {
    for (auto& t : tweens_) t->dead = true;
    return;
  }
  byId_.clear();
  tweens_.clear();
}

void TweenSystem::sweep() {
  // Members go with their sequence; finished members of a live sequence stay (it may rewind them).
  bool changed = true;
  while (changed) {
    changed = false;
    for (auto& t : tweens_) {
      // A finished sequence inside a live one keeps its members: its sequence may rewind it.
      if (!t->isSequence || !(t->dead || (t->done && !t->parent))) continue;
      for (auto& m : t->members)
        if (auto it = byId_.find(m.id); it != byId_.end() && it->second->parent) {
          it->second->parent = 0;
          it->second->dead = true;
          changed = true;
        }
    }
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    Core& t = *tweens_[i];
    if ((t.dead || t.done) && !t.parent) {
      byId_.erase(t.id);
      continue;
    }
    if (kept != i) tweens_[kept] = std::move(tweens_[i]);
    ++kept;
  }
  tweens_.resize(kept);
}

}  // namespace platform::tween

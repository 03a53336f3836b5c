#pragma once
// The engine system that runs every tween in the presentation phase. Game code uses tween.h;
// this is for the module, tests and benchmarks.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/tween/ease.h"

namespace platform::tween {

// Writes a tween's value for an eased progress (0 at the start value, 1 at the end value;
// past 1 for incremental loops). Returns false once the target is gone.
class Driver {
 public:
  virtual ~Driver() = default;
  virtual void capture() {}
  virtual bool apply(float progress) = 0;
  // For the next pass of an incremental sequence: start from the value as it is now and move
  // by as much as before.
  virtual void rebase() {}
};

struct Core {
  uint64_t id = 0;
  uint64_t createdFrame = 0;
  double duration = 0;
  double delay = 0;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::Unset;
  bool realTime = false;
  bool paused = false;
  bool started = false;
  bool done = false;
  bool dead = false;
  bool rebase = false;  // a new incremental pass: rebase the driver when this next starts
  double elapsed = 0;
  uint64_t key = 0;  // the target for killTweensOf
  Ref<Object> link;
  bool linked = false;
  Ref<Component> site;  // named in error lines
  std::unique_ptr<Driver> driver;
  std::function<void()> onStart, onUpdate, onComplete;
  uint64_t parent = 0;  // the sequence that drives it
  // Sequences
  bool isSequence = false;
  struct Member {
    uint64_t id;
    double at;
  };
  std::vector<Member> members;
  double lastAt = 0;
  int pass = -1;            // the pass its members were last driven in
  bool membersBack = false;  // ... and whether that pass played them backwards

  int passes() const { return loops < 0 ? -1 : (loops == 0 ? 1 : loops); }
  // Delay plus every pass; one pass for endless ones.
  double span() const;
};

// How an enclosing sequence drives a member: backwards (a yoyo pass on its way back), or
// silently (setting members back for the next pass).
struct MemberDrive {
  bool backwards = false;
  bool silent = false;
};

class TweenSystem final : public System {
 public:
  // The system of the current engine, installed on first use.
  static TweenSystem& get();

  void presentation() override;
  // One tween phase with these deltas (the presentation hook passes the frame's).
  void update(double gameDelta, double realDelta, uint64_t frame);

  Core& create(double duration, std::unique_ptr<Driver> driver, const Object* target);
  Core* find(uint64_t id);
  void complete(Core& t);
  int killOf(const Object& target, bool complete);
  bool tweening(const Object& target);
  void killAll(bool complete);
  int activeCount() const;
  void clear();
  void uninstall();

  static uint64_t keyOf(const Object* target);

 private:
  void evaluate(Core& t, double time, const MemberDrive& how = {});
  void applyPass(Core& t, int pass, double local);
  void driveMembers(Core& seq, int pass, double seqTime, const MemberDrive& how);
  Core* member(uint64_t id);
  void call(Core& t, const std::function<void()>& fn, const char* site);
  void sweep();

  std::vector<std::unique_ptr<Core>> tweens_;
  std::unordered_map<uint64_t, Core*> byId_;
  uint64_t nextId_ = 1;
  Engine* installedOn_ = nullptr;
  bool updating_ = false;
};

}  // namespace platform::tween

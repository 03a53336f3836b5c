#pragma once
// What a character is doing, one small class each. The brain runs one at a time: it enters it
// when the state changes and updates it every frame; the activity moves the body through the
// brain's body controls (moveTo, standStill, faceTowards, pullTrigger) and asks the brain to
// change state when its work is done or the situation calls for another.
#include <memory>

#include "platform/core/math.h"
#include "platform/packages/npc/npc_brain.h"

namespace platform {

class NPCActivity {
 public:
  virtual ~NPCActivity() = default;
  virtual NPCState kind() const = 0;
  virtual void enter(NPCBrain&) {}
  virtual void update(NPCBrain& brain) = 0;
  // Holding still somewhere on purpose: at a wander point, crouched in cover, cowering.
  bool waiting() const { return waiting_; }

  static std::unique_ptr<NPCActivity> make(NPCState state);

 protected:
  bool waiting_ = false;
  double waitUntil_ = 0;
};

// Walks the patrol points in a loop, or wanders about where it started.
class PatrolActivity final : public NPCActivity {
 public:
  NPCState kind() const override { return NPCState::Patrol; }
  void update(NPCBrain& brain) override;
};

// Runs to where the target was last seen or heard, then looks about.
class HuntActivity final : public NPCActivity {
 public:
  NPCState kind() const override { return NPCState::Hunt; }
  void update(NPCBrain& brain) override;

 private:
  double lostSince_ = -1;
};

// Stands, turns to the target and pulls the trigger at the brain's rate.
class AttackActivity final : public NPCActivity {
 public:
  NPCState kind() const override { return NPCState::Attack; }
  void enter(NPCBrain& brain) override;
  void update(NPCBrain& brain) override;
};

// Runs to a point the target cannot see, crouches there a while.
class TakeCoverActivity final : public NPCActivity {
 public:
  NPCState kind() const override { return NPCState::TakeCover; }
  void enter(NPCBrain& brain) override;
  void update(NPCBrain& brain) override;

 private:
  vec3 cover_{0};
  bool found_ = false;
};

// A civilian runs away from gunfire, then cowers.
class FleeActivity final : public NPCActivity {
 public:
  NPCState kind() const override { return NPCState::Flee; }
  void enter(NPCBrain& brain) override;
  void update(NPCBrain& brain) override;

 private:
  vec3 goal_{0};
};

}  // namespace platform

#pragma once
// The clip player: named clips with a length, a speed and a wrap mode, played, cross-faded and
// blended by name; what the game sees (which clip plays, its time and weight, and the clip events
// calling methods by name) follows game time exactly. With `clipSet`, the clips of that set
// (content/anims/<set>/*.clip.yaml) join the list and pose a Figure on the same object: each
// bone takes the weighted blend of the playing clips that key it.
//
// A clip started during frame N first advances in frame N+1 (presentation phase), so a 1 s
// clip at speed 1 plays for 60 frames.
//
// Scene data:
//   - type: Animation
//     clip: Idle01                       # played when the object is shown (playAutomatically)
//     clips:
//       - {name: Idle01, length: 2, wrapMode: Loop}
//       - {name: death, length: 1.2, events: [{time: 1.0, method: OnDead}]}
//   - type: Animation
//     clipSet: big_cat                   # Walk, run, Idle01, jump... from content/anims/big_cat/
//     clip: Idle01
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"

namespace platform {

namespace anim {
struct ClipDef;
struct ClipSet;
struct PoseDeltas;
class PoseAccumulator;
struct RigDef;
}  // namespace anim

// Default: the Animation component's wrapMode decides.
enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };
inline std::span<const EnumName> enumNames(WrapMode) {
  static const EnumName names[] = {{"Default", 0}, {"Once", 1}, {"Loop", 2}, {"PingPong", 3}, {"ClampForever", 4}};
  return names;
}

// Calls `method` on the components of the clip's object when the clip passes `time`, once per
// pass. `argument` is converted to what the method takes (number, whole number, true/false or
// text); a method without an argument gets none.
struct AnimationEvent {
  float time = 0;
  std::string method;
  std::string argument;
  static void describe(Describe<AnimationEvent>& d);
};

struct AnimationClipData {
  std::string name;
  float length = 1;  // seconds at speed 1
  float speed = 1;
  WrapMode wrapMode = WrapMode::Default;
  std::vector<AnimationEvent> events;
  static void describe(Describe<AnimationClipData>& d);
};

// The playing side of one clip; reach it with Animation::state(name) to change its speed.
struct AnimationState {
  std::string name;
  float length = 1;
  float speed = 1;
  float time = 0;  // seconds since the clip started; wraps with Loop and PingPong
  float weight = 0;
  bool enabled = false;
  WrapMode wrapMode = WrapMode::Once;
  float normalizedTime() const { return length > 0 ? time / length : 0; }

 private:
  friend class Animation;
  int clipIndex = 0;
  float targetWeight = 0;
  float fadeRate = 0;  // weight per second; 0 = no fade running
  bool stopWhenFaded = false;
  uint64_t startFrame = 0;
  double elapsed = 0;  // unbounded time along the clip, for pass counting
  double previousElapsed = 0;  // at the frame before, for root motion
  const anim::ClipDef* keys = nullptr;  // the clip set's bone keys of this name
  float writtenTime = 0;  // `time` as last set here; anything else means the game set it
};

class Animation final : public Behaviour {
 public:
  std::vector<AnimationClipData> clips;
  std::string clip;  // the default clip; the first of `clips` when empty
  // A clip set: its clips are added to `clips` (a record of the same name keeps its own length,
  // speed, wrap mode and events and plays the set's keys stretched to its length).
  std::string clipSet;
  bool playAutomatically = true;
  WrapMode wrapMode = WrapMode::Once;

  // Plays a clip at full weight and stops every other; a clip already playing goes on where it
  // is. False (and a log line) when there is no such clip.
  bool play();
  bool play(std::string_view name);
  // Fades `name` in and every other clip out over `fadeLength` seconds of game time; the others
  // stop once faded out. A clip already playing keeps its time.
  void crossFade(std::string_view name, float fadeLength = 0.3f);
  // Fades one clip towards `targetWeight` without touching the others.
  void blend(std::string_view name, float targetWeight = 1, float fadeLength = 0.3f);
  void stop();
  void stop(std::string_view name);
  bool isPlaying() const;
  bool isPlaying(std::string_view name) const;
  bool hasClip(std::string_view name) const;
  AnimationState* state(std::string_view name);
  const std::vector<AnimationState>& states();

  void awake() override;
  void onEnable() override;

  static void describe(Describe<Animation>& d);

 private:
  friend class AnimationSystem;
  friend class Figure;
  struct PendingEvent {
    int clip;
    int event;
  };
  void ensureStates();
  AnimationState* find(std::string_view name, const char* action);
  void advance(float dt, uint64_t frame);
  void collectEvents(AnimationState& s, double from, double to, bool includeEnd, std::vector<PendingEvent>& out) const;
  void fire(const PendingEvent& e);
  void startState(AnimationState& s);
  void mergeClipSet();
  // The playing clips' pose for `rig` (false when none of them has keys for it).
  bool samplePose(const anim::RigDef& rig, anim::PoseAccumulator& scratch, anim::PoseDeltas& deltas, vec3& root);
  // Described wrappers for event and button bindings.
  void playByName(const std::string& name) { play(name); }
  void crossFadeByName(const std::string& name) { crossFade(name); }
  void stopAll() { stop(); }

  std::vector<AnimationState> states_;
  std::vector<std::string> warned_;
  bool enlisted_ = false;
  const anim::ClipSet* set_ = nullptr;
  std::string mergedSet_;  // the set merged into `clips`
};

}  // namespace platform

#pragma once

namespace game {

// Implemented by the screens that offer a rewarded video; each grants its own reward.
// The implementer is a scene component: the facade keeps it by reference, so a screen that
// has gone by the time the video pays out is skipped rather than called.
class RewardedVideoListenrer {
 public:
  virtual ~RewardedVideoListenrer() = default;
  virtual void RewardedVideoComplete() = 0;
};

}  // namespace game

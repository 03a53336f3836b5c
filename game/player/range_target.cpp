/*
 * Keeps a target's logical state apart from its pose. raise(), lower() and Damage() change
 * `standing` at once, while update() swings the hinge towards the matching angle and slides a
 * standing target back and forth.
 */
#include "game/player/range_target.h"

#include <cmath>

#include "game/player/range_lane.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace game {

using namespace platform;

void RangeTarget::awake() {
  home_ = transform().localPosition();
  standing = startUp;
  angle_ = standing ? upAngle : downAngle;
  transform().setLocalEulerAngles({angle_, 0, 0});
}

// The slide starts over from home, so a moving target that fell half-way jumps back to its start
// on the next update.
void RangeTarget::raise() {
  standing = true;
  along_ = 0;
  direction_ = 1;
}

void RangeTarget::lower() { standing = false; }

// The amount is ignored: one hit of any strength fells the target. `standing` is cleared before
// the lane is told, so several projectiles of one shot count as a single knockdown.
void RangeTarget::Damage(float) {
  if (!standing) return;
  standing = false;
  ++knockdowns;
  if (lane) lane->targetDown(*this);
}

void RangeTarget::update() {
  const float dt = Time::deltaTime();
  // It swings up or down over about a fifth of a second.
  angle_ = math::moveTowards(angle_, standing ? upAngle : downAngle, 450 * dt);
  transform().setLocalEulerAngles({angle_, 0, 0});
  const float span = glm::length(travel);
  if (!standing || span <= 0) return;
  // Dividing by the span turns metres into a fraction of the path: with a 4 m travel, speed 2 and
  // dt 0.1, along_ moves by 0.05.
  along_ += direction_ * travelSpeed * dt / span;
  if (along_ >= 1) {
    along_ = 1;
    direction_ = -1;
  } else if (along_ <= 0) {
    along_ = 0;
    direction_ = 1;
  }
  transform().setLocalPosition(home_ + travel * along_);
}

void RangeTarget::describe(Describe<RangeTarget>& d) {
  d.field("travel", &RangeTarget::travel)
      .field("travelSpeed", &RangeTarget::travelSpeed)
      .field("upAngle", &RangeTarget::upAngle)
      .field("downAngle", &RangeTarget::downAngle)
      .field("startUp", &RangeTarget::startUp)
      .field("standing", &RangeTarget::standing)
      .field("knockdowns", &RangeTarget::knockdowns)
      .method("Damage", &RangeTarget::Damage)
      .method("raise", &RangeTarget::raise)
      .method("lower", &RangeTarget::lower);
}

}  // namespace game

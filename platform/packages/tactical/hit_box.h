#pragma once
// A body part that takes hits for its character: it sits on a collider's object (a bone of the
// figure) and hands every "Damage" it receives to the character's TacticalHealth, multiplied by
// its part's factor (a head shot counts more than a hand).
//
// A "Damage" message sent upwards from the struck collider reaches the hit box first and then
// the health on the character's root: the health takes the hit box's multiplied amount and lets
// the same message pass when it arrives there, so one shot is counted once.
//
// Scene data:
//   - type: HitBox
//     part: Head              # Head, Torso or Limb (for reading; the factor is what counts)
//     multiplier: 2.5
//     health: "@gangster:TacticalHealth"   # empty = the nearest TacticalHealth above
#include <span>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {

class TacticalHealth;

enum class BodyPart { Head, Torso, Limb };
inline std::span<const EnumName> enumNames(BodyPart) {
  static const EnumName names[] = {{"Head", 0}, {"Torso", 1}, {"Limb", 2}};
  return names;
}

class HitBox final : public Behaviour {
 public:
  BodyPart part = BodyPart::Torso;
  float multiplier = 1.0f;
  Ref<TacticalHealth> health;

  // The health this part reports to (found above it on first use when not set); null when none.
  TacticalHealth* healthComponent();

  // Message "Damage" (float): the hit on this part.
  void Damage(float amount);
  // Message "HasPlayerFiredGrenade" (bool): passed on to the health.
  void HasPlayerFiredGrenade(bool byPlayer);

  static void describe(Describe<HitBox>& d);
};

}  // namespace platform

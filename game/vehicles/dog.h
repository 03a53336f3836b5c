#pragma once
// Per-model data of one companion big cat: its bark clip and the jaw its mouth attachment hangs
// from.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class Dog : public platform::Behaviour {
 public:
  std::string barkingAnimation;               // the clip played for a bark ("roar" on the shipped cats)
  platform::Ref<platform::Transform> jawTransform;  // where the mouth attachment hangs
  std::vector<platform::Ref<platform::GameObject>> jawthings;  // kept for the scenes; nothing reads it

  // The jaw: `jawTransform`, or else the "Jaw" bone of the figure on this object. The bones are
  // built when the figure first loads, so a template cannot point at them; the bone is the jaw
  // every shipped cat means.
  platform::Transform* jaw() const;

  static void describe(platform::Describe<Dog>& d);
};

}  // namespace game

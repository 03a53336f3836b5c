#pragma once
// A "Damage" receiver that counts what reaches it: practice targets, test fixtures.
//
// Scene data:
//   - type: DamageCounter
//     label: "@target_text:Text"   # optional: shows "hits N"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {

namespace ui {
class Text;
}  // namespace ui
class GameObject;

class DamageCounter final : public Behaviour {
 public:
  Ref<ui::Text> label;
  int hits = 0;
  int meleeHits = 0;
  float totalDamage = 0;
  float lastAmount = 0;
  Ref<GameObject> lastAttacker;

  void Damage(float amount);
  static void describe(Describe<DamageCounter>& d);
};

}  // namespace platform

#pragma once
// The health of an enemy helicopter. At zero health its vehicle is taken away at once, the body
// left behind drops (a rigid body of 500 kg) and blows up, and 3 s later the level counts one
// objective and one vehicle objective. What damages it is wired in the scene (ApplyDamadge).
//
// Scene data:
//   - type: HelicopterHealthScript
//     helicopterHealth: 200
//     Explosion: "@blast"     # shown at the destruction
//     flush: "@gunFlash"      # the gun flash stratFlush shows for 0.5 s
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class HelicopterHealthScript final : public platform::Behaviour {
 public:
  float helicopterHealth = 200;
  bool helicopterDestroy = false;
  platform::Ref<platform::GameObject> WheelObject;
  platform::Ref<platform::GameObject> Explosion;
  float radius = 5;
  float power = 10;
  platform::Ref<platform::GameObject> flush;

  void ApplyDamadge(float damadge);
  void stratFlush();
  void WaitToDestroy();
  void WaitToDestroyFlush();

  void update() override;
  static void describe(platform::Describe<HelicopterHealthScript>& d);
};

}  // namespace game

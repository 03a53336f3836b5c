#pragma once
// Spins its node about a local axis at `rate` turns per second of game time, from the pose it
// was loaded in (a helicopter's main and tail rotors, a fan). Disable it to stop the blades.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class Rotor : public Behaviour {
 public:
  float rate = 4;           // turns per second; negative turns the other way
  vec3 axis{0, 1, 0};       // local axis

  // Current turn from the loaded pose, degrees in [0, 360).
  float angle() const { return angle_; }

  void awake() override;
  void lateUpdate() override;

  static void describe(Describe<Rotor>& d);

 private:
  quat rest_{1, 0, 0, 0};
  vec3 unitAxis_{0, 1, 0};
  float angle_ = 0;
};

}  // namespace platform

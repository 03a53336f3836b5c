/*
 * Turns the named controls into pedals and eased steering, and solves the drive curve for its
 * launch acceleration. For each pedal the strongest of button, trigger and axis wins. The caller
 * owns the steering value that carries over between frames.
 */
#include "platform/packages/driving/drive_input.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"

namespace platform::driving {

DrivePedals readDrivePedals(float& steer, float steerSpeed, float steerReturnSpeed, float dt) {
  DrivePedals p;
  p.throttle = std::max({Input::getButton("Accelerate") ? 1.0f : 0.0f, Input::getAxisRaw("Xbox R Trigger"),
                         std::max(0.0f, Input::getAxisRaw("Vertical"))});
  p.brake = std::max({Input::getButton("Brake") ? 1.0f : 0.0f, Input::getAxisRaw("Xbox L Trigger"),
                      std::max(0.0f, -Input::getAxisRaw("Vertical"))});
  float keys = (Input::getButton("Steer Right") ? 1.0f : 0.0f) - (Input::getButton("Steer Left") ? 1.0f : 0.0f);
  float stick = Input::getAxisRaw("Horizontal");
  float target = std::abs(stick) > std::abs(keys) ? stick : keys;
  // Digital steering eases in and snaps back; a stick's value is followed as fast.
  bool returning = std::abs(target) < std::abs(steer) || target * steer < 0;
  // Reversing counts as returning until zero is crossed: from 0.5 towards -1 the steering moves at
  // steerReturnSpeed first, then at steerSpeed.
  float rate = (returning ? steerReturnSpeed : steerSpeed) * dt;
  steer = target > steer ? std::min(target, steer + rate) : std::max(target, steer - rate);
  p.steer = steer;
  p.handbrake = Input::getButton("Handbrake");
  return p;
}

float launchAcceleration(float vmax, float to, float seconds) {
  // Since dv/dt = a(v), seconds = integral / a0; the integral is summed by the midpoint rule. `to`
  // must stay below vmax, where the divisor reaches zero. A top speed of 160 km/h with 100 km/h in
  // 6 s gives about 4.96 m/s².
  float integral = 0;
  const int n = 200;
  for (int i = 0; i < n; ++i) {
    float x = (static_cast<float>(i) + 0.5f) / n * to / vmax;
    integral += (to / n) / (1 - x * x * x);
  }
  return integral / seconds;
}

}  // namespace platform::driving

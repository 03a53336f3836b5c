#pragma once
// The player's driving controls as one frame's pedals and steering, shared by the car and the
// bike: the named controls (Accelerate, Brake, Steer Left/Right, Handbrake), the gamepad
// triggers and the stick. Keys steer in and back out at the given rates; a stick is followed.
namespace platform::driving {

struct DrivePedals {
  float throttle = 0;
  float brake = 0;
  float steer = 0;
  bool handbrake = false;
};

// `steer` holds the eased steering between frames.
DrivePedals readDrivePedals(float& steer, float steerSpeed, float steerReturnSpeed, float dt);

// The launch acceleration a0 of the drive curve a(v) = a0 (1 − (v/vmax)³) that reaches `to`
// (m/s) from a standstill in `seconds`, for a top speed of `vmax` m/s.
float launchAcceleration(float vmax, float to, float seconds);

}  // namespace platform::driving

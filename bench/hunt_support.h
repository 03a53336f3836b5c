#pragma once
// What the benchmarks of armed characters share: a wrapper that times a system's phases, a gun
// that only makes noise, and the player running laps of a street square.
#include <chrono>
#include <cmath>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/packages/npc/attack_handler.h"
#include "platform/packages/npc/npc_brain.h"
#include "platform/packages/npc/npc_registry.h"

namespace bench_support {

// Times every phase of a wrapped system.
struct Timed final : platform::System {
  platform::System& inner;
  double seconds = 0;
  explicit Timed(platform::System& s) : inner(s) {}
  template <class F>
  void time(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  void physicsStep(float dt) override { time([&] { inner.physicsStep(dt); }); }
  void input() override { time([&] { inner.input(); }); }
  void presentation() override { time([&] { inner.presentation(); }); }
  void render() override { time([&] { inner.render(); }); }
  void endOfFrame() override { time([&] { inner.endOfFrame(); }); }
  void sceneUnloading() override { inner.sceneUnloading(); }
};

// A gun that only makes noise: every call is a shot the registry's characters hear.
struct NoisyGun final : platform::Behaviour, platform::AttackHandler {
  int shots = 0;
  void Fire() override {
    ++shots;
    if (auto* brain = getComponent<platform::NPCBrain>(); brain && brain->registry)
      brain->registry->shotFired(transform().position(), &transform(), brain->faction);
  }
};

// Runs the player at 4 m/s round the square of streets x, z = ±half.
struct SquareRunner final : platform::Behaviour {
  float half = 15;
  float along = 0;
  void update() override {
    along += 4.0f * platform::Time::deltaTime();
    const float side = 2 * half;
    float s = std::fmod(along, 4 * side);
    platform::vec3 p;
    if (s < side) p = {-half + s, 0, -half};
    else if (s < 2 * side) p = {half, 0, -half + (s - side)};
    else if (s < 3 * side) p = {half - (s - 2 * side), 0, half};
    else p = {-half, 0, half - (s - 3 * side)};
    transform().setPosition(p);
  }
};

}  // namespace bench_support

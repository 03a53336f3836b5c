// The animation step for a crowd, headless: 200 humanoid figures on the shipped rig, each with
// the shipped graph (locomotion blended by speed, half of them aiming on the upper-body layer),
// both hands on IK goals and the head looking at a point. Target: at most 1 ms a frame.
// The floor, measured in the same run, is the bare write of the same bones' local rotations and
// positions that posing ends with.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/anim/anim_data.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/anim/figure.h"
#include "platform/anim/module.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

using namespace platform;

namespace {

constexpr int kFigures = 200;

// Holds a weapon: both hands on grips in front of the chest, the head on a point ahead.
struct Grip : Behaviour, AnimatorIKReceiver {
  void onAnimatorIK(int) override {
    auto* a = getComponent<Animator>();
    vec3 p = transform().position();
    vec3 f = transform().forward();
    a->setIKPosition(AvatarIKGoal::RightHand, p + f * 0.45f + vec3(0.1f, 1.35f, 0));
    a->setIKPosition(AvatarIKGoal::LeftHand, p + f * 0.35f + vec3(-0.05f, 1.3f, 0));
    a->setIKPositionWeight(AvatarIKGoal::RightHand, 1);
    a->setIKPositionWeight(AvatarIKGoal::LeftHand, 1);
    a->setLookAtPosition(p + f * 10.0f + vec3(0, 1.6f, 0));
    a->setLookAtWeight(0.8f);
  }
};

struct Crowd {
  Engine engine;
  AnimationSystem system;
  std::vector<Animator*> animators;
  Crowd() {
    log::setEcho(false);
    anim::registerModule();
    registerType<Grip>();
    Assets::load(PRECINCT_CONTENT_DIR);
    anim::AnimLibrary::setRoot(std::string(PRECINCT_CONTENT_DIR) + "/anims");
    AnimationSystem::reset();
    engine.addSystem(&system, AnimationSystem::kOrder);
    for (int i = 0; i < kFigures; ++i) {
      GameObject* go = GameObject::create("Figure" + std::to_string(i));
      go->transform().setLocalPosition({static_cast<float>(i % 20) * 2, 0, static_cast<float>(i / 20) * 2});
      auto* f = go->addComponent<Figure>();
      f->rig = "humanoid";
      auto* a = go->addComponent<Animator>();
      a->graph = "humanoid";
      go->addComponent<Grip>();
      f->awake();
      a->awake();
      // Speeds across idle, walk and run, so blends sit between every pair of motions.
      a->setFloat("speed", static_cast<float>(i % 9) * 0.55f);
      a->setBool("Aim", i % 2 == 0);
      animators.push_back(a);
    }
    engine.runFrames(30);  // through the first cross-fades
  }
};

void BM_AnimStep200Figures(benchmark::State& state) {
  Crowd crowd;
  for (auto _ : state) crowd.system.presentation();
  state.counters["figures"] = kFigures;
  state.counters["bones"] = static_cast<double>(kFigures) * 17;
}
BENCHMARK(BM_AnimStep200Figures)->Unit(benchmark::kMicrosecond);

void BM_BoneWriteFloor200Figures(benchmark::State& state) {
  Crowd crowd;
  std::vector<Transform*> bones;
  for (Animator* a : crowd.animators) {
    auto* f = a->getComponent<Figure>();
    for (int b = 0; f->bone(b); ++b) bones.push_back(f->bone(b));
  }
  float angle = 0;
  for (auto _ : state) {
    angle += 0.01f;
    quat q = math::euler(angle, 0, 0);
    for (Transform* t : bones) {
      t->setLocalRotation(q);
      t->setLocalPosition(vec3(0, angle, 0));
    }
    benchmark::ClobberMemory();
  }
  state.counters["bones"] = static_cast<double>(bones.size());
}
BENCHMARK(BM_BoneWriteFloor200Figures)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

/*
 * Steps the enlisted clip players, animators and figures once a frame in a fixed order. Players
 * and graphs advance first, then IK handlers run, and figures are posed last, because posing draws
 * on the times, weights and goals set before it. Components join through enlist, which does not
 * look for duplicates, so Animation and Animator each keep a flag against a second entry.
 */
#include "platform/anim/animation_system.h"

#include <vector>

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/figure.h"

namespace platform {
namespace {

std::vector<Ref<Animation>>& players() {
  static std::vector<Ref<Animation>> list;
  return list;
}
std::vector<Ref<Animator>>& animators() {
  static std::vector<Ref<Animator>> list;
  return list;
}

std::vector<Ref<Figure>>& figures() {
  static std::vector<Ref<Figure>> list;
  return list;
}

}  // namespace

void AnimationSystem::enlist(Figure& f) { figures().emplace_back(&f); }
void AnimationSystem::enlist(Animation& a) { players().emplace_back(&a); }
void AnimationSystem::enlist(Animator& a) { animators().emplace_back(&a); }

void AnimationSystem::presentation() {
  const Clock& clock = Engine::current().clock();
  float dt = static_cast<float>(clock.deltaTime);
  // Entries whose object is gone are dropped first; ones merely disabled stay listed and are
  // skipped in the walks.
  std::erase_if(players(), [](const Ref<Animation>& r) { return !r; });
  std::erase_if(animators(), [](const Ref<Animator>& r) { return !r; });
  std::erase_if(figures(), [](const Ref<Figure>& r) { return !r; });
  // Event handlers may start other players; those join next frame. The walks go over copies
  // kept from frame to frame, so a frame allocates nothing for them.
  static std::vector<Ref<Animation>> playing;
  static std::vector<Ref<Animator>> list;
  playing.assign(players().begin(), players().end());
  for (auto& ref : playing) {
    Animation* a = ref.get();
    if (!a || !a->isActiveAndEnabled()) continue;
    Engine::current().guard(a, "animation", [&] { a->advance(dt, clock.frameCount); });
  }
  list.assign(animators().begin(), animators().end());
  for (auto& ref : list) {
    Animator* a = ref.get();
    if (!a || !a->isActiveAndEnabled()) continue;
    Engine::current().guard(a, "animator", [&] { a->advanceGraph(dt); });
  }
  // A second walk, so that IK handlers run after the graphs of the whole list have had their turn.
  for (auto& ref : list) {
    Animator* a = ref.get();
    if (!a || !a->isActiveAndEnabled() || !a->ikPass) continue;
    a->runIKPass();
  }
  for (auto& ref : figures()) {
    Figure* f = ref.get();
    if (!f || !f->isActiveAndEnabled()) continue;
    Animator* animator = f->getComponent<Animator>();
    // A disabled source counts as none, so the figure is not posed from it.
    if (animator && !animator->isActiveAndEnabled()) animator = nullptr;
    Animation* animation = f->getComponent<Animation>();
    if (animation && !animation->isActiveAndEnabled()) animation = nullptr;
    Engine::current().guard(f, "figure", [&] { f->pose(animator, animation); });
  }
}

void AnimationSystem::reset() {
  players().clear();
  animators().clear();
  figures().clear();
}

}  // namespace platform

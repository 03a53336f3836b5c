/*
 * Creates characters from a template while two limits allow it. The start, timed and bulk paths
 * all go through spawnOne, which checks the limits, picks a point, makes the character and links
 * it to its brain and the registry. A place comes free when a character is destroyed or
 * unregistered, but `spawnedTotal` is not lowered then, so a total limit still counts the dead.
 */
#include "platform/packages/npc/npc_spawner.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/packages/npc/npc_brain.h"
#include "platform/packages/npc/npc_registry.h"

namespace platform {

int NPCSpawner::aliveCount() const {
  return static_cast<int>(
      std::count_if(spawnedCharacters.begin(), spawnedCharacters.end(), [](auto& c) { return static_cast<bool>(c); }));
}

void NPCSpawner::unregister(GameObject* character) {
  std::erase_if(spawnedCharacters, [&](const Ref<GameObject>& c) { return !c || c.get() == character; });
}

GameObject* NPCSpawner::spawnOne() {
  std::erase_if(spawnedCharacters, [](const Ref<GameObject>& c) { return !c; });
  if (aliveCount() >= maxAlive) return nullptr;
  if (totalLimit >= 0 && spawnedTotal >= totalLimit) return nullptr;
  if (!characterTemplate) {
    if (!warned_) log::warnf("NPCSpawner on {}: no characterTemplate; it spawns nothing", gameObject().path());
    warned_ = true;
    return nullptr;
  }
  std::vector<Transform*> points;
  for (auto& p : spawnPoints)
    if (p) points.push_back(p.get());
  // Empty points were skipped above, so the turn runs over the live ones: with three of them, a
  // counter of 4 gives index 1.
  Transform& at = points.empty() ? transform() : *points[static_cast<std::size_t>(nextPoint_++ % static_cast<int>(points.size()))];
  GameObject* go = instantiate(*characterTemplate, at.position(), at.rotation());
  if (!go) return nullptr;
  ++spawnedTotal;
  spawnedCharacters.emplace_back(go);
  if (!registry && registry.unset()) registry = findObjectOfType<NPCRegistry>();
  if (auto* brain = go->getComponent<NPCBrain>()) {
    brain->spawned = true;
    brain->spawner = this;
    if (registry) brain->registry = registry;
  }
  if (registry) registry->add(go);
  return go;
}

int NPCSpawner::spawnCharacters() {
  // The loop stops at the first null from spawnOne. With `maxAlive` 5 and two alive it makes
  // three, if the total limit leaves room.
  int made = 0;
  while (spawnOne()) ++made;
  return made;
}

void NPCSpawner::start() {
  if (spawnOnStart) {
    if (spawnInterval > 0) spawnOne();
    else spawnCharacters();
  }
  nextSpawn_ = Time::time() + spawnInterval;
}

void NPCSpawner::update() {
  if (!(spawnInterval > 0) || Time::time() < nextSpawn_) return;
  // The next time counts from now, so a long frame brings one spawn, not a burst. It moves on even
  // when the limits refuse a spawn, so a freed place waits for the next interval.
  nextSpawn_ = Time::time() + spawnInterval;
  spawnOne();
}

void NPCSpawner::describe(Describe<NPCSpawner>& d) {
  d.field("characterTemplate", &NPCSpawner::characterTemplate)
      .field("spawnPoints", &NPCSpawner::spawnPoints)
      .field("maxAlive", &NPCSpawner::maxAlive)
      .field("totalLimit", &NPCSpawner::totalLimit)
      .field("spawnInterval", &NPCSpawner::spawnInterval)
      .field("spawnOnStart", &NPCSpawner::spawnOnStart)
      .field("registry", &NPCSpawner::registry)
      .field("spawnedCharacters", &NPCSpawner::spawnedCharacters)
      .field("spawnedTotal", &NPCSpawner::spawnedTotal)
      .method("spawnCharacters", &NPCSpawner::spawnCharacters)
      .method("spawnOne", &NPCSpawner::spawnOne);
}

}  // namespace platform

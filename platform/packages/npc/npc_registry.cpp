/*
 * Keeps a list of characters and derives from it a cached list of brains, to which shot noises are
 * passed one by one. The methods here that change the list also set a dirty flag, and brains()
 * rebuilds its cache on the next call, so changes to the list belong in these methods. Friends
 * that removeAll takes off wait in a second list until add lists them again, which is also the
 * last step of reAddFriend. References in these lists go empty when their object is gone, so
 * readers test each one before using it.
 */
#include "platform/packages/npc/npc_registry.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/packages/npc/npc_brain.h"

namespace platform {

void NPCRegistry::awake() {
  if (!player && player.unset()) player = GameObject::findWithTag("Player");
}

void NPCRegistry::add(GameObject* character) {
  if (!character) return;
  for (auto& c : characters)
    if (c.get() == character) return;
  characters.emplace_back(character);
  // Listing a kept friend again takes it off the kept list, so a later reAddFriend with a null
  // `who` cannot pick a character that is already back.
  std::erase_if(kept_, [&](const Ref<GameObject>& k) { return k.get() == character; });
  if (auto* brain = character->getComponent<NPCBrain>(); brain && !brain->registry) brain->registry = this;
  brainsDirty_ = true;
}

void NPCRegistry::remove(GameObject* character) {
  std::erase_if(characters, [&](const Ref<GameObject>& c) { return !c || c.get() == character; });
  brainsDirty_ = true;
}

void NPCRegistry::removeFirst() {
  if (characters.empty()) return;
  characters.erase(characters.begin());
  brainsDirty_ = true;
}

void NPCRegistry::removeAll() {
  // The list is emptied before any object is switched off, so code that runs on deactivation and
  // calls add or remove does not disturb this loop.
  auto listed = characters;
  characters.clear();
  brainsDirty_ = true;
  for (auto& c : listed) {
    GameObject* go = c.get();
    if (!go) continue;
    auto* brain = go->getComponent<NPCBrain>();
    go->setActive(false);
    // With a `playerFaction` of 0 nobody is kept: civilians are destroyed like the rest, and so is
    // a character without a brain.
    if (brain && brain->faction == playerFaction && brain->faction != 0) {
      kept_.emplace_back(go);
    } else {
      destroy(go);
    }
  }
}

GameObject* NPCRegistry::reAddFriend(GameObject* who, const vec3& position, const quat& rotation) {
  // Empty references go first, so that front() below yields a friend that still exists.
  std::erase_if(kept_, [](const Ref<GameObject>& k) { return !k; });
  if (!who) {
    if (kept_.empty()) return nullptr;
    who = kept_.front().get();
  }
  who->transform().setPosition(position);
  who->transform().setRotation(rotation);
  who->setActive(true);
  if (auto* agent = who->getComponent<NavMeshAgent>()) {
    agent->setEnabled(true);
    agent->warp(position);
  }
  if (auto* brain = who->getComponent<NPCBrain>()) {
    brain->clearTarget();
    brain->state = NPCState::Patrol;
    brain->setEnabled(true);
  }
  add(who);
  return who;
}

std::vector<GameObject*> NPCRegistry::charactersOfFaction(int faction) const {
  std::vector<GameObject*> out;
  for (auto& c : characters)
    if (GameObject* go = c.get())
      if (auto* b = go->getComponent<NPCBrain>(); b && b->faction == faction) out.push_back(go);
  return out;
}

const std::vector<NPCBrain*>& NPCRegistry::brains() {
  bool lost = false;
  for (auto& r : brainRefs_)
    if (!r) lost = true;
  if (brainsDirty_ || lost) {
    brainRefs_.clear();
    for (auto& c : characters)
      if (GameObject* go = c.get())
        if (auto* b = go->getComponent<NPCBrain>()) brainRefs_.emplace_back(b);
    brainsDirty_ = false;
  }
  // The plain pointers are refilled from the references on each call, so the returned list holds
  // only until the next call and should not be stored.
  brains_.clear();
  for (auto& r : brainRefs_)
    if (NPCBrain* b = r.get()) brains_.push_back(b);
  return brains_;
}

int NPCRegistry::count() const {
  return static_cast<int>(std::count_if(characters.begin(), characters.end(), [](auto& c) { return static_cast<bool>(c); }));
}

void NPCRegistry::shotFired(const vec3& position, Transform* shooter, int shooterFaction) {
  // Copied: a hearer may change the list (a civilian fleeing does not, but game code may). The
  // copy keeps its buffer from shot to shot; a shot heard inside a hearing gets a list of its own.
  std::vector<Ref<NPCBrain>> nested;
  // The outermost shot finds `hearing_` at 0 and uses the shared buffer. A shot fired from inside
  // a hearShot finds 1 or more and uses the local list, because refilling the shared one would
  // pull it from under the outer loop.
  std::vector<Ref<NPCBrain>>& hearers = hearing_ ? nested : hearers_;
  hearers.assign(brains().begin(), brains().end());
  ++hearing_;
  for (auto& h : hearers)
    if (NPCBrain* b = h.get()) b->hearShot(position, shooter, shooterFaction);
  --hearing_;
}

void NPCRegistry::reportShot(const vec3& position, Transform* shooter, int shooterFaction) {
  // Every gunman's every shot comes here: the scene's registry is looked for once, and again
  // only when it is gone or its object is switched off (a scene holds one).
  static Ref<NPCRegistry> scenes;
  NPCRegistry* r = scenes.get();
  if (!r || !r->gameObject().activeInHierarchy()) {
    // When no registry is found the reference stays empty, so the shot goes unheard and the next
    // one searches again.
    r = findObjectOfType<NPCRegistry>();
    scenes = r;
  }
  if (r) r->shotFired(position, shooter, shooterFaction);
}

void NPCRegistry::describe(Describe<NPCRegistry>& d) {
  d.field("playerFaction", &NPCRegistry::playerFaction)
      .field("player", &NPCRegistry::player)
      .field("characters", &NPCRegistry::characters)
      .method("removeAll", &NPCRegistry::removeAll)
      .method("removeFirst", &NPCRegistry::removeFirst);
}

}  // namespace platform

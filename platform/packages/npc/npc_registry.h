#pragma once
// The scene's list of non-player characters. Brains join it when they start (or when a spawner
// makes them); the game removes the dead. It knows the player and the player's faction, carries
// the shot noises brains hear, and can clear the streets at once: removeAll hides and destroys
// every listed character except the player's friends, which it keeps hidden so reAddFriend can
// bring them back.
//
// Scene data:
//   - type: NPCRegistry
//     playerFaction: 1
//     player: "@player"      # empty = the object tagged "Player"
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {

class NPCBrain;

class NPCRegistry final : public Behaviour {
 public:
  int playerFaction = 1;
  Ref<GameObject> player;
  std::vector<Ref<GameObject>> characters;

  // Adds a character once (a second add does nothing).
  void add(GameObject* character);
  // Takes a character off the list; the character itself is left alone.
  void remove(GameObject* character);
  // Takes the first entry off the list.
  void removeFirst();
  // Hides and destroys every listed character (friends of the player are hidden and kept), then
  // empties the list.
  void removeAll();
  // Brings a kept friend back: shown at `position` and `rotation`, standing on the navmesh, its
  // brain enabled and calm, listed again. With `who` null, the first friend removeAll kept.
  // Null when there is nobody to bring back.
  GameObject* reAddFriend(GameObject* who, const vec3& position, const quat& rotation);
  // The friends removeAll kept.
  const std::vector<Ref<GameObject>>& keptFriends() const { return kept_; }

  // Listed characters whose brain is of `faction`.
  std::vector<GameObject*> charactersOfFaction(int faction) const;
  // The brains of the listed characters still in the scene (refreshed when the list changes).
  const std::vector<NPCBrain*>& brains();
  int count() const;

  // A shot at `position` by `shooter` (of `shooterFaction`; the player's faction for the
  // player): every listed brain that is close enough hears it.
  void shotFired(const vec3& position, Transform* shooter, int shooterFaction);
  // The same on the scene's registry, when there is one.
  static void reportShot(const vec3& position, Transform* shooter, int shooterFaction);

  void awake() override;

  static void describe(Describe<NPCRegistry>& d);

 private:
  std::vector<Ref<GameObject>> kept_;
  std::vector<NPCBrain*> brains_;
  std::vector<Ref<NPCBrain>> hearers_;  // shotFired's copy of the brains, kept between shots
  int hearing_ = 0;                     // shotFired calls under way
  std::vector<Ref<NPCBrain>> brainRefs_;
  bool brainsDirty_ = true;
};

}  // namespace platform

#pragma once
// How long-lived components find each other. Each helper follows the rule that a reference
// to a destroyed object counts as absent, so a cache from an unloaded scene is found again.
#include "platform/core/game_object.h"

namespace platform::instances {

// Find on first access: the cached component, or the first live one in the loaded scenes.
template <class T>
T* findOnFirstAccess(Ref<T>& cache) {
  if (!cache) cache = findObjectOfType<T>();
  return cache.get();
}

// As above, and the found component's object survives scene loads.
template <class T>
T* findAndKeep(Ref<T>& cache) {
  if (!cache) {
    cache = findObjectOfType<T>();
    if (T* found = cache.get()) dontDestroyOnLoad(&found->gameObject());
  }
  return cache.get();
}

// Keep the first, destroy duplicates: call when the component's object is first loaded.
// Returns false when `self` is a duplicate; its object is then on its way out.
template <class T>
bool keepFirst(Ref<T>& registered, T& self) {
  if (!registered) {
    registered = &self;
    dontDestroyOnLoad(&self.gameObject());
    return true;
  }
  if (&registered->gameObject() != &self.gameObject()) {
    destroy(&self.gameObject());
    return false;
  }
  return true;
}

// Register when shown / on entry / when loaded: the registration itself is an assignment;
// clearing only clears a registration that still names `self`.
template <class T>
void registerSelf(Ref<T>& slot, T& self) {
  slot = &self;
}
template <class T>
void clearIfSelf(Ref<T>& slot, const T& self) {
  if (slot.get() == &self) slot.reset();
}

}  // namespace platform::instances

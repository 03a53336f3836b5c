#pragma once
// A scene component found by type on first access and cached per type. The cache follows the
// engine's rule for destroyed objects, so after a scene change the new scene's one is found.
#include <mutex>

#include "platform/core/component.h"
#include "platform/core/instance_patterns.h"

namespace game {

template <class T>
class Singleton : public platform::Behaviour {
 public:
  // The first live T in the loaded scenes (cached); null when there is none.
  static T* Instance() {
    std::lock_guard<std::mutex> hold(m_Lock);
    return platform::instances::findOnFirstAccess(m_Instance);
  }

 protected:
  Singleton() = default;

  // Everything runs on the main thread; the lock only keeps the lookup whole should that change.
  static inline std::mutex m_Lock;
  static inline platform::Ref<T> m_Instance;
};

}  // namespace game

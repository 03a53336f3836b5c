#pragma once
// Components attach to scene objects. Behaviour adds the enabled switch and the lifecycle the
// engine calls in its fixed frame order (see engine.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"

namespace platform {

class GameObject;
class Transform;
struct Collider;
struct Collision;
struct ControllerColliderHit;

class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  const TypeInfo& typeInfo() const { return *type_; }
  const std::string& name() const;
  bool compareTag(std::string_view tag) const;
  // Destroyed this frame: finds no longer see it, it goes at the end of the frame.
  bool destroyPending() const { return destroyPending_; }

  // (G defers the lookup to where the call is made, by which time GameObject is complete.)
  template <class T, class G = GameObject>
  T* getComponent() const {
    return static_cast<G*>(owner_)->template getComponent<T>();
  }

  // Component types override the hooks they need; the engine calls the others never again.
  virtual void awake() {}
  virtual void onDestroy() {}

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Engine;
  friend void destroy(Component*, float);
  friend class Behaviour;
  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool awoken_ = false;
  bool destroyPending_ = false;
};

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const { return activeAndEnabled_; }

  // Lifecycle, in the engine's frame order. The defaults mark the hook as unused so the
  // engine stops calling it; an override keeps it.
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  virtual void update() { hooks_ &= ~kUpdate; }
  virtual void fixedUpdate() { hooks_ &= ~kFixedUpdate; }
  virtual void lateUpdate() { hooks_ &= ~kLateUpdate; }
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter(Collision&) {}
  virtual void onCollisionStay(Collision&) {}
  virtual void onCollisionExit(Collision&) {}
  // A character mover on this object touched a collider during move().
  virtual void onControllerColliderHit(ControllerColliderHit&) {}
  // A joint on this object broke; the joint component is destroyed after this call.
  virtual void onJointBreak(float /*breakForce*/) {}

  // Routines hosted here stop when the object is hidden or destroyed (not when disabled).
  RoutineHandle startRoutine(Routine routine);
  // Starts a described method that returns a Routine, by name.
  RoutineHandle startRoutine(std::string_view method, Variant arg = {});
  void stopRoutine(RoutineHandle handle);
  void stopAllRoutines();

  // Scheduled calls by name (described methods); they run while hidden and end with the host.
  void invoke(std::string_view method, float delay);
  void invokeRepeating(std::string_view method, float delay, float period);
  void cancelInvoke();
  void cancelInvoke(std::string_view method);
  bool isInvoking() const;
  bool isInvoking(std::string_view method) const;

 protected:
  Behaviour() = default;

 private:
  friend class Engine;
  friend class GameObject;
  enum : uint8_t { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4 };
  bool enabled_ = true;
  bool activeAndEnabled_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  uint8_t hooks_ = kUpdate | kFixedUpdate | kLateUpdate;
  // Where the engine keeps this behaviour, so that destroying it costs the same in a scene of
  // any size: its places in the update, lateUpdate and fixedUpdate lists (none: not listed)...
  static constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);
  std::size_t hookIndex_[3] = {kNotListed, kNotListed, kNotListed};
  // ...and the routines it hosts that have not ended.
  std::vector<uint64_t> routineIds_;
};

}  // namespace platform

#pragma once
// Scene objects: a name, tag, layer and active switch, a Transform and a list of components.
// The engine owns every object; code keeps Ref<GameObject>, never a raw pointer across frames.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/transform.h"

namespace platform {

class Template;

class GameObject final : public Object {
 public:
  ~GameObject() override;

  // Creates an object in the active scene (under `parent` when given); it is active at once.
  static GameObject* create(std::string name, Transform* parent = nullptr);

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l);
  // The id the scene file gave the object ("@id" references), empty when none.
  const std::string& sceneId() const { return sceneId_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);

  Transform& transform() const { return *transform_; }
  // "/Canvas/Dialog/OK": every ancestor's name from the scene root.
  std::string path() const;
  int sceneHandle() const { return sceneHandle_; }

  template <class T>
  T* addComponent() {
    auto owned = std::unique_ptr<T>(new T());
    T* raw = owned.get();
    attach(std::move(owned), typeInfoOf<T>());
    return raw;
  }
  Component* addComponent(const TypeInfo& type);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* getComponent(const TypeInfo& type) const;
  Component* getComponent(std::string_view typeName) const;

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = componentAs<T>(c.get()); t && !c->destroyPending_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = componentAs<T>(c.get()); t && !c->destroyPending_) out.push_back(t);
    return out;
  }
  // The component as a T, or null. A final type is told by its registry entry, one pointer
  // test: every component is attached with the entry of its own type, so this says what
  // dynamic_cast says, which walks the bases comparing type names (the interface layout and
  // the finds ask it thousands of times a frame).
  template <class T>
  static T* componentAs(Component* c) {
    if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>)
      return &c->typeInfo() == &typeInfoOf<T>() ? static_cast<T*>(c) : nullptr;
    else
      return dynamic_cast<T*>(c);
  }
  // This object and its descendants, depth first; inactive ones only when asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    visit(includeInactive, [&](const GameObject& o) {
      if (!found) found = o.getComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    visit(includeInactive, [&](const GameObject& o) {
      for (T* t : o.getComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  // This object and its ancestors, nearest first.
  template <class T>
  T* getComponentInParent(bool includeInactive = false) const {
    for (const GameObject* o = this; o; o = o->parentObject())
      if (includeInactive || o->activeInHierarchy())
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInParent(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const GameObject* o = this; o; o = o->parentObject())
      if (includeInactive || o->activeInHierarchy())
        for (T* t : o->getComponents<T>()) out.push_back(t);
    return out;
  }
  GameObject* parentObject() const;

  // Named messages: every component of the receiving objects that describes `method` gets
  // the call; nobody answering is fine. Hidden objects receive nothing.
  void sendMessage(std::string_view method, const Variant& arg = {});
  void sendMessageUpwards(std::string_view method, const Variant& arg = {});
  void broadcastMessage(std::string_view method, const Variant& arg = {});

  // Finds an active object by name, or by path "/Canvas/Dialog" or "Canvas/Dialog".
  static GameObject* find(std::string_view nameOrPath);
  static GameObject* findWithTag(std::string_view tag);
  static std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag);

 private:
  friend class Engine;
  friend class Transform;
  friend class SceneBuilder;
  friend void destroy(GameObject*, float);
  friend void destroy(Component*, float);
  friend Component* detail::attachNew(GameObject&, Component*, const TypeInfo&);
  GameObject();
  void attach(std::unique_ptr<Component> c, const TypeInfo& type);
  // Depth first; `f` returns false to stop the walk.
  template <class F>
  void visit(bool includeInactive, F&& f) const {
    visitImpl(includeInactive, f);
  }
  template <class F>
  bool visitImpl(bool includeInactive, F& f) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!f(*this)) return false;
    for (Transform* child : transform_->children_)
      if (!child->gameObject().visitImpl(includeInactive, f)) return false;
    return true;
  }
  void deliver(std::string_view method, const Variant& arg);

  std::string name_;
  std::string tag_ = "Untagged";
  std::string sceneId_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyPending_ = false;
  int sceneHandle_ = 0;
  std::size_t engineIndex_ = 0;  // its place in the engine's table of objects
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

// Objects of the loaded scenes (the active one and the survivors), in scene order.
template <class T>
T* findObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> findObjectsOfType(bool includeInactive = false);

// Copies a template (or a live object) into the active scene; references inside the copy
// point at the copy. The copy's awake and onEnable run before this returns.
GameObject* instantiate(const Template& tpl, Transform* parent = nullptr);
GameObject* instantiate(const Template& tpl, const vec3& position, const quat& rotation, Transform* parent = nullptr);
GameObject* instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* instantiate(const GameObject& original, const vec3& position, const quat& rotation,
                        Transform* parent = nullptr);
// Destruction happens at the end of the frame (after `delay` seconds of game time when given).
void destroy(GameObject* object, float delay = 0);
void destroy(Component* component, float delay = 0);
// The object (a scene root, or the root of the given object) survives scene loads.
void dontDestroyOnLoad(GameObject* object);

}  // namespace platform

namespace platform {
namespace detail {
// Visits objects of the loaded scenes in scene order until `f` returns false (`f` must not change the hierarchy).
void forEachObject(bool includeInactive, const std::function<bool(GameObject&)>& f);
// Counts what could let a find see something it did not: a component added, an object shown,
// an object put into a scene or under another parent. Only goes up, over every engine made.
uint64_t findableChanges();
void noteFindableChange();
}  // namespace detail

template <class T>
T* findObjectOfType(bool includeInactive) {
  // A miss stays a miss until one of those changes: the same search again would walk the whole
  // city for nothing (an Instance asked for every frame in a scene that has none).
  static uint64_t missedAt[2] = {~uint64_t(0), ~uint64_t(0)};
  uint64_t& missed = missedAt[includeInactive ? 1 : 0];
  const uint64_t now = detail::findableChanges();
  if (missed == now) return nullptr;
  T* found = nullptr;
  detail::forEachObject(includeInactive, [&](GameObject& o) {
    found = o.getComponent<T>();
    return found == nullptr;
  });
  if (!found) missed = now;
  return found;
}

template <class T>
std::vector<T*> findObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  detail::forEachObject(includeInactive, [&](GameObject& o) {
    for (T* t : o.getComponents<T>()) out.push_back(t);
    return true;
  });
  return out;
}
}  // namespace platform

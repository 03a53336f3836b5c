/*
 * Implements scene objects and their components: switching them on and off, messaging, searching,
 * destroying and copying. Objects keep their own flags and component lists, while the current
 * Engine handles waking, routines, timers and the destroy queues. Messages and searches walk the
 * hierarchy; destroy only marks or queues, so the memory outlives the call. Copying a live object
 * builds the whole tree of blank copies first and fills in their fields afterwards, inside one
 * engine batch.
 */
#include "platform/core/game_object.h"

#include <algorithm>
#include <map>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace platform {

// ---------------------------------------------------------------- Component / Behaviour

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }
bool Component::compareTag(std::string_view tag) const { return owner_->compareTag(tag); }

// The flag is stored in any case, but the engine hears of it only once the behaviour has awoken
// and its object is active in the hierarchy. Until then enabled_ merely waits; attach, for one,
// reads it after waking the component.
void Behaviour::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!awoken_ || !owner_->activeInHierarchy()) return;
  Engine& e = Engine::current();
  if (on && !activeAndEnabled_) e.enableBehaviour(*this);
  else if (!on && activeAndEnabled_) e.disableBehaviour(*this);
}

RoutineHandle Behaviour::startRoutine(Routine routine) { return Engine::current().startRoutine(*this, std::move(routine)); }

// A routine is recognised by the engine's list growing during the call. With 3 routines before and
// 4 after, the handle takes the id of the last one; a method that starts two yields the last
// entry. No growth, or no such method, gives an empty handle.
RoutineHandle Behaviour::startRoutine(std::string_view method, Variant arg) {
  const MethodInfo* m = typeInfo().findMethod(method);
  if (!m) {
    log::errorf("startRoutine: {} has no method {}", typeInfo().name, method);
    return {};
  }
  auto& e = Engine::current();
  std::size_t before = e.routines_.size();
  m->call(this, arg);
  return e.routines_.size() > before ? RoutineHandle{e.routines_.back().id} : RoutineHandle{};
}

void Behaviour::stopRoutine(RoutineHandle handle) {
  if (handle) Engine::current().stopRoutine(handle.id);
}
void Behaviour::stopAllRoutines() { Engine::current().stopRoutinesOf(*this); }

void Behaviour::invoke(std::string_view method, float delay) { Engine::current().schedule(*this, method, delay, 0, false); }
void Behaviour::invokeRepeating(std::string_view method, float delay, float period) {
  Engine::current().schedule(*this, method, delay, period, true);
}
void Behaviour::cancelInvoke() { Engine::current().cancelScheduled(*this, {}); }
void Behaviour::cancelInvoke(std::string_view method) {
  if (!method.empty()) Engine::current().cancelScheduled(*this, method);
}
bool Behaviour::isInvoking() const { return Engine::current().isScheduled(*this, {}); }
bool Behaviour::isInvoking(std::string_view method) const { return !method.empty() && Engine::current().isScheduled(*this, method); }

namespace detail {
void startRoutineOn(void* self, const TypeInfo&, Routine&& r) {
  auto* b = dynamic_cast<Behaviour*>(static_cast<Component*>(self));
  if (!b) throw BadArgument("only behaviours host routines");
  b->startRoutine(std::move(r));
}
}  // namespace detail

// ---------------------------------------------------------------- GameObject

GameObject::GameObject() = default;
GameObject::~GameObject() {
  // Components go in reverse order of addition; the Transform (first) goes last.
  while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::create(std::string name, Transform* parent) {
  Engine& e = Engine::current();
  GameObject* o = e.newObject(std::move(name), parent);
  e.refreshActive(*o);
  return o;
}

void GameObject::setLayer(int l) {
  if (l == layer_) return;
  layer_ = l;
  if (Engine::exists()) Engine::current().layerChanged(*this);
}

void GameObject::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  Engine::current().refreshActive(*this);
}

GameObject* GameObject::parentObject() const {
  return transform_->parent_ ? &transform_->parent_->gameObject() : nullptr;
}

std::string GameObject::path() const {
  std::string p = "/" + name_;
  for (Transform* t = transform_->parent_; t; t = t->parent_) p = "/" + t->gameObject().name_ + p;
  return p;
}

void GameObject::attach(std::unique_ptr<Component> c, const TypeInfo& type) {
  // Misses remembered by findObjectOfType hold only while this counter stands still; without the
  // step, a search that failed before would keep returning null for the new component.
  detail::noteFindableChange();
  Component* raw = c.get();
  raw->owner_ = this;
  raw->type_ = &type;
  components_.push_back(std::move(c));
  if (activeInHierarchy_) {
    Engine& e = Engine::current();
    e.wakeComponent(*raw);
    // The conditions are tested after waking, not before: code run by wakeComponent may hide the
    // object, disable the behaviour or already have enabled it.
    if (auto* b = dynamic_cast<Behaviour*>(raw); b && b->enabled_ && !b->activeAndEnabled_ && activeInHierarchy_)
      e.enableBehaviour(*b);
  }
}

Component* GameObject::addComponent(const TypeInfo& type) {
  if (!type.create) throw std::runtime_error("component type " + type.name + " cannot be created by name");
  return type.create(*this);
}

namespace detail {
Component* attachNew(GameObject& object, Component* owned, const TypeInfo& type) {
  object.attach(std::unique_ptr<Component>(owned), type);
  return owned;
}
}  // namespace detail

Component* GameObject::getComponent(const TypeInfo& type) const {
  for (auto& c : components_)
    if (!c->destroyPending_ && c->typeInfo().isA(type)) return c.get();
  return nullptr;
}

Component* GameObject::getComponent(std::string_view typeName) const {
  for (auto& c : components_)
    if (!c->destroyPending_ && c->typeInfo().isA(typeName)) return c.get();
  return nullptr;
}

// A handler may destroy this object or add components to it. The Ref is tested before each step to
// stop after a destruction, and the loop uses an index because a growing vector would invalidate
// iterators; components added on the way are reached too.
void GameObject::deliver(std::string_view method, const Variant& arg) {
  if (!activeInHierarchy_) return;
  Ref<GameObject> self(this);
  for (std::size_t i = 0; i < components_.size() && self; ++i) {
    Component* c = components_[i].get();
    const MethodInfo* m = c->typeInfo().findMethod(method);
    if (!m) continue;
    std::string site = "message " + std::string(method);
    Engine::current().guard(c, site.c_str(), [&] {
      // A message sent without an argument carries monostate and passes. Any other value for a
      // method of arity 0 is an error, thrown inside the guarded call like an exception from the
      // method itself.
      if (m->arity == 0 && !std::holds_alternative<std::monostate>(arg))
        throw BadArgument(std::string("message ") + std::string(method) + " takes no argument, got " + variantTypeName(arg));
      m->call(c, arg);
    });
  }
}

void GameObject::sendMessage(std::string_view method, const Variant& arg) { deliver(method, arg); }

// The chain is fixed before the first delivery, so a handler that moves an object to another
// parent does not change who is called. The Refs drop objects destroyed meanwhile.
void GameObject::sendMessageUpwards(std::string_view method, const Variant& arg) {
  std::vector<Ref<GameObject>> chain;
  for (GameObject* o = this; o; o = o->parentObject()) chain.emplace_back(o);
  for (auto& r : chain)
    if (GameObject* o = r.get()) o->deliver(method, arg);
}

void GameObject::broadcastMessage(std::string_view method, const Variant& arg) {
  std::vector<Ref<GameObject>> all;
  visit(false, [&](const GameObject& o) {
    all.emplace_back(const_cast<GameObject*>(&o));
    return true;
  });
  for (auto& r : all)
    if (GameObject* o = r.get()) o->deliver(method, arg);
}

namespace {
// Matches the first name against roots only: "/Canvas/Dialog/OK" gives head "Canvas" and looks up
// "Dialog/OK" below it, while "/Canvas" is the root itself. When the rest is missing under one
// root the walk goes on, so another root of the same name gets its turn.
GameObject* findByPath(std::string_view path, bool includeInactive) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  GameObject* found = nullptr;
  detail::forEachObject(includeInactive, [&](GameObject& o) {
    if (o.parentObject() || o.name() != head) return true;
    if (slash == std::string_view::npos) {
      found = &o;
      return false;
    }
    Transform* t = o.transform().find(path.substr(slash + 1));
    if (t && (includeInactive || t->gameObject().activeInHierarchy())) {
      found = &t->gameObject();
      return false;
    }
    return true;
  });
  return found;
}
}  // namespace

GameObject* GameObject::find(std::string_view nameOrPath) {
  // Any slash makes it a path starting at a root, so an object whose own name contains a slash is
  // not found by it. A plain name matches at any depth.
  if (nameOrPath.find('/') != std::string_view::npos) return findByPath(nameOrPath, false);
  GameObject* found = nullptr;
  detail::forEachObject(false, [&](GameObject& o) {
    if (o.name() == nameOrPath) found = &o;
    return found == nullptr;
  });
  return found;
}

GameObject* GameObject::findWithTag(std::string_view tag) {
  GameObject* found = nullptr;
  detail::forEachObject(false, [&](GameObject& o) {
    if (o.compareTag(tag)) found = &o;
    return found == nullptr;
  });
  return found;
}

std::vector<GameObject*> GameObject::findGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  detail::forEachObject(false, [&](GameObject& o) {
    if (o.compareTag(tag)) out.push_back(&o);
    return true;
  });
  return out;
}

// ---------------------------------------------------------------- scene-wide helpers

namespace detail {

namespace {
uint64_t findable = 0;
}  // namespace
uint64_t findableChanges() { return findable; }
void noteFindableChange() { ++findable; }

void forEachObject(bool includeInactive, const std::function<bool(GameObject&)>& f) {
  Engine& e = Engine::current();
  bool keepGoing = true;
  // The lambda receives itself as self because it cannot name itself for the recursion. An
  // inactive object cuts off its whole subtree, and keepGoing ends the walk through both root
  // lists.
  auto walk = [&](auto& self, GameObject& o) -> void {
    if (!keepGoing) return;
    if (!includeInactive && !o.activeInHierarchy()) return;
    if (!f(o)) {
      keepGoing = false;
      return;
    }
    // No copies of the lists: a find changes nothing, and this walk runs every frame (a shot
    // looks up its registry, a figure its level) over the whole city.
    for (Transform* c : o.transform().children()) self(self, c->gameObject());
  };
  for (GameObject* r : e.scenes_.roots) walk(walk, *r);
  for (GameObject* r : e.persistentRoots_) walk(walk, *r);
}

Component* componentOfType(GameObject* object, const TypeInfo& type) { return object ? object->getComponent(type) : nullptr; }

Component* componentMatching(GameObject* object, bool (*match)(Component*)) {
  if (!object) return nullptr;
  for (auto& c : object->components())
    if (match(c.get())) return c.get();
  return nullptr;
}

GameObject* objectOf(Component* c) { return c ? &c->gameObject() : nullptr; }
Transform* transformOf(GameObject* o) { return o ? &o->transform() : nullptr; }
std::string pathOf(GameObject* o) { return o ? o->path() : std::string("(none)"); }

}  // namespace detail

void destroy(GameObject* object, float delay) {
  if (!object) return;
  Engine& e = Engine::current();
  // Only the due time is recorded: at time 10 a delay of 2.5 gives 12.5. destroyPending_ is left
  // as it was, so an undelayed destroy can still overtake this one.
  if (delay > 0) {
    e.timedDestroys_.push_back({object, nullptr, e.clock_.time + delay});
    return;
  }
  if (object->destroyPending_) return;
  object->destroyPending_ = true;
  e.destroyQueue_.push_back(object);
}

void destroy(Component* component, float delay) {
  if (!component) return;
  // An object cannot do without its Transform, so destroying that component means destroying the
  // whole object.
  if (auto* go = dynamic_cast<Transform*>(component)) {
    destroy(&go->gameObject(), delay);
    return;
  }
  Engine& e = Engine::current();
  if (delay > 0) {
    e.timedDestroys_.push_back({nullptr, component, e.clock_.time + delay});
    return;
  }
  component->destroyPending_ = true;
  e.componentDestroyQueue_.push_back(component);
}

void dontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  Engine& e = Engine::current();
  GameObject* root = &object->transform().root()->gameObject();
  // Handle -1 marks a surviving tree. Passing a descendant moves its whole root, and a second call
  // stops here instead of removing and adding the root again.
  if (root->sceneHandle() == -1) return;
  e.removeRoot(root);
  e.addRoot(root, -1);
  e.setSceneRecursive(root, -1);
}

// ---------------------------------------------------------------- instantiate

GameObject* instantiate(const Template& tpl, Transform* parent) {
  Engine& e = Engine::current();
  if (!e.sceneBuilder().instantiate) throw std::runtime_error("no scene-file loader is installed");
  return e.sceneBuilder().instantiate(tpl, parent);
}

GameObject* instantiate(const Template& tpl, const vec3& position, const quat& rotation, Transform* parent) {
  Engine& e = Engine::current();
  // The batch stays open until position and rotation are set, and the catch closes it before
  // rethrowing so that beginBatch keeps its matching endBatch.
  e.beginBatch();
  GameObject* o = nullptr;
  try {
    o = instantiate(tpl, parent);
    o->transform().setPosition(position);
    o->transform().setRotation(rotation);
  } catch (...) {
    e.endBatch();
    throw;
  }
  e.endBatch();
  return o;
}

namespace {
struct CloneMap final : CloneContext {
  std::map<const Object*, Object*> map;
  // An object outside the copied tree is not in the map and comes back unchanged, so a copy shares
  // such references with its original.
  Object* remap(Object* original) const override {
    auto it = map.find(original);
    return it == map.end() ? original : it->second;
  }
};

// First pass: makes objects and blank components and records which copy stands for which original.
// Field values wait, since a reference may point to a child that has no copy yet.
GameObject* cloneTree(Engine& e, const GameObject& src, Transform* parent, CloneMap& m,
                      std::vector<std::pair<const Component*, Component*>>& pairs) {
  GameObject* dst = GameObject::create(src.name(), parent);
  dst->setTag(src.tag());
  dst->setLayer(src.layer());
  dst->setActive(src.activeSelf());
  dst->transform().setLocalPosition(src.transform().localPosition());
  dst->transform().setLocalRotation(src.transform().localRotation());
  dst->transform().setLocalScale(src.transform().localScale());
  m.map[&src] = dst;
  m.map[&src.transform()] = &dst->transform();
  for (auto& c : src.components()) {
    // The new object already has its Transform, mapped above; copying this entry would add a
    // second one.
    if (c.get() == &src.transform()) continue;
    // A skipped component gets no map entry, so remap leaves references to it pointing at the
    // original.
    if (!c->typeInfo().create) {
      log::errorf("instantiate: component {} on {} cannot be copied (not registered)", c->typeInfo().name, src.path());
      continue;
    }
    Component* copy = c->typeInfo().create(*dst);
    m.map[c.get()] = copy;
    pairs.emplace_back(c.get(), copy);
  }
  for (Transform* child : src.transform().children()) cloneTree(e, child->gameObject(), &dst->transform(), m, pairs);
  return dst;
}
}  // namespace

GameObject* instantiate(const GameObject& original, Transform* parent) {
  Engine& e = Engine::current();
  CloneMap m;
  std::vector<std::pair<const Component*, Component*>> pairs;
  e.beginBatch();
  GameObject* root = cloneTree(e, original, parent, m, pairs);
  // The copied local values were relative to the original's parent. With local (1,0,0) under an
  // unrotated, unscaled parent at (10,0,0), the original stands at (11,0,0); a copy without a
  // parent would otherwise land at (1,0,0).
  if (!parent) {
    root->transform().setPosition(original.transform().position());
    root->transform().setRotation(original.transform().rotation());
  }
  // Second pass: the map is complete, so references between copies resolve whichever was made
  // first. Going through setEnabled lets the engine hear of the switch when it must.
  for (auto& [src, dst] : pairs) {
    src->typeInfo().copyAll(src, dst, m);
    auto* sb = dynamic_cast<const Behaviour*>(src);
    auto* db = dynamic_cast<Behaviour*>(dst);
    if (sb && db) db->setEnabled(sb->enabled());
  }
  e.endBatch();
  return root;
}

GameObject* instantiate(const GameObject& original, const vec3& position, const quat& rotation, Transform* parent) {
  Engine& e = Engine::current();
  e.beginBatch();
  GameObject* o = instantiate(original, parent);
  o->transform().setPosition(position);
  o->transform().setRotation(rotation);
  e.endBatch();
  return o;
}

}  // namespace platform

/*
 * Drives a game frame by frame and manages its objects from creation to release. frame() advances
 * the clocks and passes control through the phases, calling systems directly and behaviours
 * through guard(), so a throwing behaviour does not end the frame. Activation flows from
 * refreshActive() through activate() to awake and onEnable, which feed the hook lists and the
 * start queue that later phases walk. Callbacks may add or remove entries in these lists in
 * mid-walk, so loops go by index, and leavers become null entries, empty handles or cancelled
 * flags. endOfFramePhase() carries out queued destruction and then sweeps those leftovers, once
 * the frame's walks are over.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <chrono>
#include <cassert>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/routine_count.h"

namespace platform {
namespace {

// Set by the constructor and cleared as the destructor's last step, so callbacks and reset hooks
// that run during teardown can still use current().
Engine* g_engine = nullptr;
// Slack for comparing summed times: ten additions of 0.1 give 0.9999999999999999, which must still
// count as having reached 1.0.
constexpr double kEpsilon = 1e-9;
// Scene handle that makes rootsOf() pick persistentRoots_, which unloadActiveScene() leaves alone.
// Handle 0 is different: refreshActive() keeps such an object inactive.
constexpr int kPersistentScene = -1;
std::size_t routinesAtFrameEnd_ = 0;

// A function-local static is built on first use, so hooks can be registered during static
// initialisation, whatever the order of the source files. The hooks are not removed after they
// run.
std::vector<std::function<void()>>& resetHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

}  // namespace

// The count is taken once a frame, after ended slots are swept, so routines started since then are
// not in it.
std::size_t routinesAtFrameEnd() { return g_engine ? routinesAtFrameEnd_ : 0; }

// ---------------------------------------------------------------- lifetime

Engine::Engine() {
  assert(!g_engine && "one engine at a time");
  g_engine = this;
  scenes_.activeHandle = scenes_.nextHandle++;
}

Engine::~Engine() {
  tearingDown_ = true;
  // Routines first: their frames may hold objects the teardown below frees.
  for (auto& r : routines_)
    if (r.handle && !r.running) r.handle.destroy();
  // With the slots gone, findRoutine() returns null for ids that behaviours still hold, so the
  // stopRoutinesOf() calls made during the teardown below find nothing to end twice.
  routines_.clear();
  while (!scenes_.roots.empty()) destroyNow(scenes_.roots.back());
  while (!persistentRoots_.empty()) destroyNow(persistentRoots_.back());
  while (!objects_.empty()) freeObject(objects_.back().get());
  // Runs after the objects are gone, so the onDestroy callbacks above still see the state these
  // hooks reset.
  for (auto& fn : resetHooks()) fn();
  g_engine = nullptr;
}

Engine& Engine::current() {
  assert(g_engine && "no engine");
  return *g_engine;
}
bool Engine::exists() { return g_engine != nullptr; }

void Engine::onReset(std::function<void()> fn) { resetHooks().push_back(std::move(fn)); }

// The engine keeps a bare pointer and does not own the system. The stable sort keeps systems of
// equal order in the order they were added: orders 0, 10, 0 put the third system second.
void Engine::addSystem(System* system, int order) {
  systems_.emplace_back(order, system);
  std::stable_sort(systems_.begin(), systems_.end(), [](auto& a, auto& b) { return a.first < b.first; });
}

// A walk already under way uses its own copy and still calls the removed system, which must
// therefore outlive that walk.
void Engine::removeSystem(System* system) {
  std::erase_if(systems_, [system](auto& p) { return p.second == system; });
}

bool Engine::hasSystem(const System* system) const {
  return std::any_of(systems_.begin(), systems_.end(), [system](auto& p) { return p.second == system; });
}

template <class F>
void Engine::forSystems(F&& f) {
  // Sized before the depth goes up: an outer walk at depth 0 needs one buffer, a walk started from
  // inside a system's hook needs a second.
  if (systemWalks_.size() <= static_cast<std::size_t>(systemWalkDepth_)) systemWalks_.resize(systemWalkDepth_ + 1);
  struct Depth {
    int& d;
    explicit Depth(int& v) : d(v) { ++d; }
    // As a destructor this also runs when a system throws, so the next walk starts at the right
    // depth.
    ~Depth() { --d; }
  } depth(systemWalkDepth_);
  // By index: a nested walk may grow the list of buffers and move this one.
  const std::size_t level = static_cast<std::size_t>(systemWalkDepth_ - 1);
  systemWalks_[level].assign(systems_.begin(), systems_.end());
  for (std::size_t i = 0; i < systemWalks_[level].size(); ++i) {
    System* s = systemWalks_[level][i].second;
    if (!profile_.enabled) {
      f(*s);
      continue;
    }
    auto t0 = std::chrono::steady_clock::now();
    f(*s);
    // Times are inclusive: if this system's hook started a nested walk, that walk's time is
    // counted here and under the nested systems too.
    profile_.systems[s] += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
}

template <class F>
void Engine::callBehaviour(Behaviour* b, const char* site, F&& fn) {
  if (!profile_.enabled) {
    guard(b, site, fn);
    return;
  }
  // Read before the call, because the callback may free the behaviour and leave nothing to ask for
  // its type.
  std::type_index type = typeid(*b);
  auto t0 = std::chrono::steady_clock::now();
  guard(b, site, fn);
  profile_.behaviours[type] += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Walks systems_ itself rather than a copy, so objectLayerChanged() must not add or remove
// systems.
void Engine::layerChanged(GameObject& object) {
  for (auto& [order, s] : systems_) s->objectLayerChanged(object);
}

// Each failure is counted, but only the first for a given type, site and object path is logged, so
// an update that throws each frame gives one log line. Building the strings can itself throw; as
// the function is noexcept, that must be swallowed here or the program would terminate.
void Engine::reportCallbackError(const Component* c, const char* site, const std::string& what) noexcept {
  try {
    ++callbackErrors_;
    std::string type = c ? c->typeInfo().name : std::string("engine");
    std::string path = c ? c->gameObject().path() : std::string();
    std::string key = type + "." + site + "@" + path;
    if (errorSites_[key]++ == 0) log::errorf("{} on {} ({}): {}", site, path.empty() ? "-" : path, type, what);
  } catch (...) {
  }
}

// ---------------------------------------------------------------- frame

void Engine::runFrames(int frames, double realDelta) {
  for (int i = 0; i < frames; ++i) frame(realDelta);
}

void Engine::runSeconds(double seconds, double realDelta) {
  // Rounds to the nearest whole frame, so a quotient such as 29.9999999 gives 30 frames where
  // plain truncation would give 29.
  int frames = static_cast<int>(seconds / realDelta + 0.5);
  runFrames(frames, realDelta);
}

void Engine::frame(double realDelta) {
  struct InFrame {
    bool& flag;
    explicit InFrame(bool& f) : flag(f) { flag = true; }
    ~InFrame() { flag = false; }
  } inFrame(inFrame_);
  // 1. Clocks
  double real = std::clamp(realDelta, 0.0, Clock::kMaximumDeltaTime);
  // The clamped delta feeds both clocks, so time beyond the cap is dropped, not caught up later.
  // With a real delta of 0.02 and a timeScale of 0.5, unscaledTime gains 0.02 and time gains 0.01.
  ++clock_.frameCount;
  clock_.unscaledDeltaTime = real;
  clock_.unscaledTime += real;
  clock_.deltaTime = real * clock_.timeScale;
  clock_.time += clock_.deltaTime;
  // Moves a fifth of the way to the new delta: from 0.010 with a delta of 0.020 it becomes 0.012.
  clock_.smoothDeltaTime += (clock_.deltaTime - clock_.smoothDeltaTime) * 0.2;

  // 2. Scene load requested earlier
  performSceneLoad();

  // 3. Physics steps
  physicsPhase();

  // 4. Input
  forSystems([](System& s) { s.input(); });

  // 5. start, update, routines, scheduled calls
  updatePhase();

  // 6. Tweens, animation players, audio bookkeeping
  forSystems([](System& s) { s.presentation(); });

  // 7. lateUpdate
  for (std::size_t i = 0; i < lateUpdates_.items.size(); ++i) {
    Behaviour* b = lateUpdates_.items[i];
    if (!b || !b->started_ || !b->activeAndEnabled_ || !(b->hooks_ & Behaviour::kLateUpdate)) continue;
    callBehaviour(b, "lateUpdate", [b] { b->lateUpdate(); });
    // The default hook ran: it leaves the list (unless the call freed it, which left a hole).
    if (lateUpdates_.items[i] == b && !(b->hooks_ & Behaviour::kLateUpdate)) ++lateUpdates_.holes;
  }

  // 8. Render
  forSystems([](System& s) { s.render(); });

  // 9. End of frame
  endOfFramePhase();
}

// Turns variable frame time into fixed steps and carries the rest over. With a fixedDeltaTime of
// 0.02 and a frame delta of 0.05, two steps run and 0.01 stays in the accumulator; a short frame
// may run none.
void Engine::physicsPhase() {
  physicsStepsLastFrame_ = 0;
  clock_.accumulator += clock_.deltaTime;
  // The test for a positive step is needed because a step of 0 would never drain the accumulator
  // and the loop would not end.
  while (clock_.fixedDeltaTime > 0 && clock_.accumulator + kEpsilon >= clock_.fixedDeltaTime) {
    clock_.accumulator -= clock_.fixedDeltaTime;
    // A step let through by kEpsilon can leave a tiny negative rest, which is dropped.
    if (clock_.accumulator < 0) clock_.accumulator = 0;
    clock_.fixedTime += clock_.fixedDeltaTime;
    ++physicsStepsLastFrame_;
    clock_.inFixedStep = true;
    for (std::size_t i = 0; i < fixedUpdates_.items.size(); ++i) {
      Behaviour* b = fixedUpdates_.items[i];
      if (!b || !b->started_ || !b->activeAndEnabled_ || !(b->hooks_ & Behaviour::kFixedUpdate)) continue;
      callBehaviour(b, "fixedUpdate", [b] { b->fixedUpdate(); });
      // The default hook ran: it leaves the list (unless the call freed it, which left a hole).
      if (fixedUpdates_.items[i] == b && !(b->hooks_ & Behaviour::kFixedUpdate)) ++fixedUpdates_.holes;
    }
    float dt = static_cast<float>(clock_.fixedDeltaTime);
    forSystems([dt](System& s) { s.physicsStep(dt); });
    // Cleared before the routines resume, so code after a physics-step wait runs with inFixedStep
    // false, unlike fixedUpdate() and the systems' step.
    clock_.inFixedStep = false;
    resumeRoutines(RoutineWait::Kind::PhysicsStep);
  }
}

void Engine::updatePhase() {
  // start() for components that have not started, in the order they were enabled.
  if (!startQueue_.empty()) {
    // Taken out whole, so a behaviour enabled inside a start() goes into the fresh queue and
    // starts next frame; until then the hook loops skip it because started_ is false.
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& ref : queue) {
      Behaviour* b = ref.get();
      if (!b) continue;
      // Cleared even when the behaviour is skipped below, so one that was disabled before its
      // start is queued again when it is next enabled.
      b->startQueued_ = false;
      if (b->started_ || !b->activeAndEnabled_) continue;
      // Set before the call, so a start() that throws is not run again, and toggling the behaviour
      // inside it does not queue a second start.
      b->started_ = true;
      callBehaviour(b, "start", [b] { b->start(); });
    }
  }
  // The size is read again on each turn because a callback may wake new behaviours, which are
  // appended. They are not started yet, so they get no update this frame.
  for (std::size_t i = 0; i < updates_.items.size(); ++i) {
    Behaviour* b = updates_.items[i];
    if (!b || !b->started_ || !b->activeAndEnabled_ || !(b->hooks_ & Behaviour::kUpdate)) continue;
    callBehaviour(b, "update", [b] { b->update(); });
    // The default hook ran: it leaves the list (unless the call freed it, which left a hole).
    if (updates_.items[i] == b && !(b->hooks_ & Behaviour::kUpdate)) ++updates_.holes;
  }
  // Kind::None stands for the ordinary pass here: it takes the waits that are not tied to the end
  // of the frame or to a physics step.
  resumeRoutines(RoutineWait::Kind::None);
  runScheduled();
}

void Engine::endOfFramePhase() {
  resumeRoutines(RoutineWait::Kind::EndOfFrame);
  forSystems([](System& s) { s.endOfFrame(); });

  // Timed destructions whose game-time delay has run out join this frame's destructions.
  // (Kept in place, in order: a frame with bodies waiting to go allocates nothing for it.)
  if (!timedDestroys_.empty()) {
    // Entries not yet due slide down over the finished ones. If the first of three is due, the
    // other two move to places 0 and 1 and the tail is cut off.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < timedDestroys_.size(); ++i) {
      TimedDestroy& t = timedDestroys_[i];
      if (clock_.time + kEpsilon < t.at) {
        if (kept != i) timedDestroys_[kept] = std::move(t);
        ++kept;
        continue;
      }
      // A target that is already gone gives a null Ref, and its entry simply drops out.
      if (GameObject* o = t.object.get()) destroyQueue_.push_back(o);
      if (Component* c = t.component.get()) componentDestroyQueue_.push_back(c);
    }
    timedDestroys_.erase(timedDestroys_.begin() + static_cast<std::ptrdiff_t>(kept), timedDestroys_.end());
  }
  // Each round takes the queues' contents (what the destructions queue goes to the next round);
  // the buffers go back to the queues afterwards, so the next frame's pushes need no new ones.
  decltype(componentDestroyQueue_) comps;
  decltype(destroyQueue_) objs;
  // Within a round components go before objects. A target queued twice is destroyed once, since
  // its second Ref reads null by then.
  while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
    comps.clear();
    comps.swap(componentDestroyQueue_);
    for (auto& c : comps)
      if (Component* p = c.get()) destroyComponentNow(p);
    objs.clear();
    objs.swap(destroyQueue_);
    for (auto& o : objs)
      if (GameObject* p = o.get()) destroyNow(p);
  }
  comps.clear();
  objs.clear();
  if (componentDestroyQueue_.capacity() < comps.capacity()) componentDestroyQueue_.swap(comps);
  if (destroyQueue_.capacity() < objs.capacity()) destroyQueue_.swap(objs);
  // Ended slots leave here and not when they end, so indexes held by resumeRoutines() stay valid
  // during a pass. Erasing keeps the rest in id order, which findRoutine() needs for its binary
  // search.
  std::erase_if(routines_, [](const RoutineSlot& r) { return !r.handle; });
  routinesAtFrameEnd_ = routines_.size();
  std::erase_if(scheduled_, [](const Scheduled& s) { return s.cancelled || !s.host; });
  compactHooks();
}

// ---------------------------------------------------------------- objects

GameObject* Engine::newObject(std::string name, Transform* parent) {
  // Builds the object with its Transform and links it to a parent or a root list, but wakes
  // nothing: that takes a later refreshActive().
  detail::noteFindableChange();
  auto owned = std::unique_ptr<GameObject>(new GameObject());
  GameObject* o = owned.get();
  o->name_ = std::move(name);
  auto t = std::unique_ptr<Transform>(new Transform());
  o->transform_ = t.get();
  t->owner_ = o;
  t->type_ = &typeInfoOf<Transform>();
  // Marked awake from the start, so wakeComponent() passes over the Transform.
  t->awoken_ = true;
  o->components_.push_back(std::move(t));
  // Must equal the object's place in objects_, since freeObject() uses it to find the entry
  // without a search.
  o->engineIndex_ = objects_.size();
  objects_.push_back(std::move(owned));
  if (parent) {
    o->sceneHandle_ = parent->gameObject().sceneHandle_;
    o->transform_->parent_ = parent;
    parent->children_.push_back(o->transform_);
  } else {
    addRoot(o, scenes_.activeHandle);
  }
  return o;
}

OrderedList<GameObject*>& Engine::rootsOf(int sceneHandle) {
  return sceneHandle == kPersistentScene ? persistentRoots_ : scenes_.roots;
}

void Engine::addRoot(GameObject* o, int sceneHandle) {
  detail::noteFindableChange();
  o->sceneHandle_ = sceneHandle;
  rootsOf(sceneHandle).push_back(o);
}

// Tries both lists instead of trusting sceneHandle_, so it works even if the handle was changed
// first. An object in neither list is left as it is.
void Engine::removeRoot(GameObject* o) {
  for (auto* list : {&scenes_.roots, &persistentRoots_})
    if (list->erase(o)) return;
}

// Each object stores its own handle, and refreshActive() reads that one alone, so a move between
// scenes has to reach the whole subtree.
void Engine::setSceneRecursive(GameObject* o, int handle) {
  o->sceneHandle_ = handle;
  for (Transform* c : o->transform_->children_) setSceneRecursive(&c->gameObject(), handle);
}

void Engine::beginBatch() { ++batchDepth_; }

void Engine::endBatch() {
  // Batches nest and only the outermost close wakes objects. The depth is already 0 at that point,
  // so refreshActive() activates them instead of queueing them again.
  if (--batchDepth_ > 0) return;
  auto roots = std::move(batchRoots_);
  batchRoots_.clear();
  for (auto& r : roots)
    if (GameObject* o = r.get()) refreshActive(*o);
}

// Brings an object's activeInHierarchy in line with its own switch and its parent's.
void Engine::refreshActive(GameObject& o) {
  // During engine teardown an object already being destroyed must not be woken again by a
  // callback.
  if (o.destroyPending_ && tearingDown_) return;
  GameObject* parent = o.parentObject();
  // An object switched on under an inactive parent stays inactive until activate() on the parent
  // reaches it.
  bool should = o.sceneHandle_ != 0 && o.activeSelf_ && (!parent || parent->activeInHierarchy_);
  if (should == o.activeInHierarchy_) return;
  if (should) {
    // Only waking is put off; switching off takes effect at once, even in a batch. The state is
    // worked out again when the batch closes, so an object queued twice or switched off meanwhile
    // does no harm.
    if (batchDepth_ > 0) {
      batchRoots_.push_back(&o);
      return;
    }
    activate(o);
  } else {
    deactivate(o);
  }
}

void Engine::activate(GameObject& o) {
  // Callbacks below may destroy or deactivate this object, so self and the active flag are checked
  // again after each of them.
  Ref<GameObject> self(&o);
  detail::noteFindableChange();
  o.activeInHierarchy_ = true;
  // Components added by a callback below wake through attach(); iterate by index.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    if (!self || !o.activeInHierarchy_) return;
    Component* c = o.components_[i].get();
    if (c->destroyPending_) continue;
    // Each component gets awake and then onEnable before the next one's turn, so the first
    // component's onEnable runs before the second's awake.
    wakeComponent(*c);
    if (!self || !o.activeInHierarchy_) return;
    if (auto* b = dynamic_cast<Behaviour*>(c); b && b->enabled_ && !b->activeAndEnabled_) enableBehaviour(*b);
  }
  // A copy, because callbacks may reparent children during the loop. The parent check below skips
  // a child that has moved elsewhere.
  auto children = o.transform_->children_;
  for (Transform* t : children) {
    if (!self || !o.activeInHierarchy_) return;
    Ref<GameObject> child(&t->gameObject());
    if (child && child->transform_->parent_ == o.transform_) refreshActive(*child);
  }
}

void Engine::deactivate(GameObject& o) {
  Ref<GameObject> self(&o);
  o.activeInHierarchy_ = false;
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    if (!self) return;
    if (auto* b = dynamic_cast<Behaviour*>(o.components_[i].get())) {
      // Done for disabled behaviours too, since startRoutine() asks only for an active object.
      // Disabling just the behaviour does not stop its routines.
      stopRoutinesOf(*b);
      if (b->activeAndEnabled_) disableBehaviour(*b);
    }
  }
  auto children = o.transform_->children_;
  for (Transform* t : children) {
    if (!self) return;
    GameObject& child = t->gameObject();
    if (child.activeInHierarchy_) deactivate(child);
  }
}

void Engine::wakeComponent(Component& c) {
  if (c.awoken_) return;
  // Set before awake(), so it runs at most once even if it throws or leads back here. The hooks
  // are registered first, which makes the hook lists follow wake order.
  c.awoken_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) registerHooks(*b);
  guard(&c, "awake", [&c] { c.awake(); });
}

void Engine::enableBehaviour(Behaviour& b) {
  b.activeAndEnabled_ = true;
  // start() comes once in a behaviour's life, so enabling it again after it has started queues
  // nothing.
  if (!b.started_ && !b.startQueued_) {
    b.startQueued_ = true;
    startQueue_.push_back(&b);
  }
  guard(&b, "onEnable", [&b] { b.onEnable(); });
}

void Engine::disableBehaviour(Behaviour& b) {
  b.activeAndEnabled_ = false;
  guard(&b, "onDisable", [&b] { b.onDisable(); });
}

// Joins all three lists, whichever hooks the type overrides; an unused one drops out after its
// default has run once. The stored index lets unregisterHooks() find the entry without a search.
void Engine::registerHooks(Behaviour& b) {
  for (HookList* list : {&updates_, &lateUpdates_, &fixedUpdates_}) {
    b.hookIndex_[list->slot] = list->items.size();
    list->items.push_back(&b);
  }
}

// Leaves a hole, so a dispatch loop walking the list by index goes on in order.
void Engine::unregisterHooks(Behaviour& b) {
  for (HookList* list : {&updates_, &lateUpdates_, &fixedUpdates_}) {
    std::size_t& i = b.hookIndex_[list->slot];
    // Checking that the entry is still this behaviour makes a second call harmless, as happens
    // when freeObject() follows destroyNow().
    if (i < list->items.size() && list->items[i] == &b) {
      list->items[i] = nullptr;
      ++list->holes;
    }
    i = Behaviour::kNotListed;
  }
}

// Moves entries, so it must not run while a loop is walking a list. From A, null, B it makes A, B
// and changes B's stored index from 2 to 1. The hole count only says that a scan is needed; it
// need not be exact.
void Engine::compactHooks() {
  for (HookList* list : {&updates_, &lateUpdates_, &fixedUpdates_}) {
    if (list->holes == 0) continue;  // most frames: nobody left
    // Behaviours whose default hook ran once drop out of that list here too.
    std::size_t kept = 0;
    for (Behaviour* b : list->items) {
      if (!b) continue;
      std::size_t& at = b->hookIndex_[list->slot];
      if (!(b->hooks_ & list->bit)) {
        at = Behaviour::kNotListed;
        continue;
      }
      if (at != kept) at = kept;
      list->items[kept++] = b;
    }
    list->items.resize(kept);
    list->holes = 0;
  }
}

void Engine::destroyNow(GameObject* o) {
  Ref<GameObject> self(o);
  o->destroyPending_ = true;
  if (o->activeInHierarchy_) deactivate(*o);
  // onDisable may itself have destroyed the object, in which case nothing is left to do.
  if (!self) return;
  // Children first, so a parent's onDestroy can still see nothing half-gone of its own.
  while (!o->transform_->children_.empty()) {
    // Freeing the child takes it out of children_, which is what ends this loop. Children
    // therefore go last to first.
    GameObject* child = &o->transform_->children_.back()->gameObject();
    destroyNow(child);
  }
  for (auto& c : o->components_) {
    // onDestroy pairs with awake: a component that never woke does not get it.
    if (c->awoken_ && c.get() != o->transform_) {
      Component* comp = c.get();
      guard(comp, "onDestroy", [comp] { comp->onDestroy(); });
    }
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
      stopRoutinesOf(*b);
      unregisterHooks(*b);
    }
  }
  freeObject(o);
}

void Engine::destroyComponentNow(Component* c) {
  // The Transform lives as long as its object and cannot be removed alone.
  if (c == c->owner_->transform_) return;
  GameObject* o = c->owner_;
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    stopRoutinesOf(*b);
    if (b->activeAndEnabled_) disableBehaviour(*b);
    unregisterHooks(*b);
  }
  if (c->awoken_) guard(c, "onDestroy", [c] { c->onDestroy(); });
  // Looked up only now, because the callbacks above may have changed the component list. Erasing
  // the entry frees the component.
  auto it = std::find_if(o->components_.begin(), o->components_.end(), [c](auto& p) { return p.get() == c; });
  if (it != o->components_.end()) o->components_.erase(it);
}

// Unlinks the object from its parent or root list and from the hook lists, then deletes it,
// without running callbacks. destroyNow() has sent those already.
void Engine::freeObject(GameObject* o) {
  Transform* t = o->transform_;
  if (t->parent_) t->parent_->children_.erase(t);
  else removeRoot(o);
  // Children still attached must not keep a pointer to the freed parent.
  for (Transform* child : t->children_) child->parent_ = nullptr;
  for (auto& c : o->components_)
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) unregisterHooks(*b);
  // The table of objects has no order (scene order lives in the roots and children), so the
  // last one takes the freed place.
  std::size_t i = o->engineIndex_;
  if (i < objects_.size() && objects_[i].get() == o) {
    // Freeing A from A, B, C leaves C, B, with C's index set to 0. When the object is already
    // last, it swaps with itself and is popped.
    std::swap(objects_[i], objects_.back());
    objects_[i]->engineIndex_ = i;
    objects_.pop_back();
  }
}

// ---------------------------------------------------------------- routines

namespace detail {
void beginWait(RoutineWait& w) {
  Engine& e = Engine::current();
  w.startFrame = e.clock_.frameCount;
  // Real-time waits are measured on the unscaled clock and the others on game time; waitEnded()
  // must compare against the same clock.
  w.startedAt = w.kind == RoutineWait::Kind::RealSeconds ? e.clock_.unscaledTime : e.clock_.time;
}
}  // namespace detail

RoutineHandle Engine::startRoutine(Behaviour& host, Routine routine) {
  if (!routine.valid()) return {};
  if (!host.gameObject().activeInHierarchy()) {
    log::warnf("routine not started: {} ({}) is inactive", host.gameObject().path(), host.typeInfo().name);
    return {};
  }
  RoutineSlot slot;
  slot.id = nextRoutineId_++;
  // From here the slot owns the coroutine frame, and endRoutine() or resume() must destroy it.
  slot.handle = routine.release();
  slot.host = &host;
  slot.hostType = &host.typeInfo();
  routines_.push_back(std::move(slot));
  // Copied out because the routine runs up to its first wait inside resume() and may start others,
  // which can reallocate routines_. If it ends during that run, the caller gets an empty handle.
  uint64_t id = routines_.back().id;
  host.routineIds_.push_back(id);
  resume(routines_.back());
  return routineAlive(id) ? RoutineHandle{id} : RoutineHandle{};
}

// Routines are kept in the order they started, which is the order of their ids.
const Engine::RoutineSlot* Engine::findRoutine(uint64_t id) const {
  auto it = std::lower_bound(routines_.begin(), routines_.end(), id, [](const RoutineSlot& s, uint64_t v) { return s.id < v; });
  return it != routines_.end() && it->id == id ? &*it : nullptr;
}
Engine::RoutineSlot* Engine::findRoutine(uint64_t id) {
  return const_cast<RoutineSlot*>(std::as_const(*this).findRoutine(id));
}

// Frees the frame but leaves the slot in place with a null handle until the end-of-frame sweep, so
// callers must check the handle of any slot they find.
void Engine::endRoutine(RoutineSlot& r) {
  if (r.handle) r.handle.destroy();
  r.handle = {};
  if (Behaviour* host = r.host.get()) std::erase(host->routineIds_, r.id);
}

bool Engine::routineAlive(uint64_t id) const {
  const RoutineSlot* r = findRoutine(id);
  return r && r->handle && !r->stopped;
}

void Engine::stopRoutine(uint64_t id) {
  RoutineSlot* r = findRoutine(id);
  if (!r || !r->handle) return;
  // A coroutine frame cannot be destroyed while it is executing, so a running routine is only
  // marked, and resume() ends it once it suspends.
  r->stopped = true;
  if (!r->running) endRoutine(*r);
}

// Works on a copy of the ids, because endRoutine() erases from the host's own list.
void Engine::stopRoutinesOf(const Behaviour& host) {
  // A routine still running (the one that stops its own host) ends when it next yields.
  for (uint64_t id : std::vector<uint64_t>(host.routineIds_)) stopRoutine(id);
}

bool Engine::waitEnded(const RoutineSlot& r) const {
  const RoutineWait& w = r.handle.promise().wait;
  // Timed waits and conditions need a later frame as well: a 0.5 second wait begun at time 2.0 in
  // frame 120 ends at 2.5 or after, and a wait of 0 seconds ends in frame 121.
  bool laterFrame = clock_.frameCount > w.startFrame;
  switch (w.kind) {
    case RoutineWait::Kind::None: return true;
    case RoutineWait::Kind::NextFrame: return laterFrame;
    case RoutineWait::Kind::GameSeconds: return laterFrame && clock_.time - w.startedAt + kEpsilon >= w.duration;
    case RoutineWait::Kind::RealSeconds: return laterFrame && clock_.unscaledTime - w.startedAt + kEpsilon >= w.duration;
    case RoutineWait::Kind::Until: return laterFrame && w.predicate && w.predicate();
    case RoutineWait::Kind::Child: return !routineAlive(w.child);
    // resumeRoutines() has already matched the phase, so reaching this case in the right phase is
    // enough.
    case RoutineWait::Kind::EndOfFrame:
    case RoutineWait::Kind::PhysicsStep: return true;
  }
  return false;
}

void Engine::resumeRoutines(RoutineWait::Kind phaseKind) {
  // resume() stamps each slot with the latest serial. In pass 8 a slot stamped 7 may run and is
  // then stamped 8, so neither it nor a routine started during the pass runs again before pass 9.
  uint64_t passSerial = ++nextWaitSerial_;
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineSlot& r = routines_[i];
    if (!r.handle || r.stopped || r.running) continue;
    RoutineWait::Kind k = r.handle.promise().wait.kind;
    bool phaseWait = k == RoutineWait::Kind::EndOfFrame || k == RoutineWait::Kind::PhysicsStep;
    if (phaseKind == RoutineWait::Kind::None ? phaseWait : k != phaseKind) continue;
    // A wait begun during this pass belongs to the next one.
    if (r.waitSerial >= passSerial) continue;
    if (k == RoutineWait::Kind::Until) {
      // The condition is user code, so it runs under guard(). If it throws, ended stays false and
      // it is asked again in a later pass.
      bool ended = false;
      Behaviour* host = r.host.get();
      guard(host, "routine condition", [&] { ended = waitEnded(r); });
      if (!ended) continue;
    } else if (!waitEnded(r)) {
      continue;
    }
    resume(routines_[i]);
  }
}

void Engine::resume(RoutineSlot& slot) {
  uint64_t id = slot.id;
  Routine::Handle h = slot.handle;
  Behaviour* host = slot.host.get();
  // The host is gone, so the frame is destroyed without running any more of the routine.
  if (!host) {
    h.destroy();
    slot.handle = {};
    return;
  }
  slot.running = true;
  h.resume();
  // The vector may have grown while the routine ran; find the slot again.
  RoutineSlot* r = findRoutine(id);
  r->running = false;
  r->waitSerial = nextWaitSerial_;
  // The stored exception is rethrown inside guard() so that it is reported like any other callback
  // error, and the routine then ends.
  if (auto err = h.promise().error) {
    h.promise().error = nullptr;
    guard(r->host.get(), "routine", [err] { std::rethrow_exception(err); });
    r->stopped = true;
  }
  if (h.done() || r->stopped) endRoutine(*r);
}

// ---------------------------------------------------------------- scheduled calls

void Engine::schedule(Behaviour& host, std::string_view method, double delay, double period, bool repeat) {
  if (!host.typeInfo().findMethod(method)) {
    log::errorf("Trying to invoke {}.{}: no such method", host.typeInfo().name, method);
    return;
  }
  // A repeat with no positive period would never move its due time past the current time.
  if (repeat && period <= 0) {
    log::errorf("invokeRepeating {}.{}: the period must be above 0", host.typeInfo().name, method);
    return;
  }
  // A negative delay counts as 0. A call due at once and scheduled from update() still runs this
  // frame, since runScheduled() comes later in the same phase.
  scheduled_.push_back(Scheduled{&host, std::string(method), clock_.time + std::max(0.0, delay), period, repeat});
}

// Only marks entries, because runScheduled() may be walking the list; the end of the frame removes
// them. An empty method name matches all of the host's calls.
void Engine::cancelScheduled(const Behaviour& host, std::string_view method) {
  for (auto& s : scheduled_)
    if (s.host.get() == &host && (method.empty() || s.method == method)) s.cancelled = true;
}

bool Engine::isScheduled(const Behaviour& host, std::string_view method) const {
  for (auto& s : scheduled_)
    if (!s.cancelled && s.host.get() == &host && (method.empty() || s.method == method)) return true;
  return false;
}

void Engine::runScheduled() {
  // Calls scheduled by these calls wait for the next frame.
  std::size_t n = scheduled_.size();
  for (std::size_t i = 0; i < n; ++i) {
    int guardCount = 0;
    // A repeating call catches up: with a period of 0.1, a due time of 1.0 and the clock at 1.25,
    // it runs three times and is next due at 1.3. At most 1000 runs happen per entry and frame;
    // the rest stay due.
    while (!scheduled_[i].cancelled && clock_.time + kEpsilon >= scheduled_[i].due && guardCount++ < 1000) {
      Behaviour* host = scheduled_[i].host.get();
      if (!host) {
        scheduled_[i].cancelled = true;
        break;
      }
      // Copied, and entries are reached by index throughout, because the call may schedule more
      // and reallocate the list.
      std::string method = scheduled_[i].method;
      // Updated before the call, so a method that asks isScheduled() about its own one-shot call
      // no longer finds it. Adding to due rather than to the current time keeps repeats from
      // drifting.
      if (scheduled_[i].repeat) scheduled_[i].due += scheduled_[i].period;
      else scheduled_[i].cancelled = true;
      const MethodInfo* m = host->typeInfo().findMethod(method);
      guard(host, "scheduled call", [&] { m->call(host, Variant{}); });
    }
  }
}

// ---------------------------------------------------------------- scene loads

void Engine::unloadActiveScene() {
  // Systems are told while the objects still exist, so they can let go of them.
  forSystems([](System& s) { s.sceneUnloading(); });
  while (!scenes_.roots.empty()) destroyNow(scenes_.roots.back());
  // Queued destructions of objects just freed are moot; survivors' stay queued.
  std::erase_if(destroyQueue_, [](auto& r) { return !r; });
}

void Engine::performSceneLoad() {
  if (scenes_.pendingAsync) {
    auto& a = *scenes_.pendingAsync;
    if (!a.built) {
      // One slice a frame; the commit comes on a later frame, so the bar is drawn full first.
      try {
        a.built = a.job->step();
      } catch (const std::exception& e) {
        log::errorf("scene {} cannot load: {}", scenes_.build[static_cast<std::size_t>(a.index)].name, e.what());
        // A failed build drops the load and leaves the current scene running.
        scenes_.pendingAsync.reset();
        return;
      }
      a.op->progress = kSceneBuiltProgress * (a.built ? 1.0f : std::clamp(a.job->progress(), 0.0f, 1.0f));
      return;
    }
    if (!a.op->allowSceneActivation) return;
    // Copied and moved out first, because resetting pendingAsync ends the object that a refers to.
    auto op = a.op;
    auto job = std::move(a.job);
    int index = a.index;
    scenes_.pendingAsync.reset();
    // Both requests are cleared before the unload, so a load requested by a callback below is kept
    // for a later frame.
    scenes_.pending.reset();
    unloadActiveScene();
    // Changed before the commit, because newObject() gives root objects the active handle.
    scenes_.activeHandle = scenes_.nextHandle++;
    scenes_.activeIndex = index;
    scenes_.activeName = scenes_.build[static_cast<std::size_t>(index)].name;
    clock_.levelLoadTime = clock_.time;
    // The batch holds back awake and onEnable until the whole scene is built. It is closed even if
    // the commit throws, and the operation still reports done.
    beginBatch();
    try {
      job->commit();
    } catch (const std::exception& e) {
      log::errorf("scene {} failed while building: {}", scenes_.activeName, e.what());
    }
    endBatch();
    op->progress = 1.0f;
    op->isDone = true;
    return;
  }
  if (!scenes_.pending) return;
  int index = *scenes_.pending;
  // Cleared before loading, so a request made by the new scene's callbacks is not lost.
  scenes_.pending.reset();
  SceneManager::loadSceneImmediately(index);
}

}  // namespace platform

#pragma once
// The engine: owns every scene object, runs the frame in its fixed order and keeps the
// scheduling state (routines, scheduled calls, deferred destruction, scene loads).
//
// Frame order (deterministic; objects in scene order, components in declaration order):
//  1. clocks           2. a scene load requested earlier      3. physics steps (fixedUpdate,
//  systems' physics step, routines waiting for a step)       4. input systems
//  5. start, update, routines whose wait ended, scheduled calls due
//  6. presentation systems (tweens, animation, audio)        7. lateUpdate
//  8. render systems   9. end-of-frame routines, end-of-frame systems, deferred destruction
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"

namespace platform {

// Engine-level services (physics, input, tweens, animation, audio, rendering) hook the frame here.
class System {
 public:
  virtual ~System() = default;
  virtual void physicsStep(float /*dt*/) {}
  virtual void input() {}
  virtual void presentation() {}
  virtual void render() {}
  virtual void endOfFrame() {}
  // Before the objects of the scene being replaced go.
  virtual void sceneUnloading() {}
  // An object moved to another layer (what collides with it and what casts see it change).
  virtual void objectLayerChanged(GameObject& /*object*/) {}
};

// How scene files and templates become objects; provided by the scene-file loader.
struct SceneBuilderHooks {
  // The job that reads, checks and builds a scene file a slice at a time (see SceneLoadJob);
  // its steps throw std::runtime_error with the file's errors.
  std::function<std::shared_ptr<SceneLoadJob>(const std::string& file)> begin;
  // Builds a copy of a template under `parent` (in the active scene when null).
  std::function<GameObject*(const Template& tpl, Transform* parent)> instantiate;
};

// Where a frame's time goes, for the benchmarks: off, and costing one test a call, unless a
// benchmark turns it on. Seconds add up until clear().
struct FrameProfile {
  bool enabled = false;
  std::unordered_map<const System*, double> systems;       // each system's hooks, every phase
  std::unordered_map<std::type_index, double> behaviours;  // fixedUpdate, start, update, lateUpdate by type
  void clear() {
    systems.clear();
    behaviours.clear();
  }
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static bool exists();

  // One frame with the given real delta (capped at a third of a second).
  void frame(double realDelta);
  // Whether a frame is being run now (false between frames, where a window pumps its events).
  bool inFrame() const { return inFrame_; }
  // Headless stepping at 1/60 s a frame.
  void runFrames(int frames, double realDelta = 1.0 / 60.0);
  void runSeconds(double seconds, double realDelta = 1.0 / 60.0);

  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  int physicsStepsLastFrame() const { return physicsStepsLastFrame_; }

  // Systems run in ascending order within each phase.
  void addSystem(System* system, int order = 0);
  void removeSystem(System* system);
  bool hasSystem(const System* system) const;
  // Tells the systems that an object's layer changed (GameObject::setLayer calls it).
  void layerChanged(GameObject& object);

  void setSceneBuilder(SceneBuilderHooks hooks) { builder_ = std::move(hooks); }
  const SceneBuilderHooks& sceneBuilder() const { return builder_; }
  SceneManagerState& scenes() { return scenes_; }
  // Whether a root object is in a loaded scene (the active one or the survivors), not staged
  // by a load still being built.
  bool isLoadedRoot(const GameObject& root) const {
    auto* o = const_cast<GameObject*>(&root);
    return scenes_.roots.indexOf(o) != OrderedList<GameObject*>::npos || persistentRoots_.indexOf(o) != OrderedList<GameObject*>::npos;
  }

  // Runs `fn` as a callback of `site` on `component`: an exception is logged once per site
  // (object path, component type) and the frame goes on.
  template <class F>
  void guard(const Component* component, const char* site, F&& fn) noexcept {
    try {
      fn();
    } catch (const std::exception& e) {
      reportCallbackError(component, site, e.what());
    } catch (...) {
      reportCallbackError(component, site, "unknown exception");
    }
  }
  void reportCallbackError(const Component* component, const char* site, const std::string& what) noexcept;
  // How often a site failed (the log shows the first time only).
  int callbackErrorCount() const { return callbackErrors_; }

  // While a batch is open, new objects wait; closing it wakes them in order (awake, onEnable).
  void beginBatch();
  void endBatch();

  // Called by registrations on engine teardown (class-level instance fields, run state).
  static void onReset(std::function<void()> fn);

  std::size_t objectCount() const { return objects_.size(); }

  FrameProfile& profile() { return profile_; }

 private:
  friend class GameObject;
  friend class Transform;
  friend class Behaviour;
  friend class Component;
  friend struct SceneManager;
  friend class SceneBuilder;
  friend void destroy(GameObject*, float);
  friend void destroy(Component*, float);
  friend void dontDestroyOnLoad(GameObject*);
  friend GameObject* instantiate(const GameObject&, Transform*);
  friend void detail::forEachObject(bool, const std::function<bool(GameObject&)>&);
  friend void detail::beginWait(RoutineWait&);

  struct RoutineSlot {
    uint64_t id = 0;
    Routine::Handle handle;
    Ref<Behaviour> host;
    const TypeInfo* hostType = nullptr;
    uint64_t waitSerial = 0;
    bool running = false;
    bool stopped = false;
  };
  struct Scheduled {
    Ref<Behaviour> host;
    std::string method;
    double due = 0;
    double period = 0;
    bool repeat = false;
    bool cancelled = false;
  };
  struct TimedDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    double at = 0;
  };
  struct HookList {
    int slot;     // which of Behaviour::hookIndex_ holds the place in this list
    uint8_t bit;  // the hook the list calls
    std::vector<Behaviour*> items;  // in the order the behaviours woke; nullptr where one left
    std::size_t holes = 0;          // entries to drop: left, or their hook turned out unused
  };

  // Objects
  GameObject* newObject(std::string name, Transform* parent);
  void addRoot(GameObject* o, int sceneHandle);
  void removeRoot(GameObject* o);
  OrderedList<GameObject*>& rootsOf(int sceneHandle);
  void setSceneRecursive(GameObject* o, int handle);
  void refreshActive(GameObject& o);
  void activate(GameObject& o);
  void deactivate(GameObject& o);
  void wakeComponent(Component& c);
  void enableBehaviour(Behaviour& b);
  void disableBehaviour(Behaviour& b);
  void registerHooks(Behaviour& b);
  void unregisterHooks(Behaviour& b);
  void destroyNow(GameObject* o);
  void destroyComponentNow(Component* c);
  void freeObject(GameObject* o);
  void compactHooks();

  // Routines
  RoutineHandle startRoutine(Behaviour& host, Routine routine);
  void stopRoutine(uint64_t id);
  void stopRoutinesOf(const Behaviour& host);
  void resumeRoutines(RoutineWait::Kind phaseKind);
  bool waitEnded(const RoutineSlot& r) const;
  void resume(RoutineSlot& r);
  bool routineAlive(uint64_t id) const;
  RoutineSlot* findRoutine(uint64_t id);
  const RoutineSlot* findRoutine(uint64_t id) const;
  void endRoutine(RoutineSlot& r);

  // Scheduled calls
  void schedule(Behaviour& host, std::string_view method, double delay, double period, bool repeat);
  void cancelScheduled(const Behaviour& host, std::string_view method);
  bool isScheduled(const Behaviour& host, std::string_view method) const;
  void runScheduled();

  // Scene loads
  void performSceneLoad();
  void unloadActiveScene();

  // Frame steps
  void physicsPhase();
  void updatePhase();
  void endOfFramePhase();
  template <class F>
  void forSystems(F&& f);
  // A behaviour's callback under guard(), timed by type while the profile is on.
  template <class F>
  void callBehaviour(Behaviour* b, const char* site, F&& fn);
  FrameProfile profile_;
  // The systems a phase walks (a copy, so one may come or go meanwhile), one buffer per nesting
  // depth, kept between frames so that a frame allocates nothing for them.
  std::vector<std::vector<std::pair<int, System*>>> systemWalks_;
  int systemWalkDepth_ = 0;

  Clock clock_;
  bool inFrame_ = false;
  int physicsStepsLastFrame_ = 0;
  std::vector<std::unique_ptr<GameObject>> objects_;
  OrderedList<GameObject*> persistentRoots_;
  SceneManagerState scenes_;
  HookList updates_{0, Behaviour::kUpdate}, lateUpdates_{1, Behaviour::kLateUpdate}, fixedUpdates_{2, Behaviour::kFixedUpdate};
  std::vector<Ref<Behaviour>> startQueue_;
  std::vector<RoutineSlot> routines_;
  uint64_t nextRoutineId_ = 1;
  uint64_t nextWaitSerial_ = 1;
  std::vector<Scheduled> scheduled_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<std::pair<int, System*>> systems_;
  SceneBuilderHooks builder_;
  int batchDepth_ = 0;
  std::vector<Ref<GameObject>> batchRoots_;
  std::unordered_map<std::string, int> errorSites_;
  int callbackErrors_ = 0;
  bool tearingDown_ = false;
};

}  // namespace platform

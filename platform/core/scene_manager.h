#pragma once
// The chain of scenes: a build list, one active scene at a time, and the objects marked to
// survive scene loads. Loads requested during a frame happen at the start of the next frame.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/ordered_list.h"

namespace platform {

class GameObject;

struct BuildEntry {
  std::string name;
  std::string file;            // a scene file, or empty when `build` makes the scene in code
  std::function<void()> build;  // tests build scenes in code
};

// The progress of an asynchronous scene load: the share of the scene built so far, times
// kSceneBuiltProgress; 1 once its objects are in the scene and awake.
struct AsyncOperation {
  float progress = 0;
  bool isDone = false;
  // When false the load stops at 0.9 (everything built) until it is set true again.
  bool allowSceneActivation = true;
};

// An asynchronous load reports this much once the whole scene is built; the rest is its
// activation (awake and onEnable of every object), which happens in one frame.
inline constexpr float kSceneBuiltProgress = 0.9f;

// A scene being built off to the side, a slice of the work per step, until commit() moves it
// into the active scene. Synchronous loads run every step at once; asynchronous loads one step
// a frame, so the frames in between show a loading screen with real progress. The slices are
// counted in objects, never timed, so a run repeats exactly.
class SceneLoadJob {
 public:
  virtual ~SceneLoadJob() = default;
  // Does the next slice of the work; true once all of it is done. Throws std::runtime_error
  // when the scene is broken (then nothing of it is ever committed).
  virtual bool step() = 0;
  // The share of the work done, 0 to 1.
  virtual float progress() const = 0;
  // Moves the built objects into the active scene (during a scene load, inside a batch).
  virtual void commit() = 0;
};

struct SceneManagerState {
  std::vector<BuildEntry> build;
  int activeIndex = -1;
  std::string activeName;
  int activeHandle = 0;
  int nextHandle = 1;
  int requestedIndex = -1;  // the last index asked for, loaded or not
  OrderedList<GameObject*> roots;  // the active scene's root objects, in scene order
  std::optional<int> pending;  // a plain load waiting for the next frame
  struct Async {
    int index = -1;
    std::shared_ptr<AsyncOperation> op;
    std::shared_ptr<SceneLoadJob> job;
    bool built = false;  // every step done; the commit waits for the next frame
  };
  std::optional<Async> pendingAsync;
};

// Class-level access to the scene chain, as game code uses it.
struct SceneManager {
  static void setBuildList(std::vector<BuildEntry> entries);
  static int sceneCountInBuildSettings();
  static int buildIndexOf(std::string_view name);
  static void loadScene(int buildIndex);
  static void loadScene(std::string_view name);
  // Builds the scene over the next frames, one slice a frame (the file is read and checked in the
  // first), reporting the share built in the operation; the frame after the last slice (or the
  // first frame allowSceneActivation is true after that) replaces the active scene with it.
  // A broken scene is logged and never replaces the active one.
  static std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex);
  static std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);
  static int activeSceneIndex();
  static const std::string& activeSceneName();
  static int requestedIndex();
  // Loads now, outside the frame (tests and boot).
  static bool loadSceneImmediately(int buildIndex);
  // The job that builds build entry `index` (a scene file through the installed loader, or the
  // entry's code); throws std::runtime_error when there is none.
  static std::shared_ptr<SceneLoadJob> beginLoad(int buildIndex);
};

}  // namespace platform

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

// The progress of an asynchronous scene load.
struct AsyncOperation {
  float progress = 0;
  bool isDone = false;
  // When false the load stops at 0.9 until it is set true again.
  bool allowSceneActivation = true;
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
    uint64_t requestFrame = 0;
    std::function<void()> prepared;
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
  static std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex);
  static std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);
  static int activeSceneIndex();
  static const std::string& activeSceneName();
  static int requestedIndex();
  // Loads now, outside the frame (tests and boot).
  static bool loadSceneImmediately(int buildIndex);
};

}  // namespace platform

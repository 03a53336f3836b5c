/*
 * Requests a change of scene, with all data kept in the current engine's SceneManagerState. An
 * index goes through inBuild(); after that a plain or asynchronous load is left in the state for a
 * later frame, while loadSceneImmediately() switches before it returns. Asynchronous and immediate
 * loads get their job from beginLoad(), so scene files and scenes made in code take the same path.
 * Names are turned into indexes first.
 */
#include "platform/core/scene_manager.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace platform {
namespace {

SceneManagerState& state() { return Engine::current().scenes(); }

// An entry with a name but neither file nor code still counts in the list and is found by name,
// yet is refused here.
bool inBuild(int index) {
  auto& s = state();
  if (index < 0 || index >= static_cast<int>(s.build.size())) {
    log::errorf("Scene with build index {} is not in the build; staying on the current scene", index);
    return false;
  }
  const BuildEntry& e = s.build[static_cast<std::size_t>(index)];
  if (e.file.empty() && !e.build) {
    log::errorf("Scene '{}' (build index {}) is not in the build yet; staying on the current scene", e.name, index);
    return false;
  }
  return true;
}

// A scene made in code (tests) is built whole when it is committed: one step with nothing to do.
class CodeSceneJob final : public SceneLoadJob {
 public:
  explicit CodeSceneJob(std::function<void()> build) : build_(std::move(build)) {}
  bool step() override { return true; }
  float progress() const override { return 1; }
  void commit() override { build_(); }

 private:
  std::function<void()> build_;
};

}  // namespace

// Code wins when an entry has both code and a file. Callers here run inBuild() first; otherwise
// at() throws std::out_of_range, for a negative index too, since the cast makes it huge.
std::shared_ptr<SceneLoadJob> SceneManager::beginLoad(int buildIndex) {
  auto& e = Engine::current();
  const BuildEntry& entry = state().build.at(static_cast<std::size_t>(buildIndex));
  if (entry.build) return std::make_shared<CodeSceneJob>(entry.build);
  if (!e.sceneBuilder().begin) throw std::runtime_error("no scene-file loader is installed");
  return e.sceneBuilder().begin(entry.file);
}

void SceneManager::setBuildList(std::vector<BuildEntry> entries) { state().build = std::move(entries); }

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(state().build.size()); }

int SceneManager::buildIndexOf(std::string_view name) {
  auto& b = state().build;
  for (std::size_t i = 0; i < b.size(); ++i)
    if (b[i].name == name) return static_cast<int>(i);
  return -1;
}

void SceneManager::loadScene(int buildIndex) {
  auto& s = state();
  // Recorded before the check, so a refused index still shows in requestedIndex(); an unknown name
  // never gets this far.
  s.requestedIndex = buildIndex;
  if (!inBuild(buildIndex)) return;
  s.pending = buildIndex;
}

void SceneManager::loadScene(std::string_view name) {
  int index = buildIndexOf(name);
  if (index < 0) {
    log::errorf("Scene '{}' is not in the build; staying on the current scene", name);
    return;
  }
  loadScene(index);
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(int buildIndex) {
  auto& s = state();
  auto op = std::make_shared<AsyncOperation>();
  s.requestedIndex = buildIndex;
  if (!inBuild(buildIndex)) return op;
  try {
    SceneManagerState::Async a;
    a.index = buildIndex;
    a.op = op;
    a.job = beginLoad(buildIndex);
    // Stored only once beginLoad() has succeeded: a throw leaves an earlier asynchronous load in
    // place, a success replaces it.
    s.pendingAsync = std::move(a);
  } catch (const std::exception& e) {
    log::errorf("scene {} cannot load: {}", s.build[static_cast<std::size_t>(buildIndex)].name, e.what());
  }
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(std::string_view name) {
  int index = buildIndexOf(name);
  if (index < 0) {
    log::errorf("Scene '{}' is not in the build; staying on the current scene", name);
    return std::make_shared<AsyncOperation>();
  }
  return loadSceneAsync(index);
}

int SceneManager::activeSceneIndex() { return state().activeIndex; }
const std::string& SceneManager::activeSceneName() { return state().activeName; }
int SceneManager::requestedIndex() { return state().requestedIndex; }

bool SceneManager::loadSceneImmediately(int buildIndex) {
  auto& e = Engine::current();
  auto& s = state();
  s.requestedIndex = buildIndex;
  if (!inBuild(buildIndex)) return false;
  // Built whole before anything goes, so a broken scene never replaces a working one.
  std::shared_ptr<SceneLoadJob> job;
  try {
    job = beginLoad(buildIndex);
    while (!job->step()) {
    }
  } catch (const std::exception& ex) {
    log::errorf("scene {} cannot load: {}", s.build[static_cast<std::size_t>(buildIndex)].name, ex.what());
    return false;
  }
  e.unloadActiveScene();
  s.activeHandle = s.nextHandle++;
  s.activeIndex = buildIndex;
  s.activeName = s.build[static_cast<std::size_t>(buildIndex)].name;
  // Set before the commit, so Time::timeSinceLevelLoad() reads 0 when the scene's objects start
  // being built.
  e.clock().levelLoadTime = e.clock().time;
  e.beginBatch();
  // A code scene does its work in commit(), so it can throw here, after the old scene was
  // unloaded. Catching that keeps endBatch() paired with beginBatch().
  try {
    job->commit();
  } catch (const std::exception& ex) {
    log::errorf("scene {} failed while building: {}", s.activeName, ex.what());
  }
  e.endBatch();
  return true;
}

}  // namespace platform

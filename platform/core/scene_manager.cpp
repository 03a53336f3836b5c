#include "platform/core/scene_manager.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace platform {
namespace {

SceneManagerState& state() { return Engine::current().scenes(); }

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

// Parses the scene's file now so a broken scene never replaces a working one.
std::function<void()> prepare(int index) {
  auto& e = Engine::current();
  const BuildEntry& entry = state().build[static_cast<std::size_t>(index)];
  if (entry.build) return entry.build;
  if (!e.sceneBuilder().prepare) throw std::runtime_error("no scene-file loader is installed");
  return e.sceneBuilder().prepare(entry.file);
}

}  // namespace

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
    a.requestFrame = Engine::current().clock().frameCount;
    a.prepared = prepare(buildIndex);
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
  std::function<void()> build;
  try {
    build = prepare(buildIndex);
  } catch (const std::exception& ex) {
    log::errorf("scene {} cannot load: {}", s.build[static_cast<std::size_t>(buildIndex)].name, ex.what());
    return false;
  }
  e.unloadActiveScene();
  s.activeHandle = s.nextHandle++;
  s.activeIndex = buildIndex;
  s.activeName = s.build[static_cast<std::size_t>(buildIndex)].name;
  e.clock().levelLoadTime = e.clock().time;
  e.beginBatch();
  try {
    build();
  } catch (const std::exception& ex) {
    log::errorf("scene {} failed while building: {}", s.activeName, ex.what());
  }
  e.endBatch();
  return true;
}

}  // namespace platform

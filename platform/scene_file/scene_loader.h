#pragma once
// Scene files and templates (YAML) into scene objects. A file is checked whole before any of
// it replaces what is loaded: every problem is reported with its file, line and column, the
// object's path, the component and the field, and what was expected.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"

namespace platform::scene_file {

struct Diagnostic {
  std::string file;
  int line = 0;  // 1-based; 0 when unknown
  int column = 0;
  std::string object;  // "/Canvas/Dialog"
  std::string component;
  std::string field;
  std::string message;
  std::string text() const;
};

class SceneFileError : public std::runtime_error {
 public:
  explicit SceneFileError(std::vector<Diagnostic> d);
  const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }

 private:
  std::vector<Diagnostic> diagnostics_;
};

// Parses and builds a scene file into staged objects (not yet awake); the returned action,
// run during a scene load, moves them into the active scene. Throws SceneFileError.
std::function<void()> prepareFile(const std::string& file);

// The same, a slice at a time (asynchronous loads): the job's first step reads and checks the
// file, the next ones build its objects; its steps throw SceneFileError.
std::shared_ptr<SceneLoadJob> beginFile(const std::string& file);

// Builds YAML text (a mapping with `objects:`, or one object) into the active scene and wakes
// it; for tests and tools. Throws SceneFileError.
std::vector<GameObject*> buildFromString(std::string_view yaml, std::string_view fileName = "<string>");

// Builds a template copy under `parent` (active scene when null). Throws SceneFileError.
GameObject* instantiateTemplate(const Template& tpl, Transform* parent);

// Checks a scene or template file without loading it: all problems, none when it is sound.
// `included`, when given, receives every file the check read through an include.
std::vector<Diagnostic> checkFile(const std::string& file, std::vector<std::string>* included = nullptr);

// Reads content/scenes/build.yaml into build entries (file paths made absolute).
std::vector<BuildEntry> readBuildList(const std::string& contentDir);

// Installs the loader into the current engine.
void install();

}  // namespace platform::scene_file

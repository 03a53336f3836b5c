// navmesh-bake [--content DIR] [--check] SCENE...: bakes ahead the navmesh of every scene named
// (a build name such as `gameplay`, a scene file, or the name of one in the content's scenes), so that even the first load of a fresh
// install reads it from the content instead of baking. Each NavMeshSurface with a `bakedFolder`
// gets `<content>/<bakedFolder>/<key>.navmesh`, the key being the hash of the geometry and the
// bake settings the game computes on load; a file already there and sound is kept, a missing or
// damaged one is baked and written, and the folder's files no named scene uses any more (stale:
// baked from content that has since moved on) are removed.
//
// --check changes nothing and exits 1 when a file would be written or removed.
// Exits 2 on bad arguments or a scene that does not load.
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "apps/precinct/modules.h"
#include "platform/app/game_process.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_mesh_cache.h"
#include "platform/nav/nav_mesh_surface.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

int usage(const std::string& problem) {
  std::cerr << "navmesh-bake: " << problem << "\nusage: navmesh-bake [--content DIR] [--check] SCENE...\n";
  return 2;
}

int sceneIndex(const std::string& scene) {
  auto& build = Engine::current().scenes().build;
  for (std::size_t i = 0; i < build.size(); ++i)
    if (build[i].name == scene || fs::path(build[i].file).filename() == scene) return static_cast<int>(i);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string content = PRECINCT_SOURCE_CONTENT;
  bool check = false;
  std::vector<std::string> scenes;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--content") {
      if (++i == argc) return usage("--content needs a folder");
      content = argv[i];
    } else if (a == "--check") {
      check = true;
    } else if (a.starts_with("--")) {
      return usage("unknown option " + a);
    } else {
      scenes.push_back(a);
    }
  }
  if (scenes.empty()) return usage("name at least one scene");

  log::setEcho(false);
  precinct::registerModules();
  const fs::path scratch = fs::temp_directory_path() / ("navmesh-bake-" + std::to_string(::getpid()));
  ProcessOptions po;
  po.contentDir = content;
  po.dataDir = (scratch / "data").string();
  po.settingsFile = (scratch / "settings.yaml").string();
  GameProcess process(po);
  try {
    process.start();
  } catch (const std::exception& e) {
    std::cerr << "navmesh-bake: " << e.what() << "\n";
    return 2;
  }

  int status = 0;
  std::map<fs::path, std::set<std::string>> used;  // baked-ahead folder -> the files kept in it
  for (const std::string& scene : scenes) {
    const int index = sceneIndex(scene);
    std::string file = scene;
    if (index < 0 && !fs::exists(file)) file = (fs::path(content) / "scenes" / (scene + ".yaml")).string();
    const bool loaded = index >= 0 ? SceneManager::loadSceneImmediately(index) : loadSceneFileImmediately(file);
    if (!loaded) {
      std::cerr << "navmesh-bake: scene " << scene << " does not load (not in the build, nor a scene file, nor in the content's scenes)\n";
      status = 2;
      break;
    }
    for (NavMeshSurface* surface : findObjectsOfType<NavMeshSurface>(true)) {
      const std::string dir = surface->bakedDir();
      if (dir.empty()) continue;
      std::vector<vec3> vertices;
      std::vector<uint32_t> indices;
      surface->gather(vertices, indices);
      const uint64_t key = navMeshKey(vertices, indices, surface->settings);
      const fs::path file = fs::path(dir) / navMeshFileName(key);
      used[dir].insert(file.filename().string());
      NavMeshData kept;
      std::string why;
      if (readNavMeshCache(file.string(), key, kept, why) && NavMesh::create(kept)) {
        std::cout << scene << ": " << surface->gameObject().path() << ": " << file.string() << " is up to date\n";
        continue;
      }
      if (check) {
        std::cout << scene << ": " << surface->gameObject().path() << ": " << file.string() << " is missing or stale ("
                  << why << "); build the navmesh target\n";
        status = 1;
        continue;
      }
      NavMeshBakeResult baked = bakeNavMesh(vertices, indices, surface->settings);
      if (!baked.error.empty() || !NavMesh::create(baked.mesh)) {
        std::cerr << scene << ": " << surface->gameObject().path() << ": bake failed: " << baked.error << "\n";
        status = 2;
        continue;
      }
      if (!writeNavMeshCache(file.string(), key, baked.mesh, why)) {
        std::cerr << scene << ": " << surface->gameObject().path() << ": " << why << "\n";
        status = 2;
        continue;
      }
      std::cout << scene << ": " << surface->gameObject().path() << ": baked " << baked.mesh.tiles.size() << " tiles, "
                << baked.mesh.polyCount() << " polygons in " << static_cast<int>(baked.milliseconds) << " ms into "
                << file.string() << "\n";
    }
  }
  if (status != 2) {
    for (const auto& [dir, keep] : used) {
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".navmesh") || keep.contains(name)) continue;
        if (check) {
          std::cout << entry.path().string() << " is stale (no scene named bakes it); build the navmesh target\n";
          status = 1;
        } else if (fs::remove(entry.path(), ec)) {
          std::cout << "removed the stale " << entry.path().string() << "\n";
        }
      }
    }
  }
  process.stop();
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return status;
}

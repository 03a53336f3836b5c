/*
 * Turns a scene's static colliders into the active navmesh. awake only registers a pending bake,
 * start runs it if nothing has asked for it sooner, and `baked_` keeps those two routes from
 * baking twice. bake passes the gathered triangles to loadOrBakeNavMesh and installs the result,
 * which onDestroy withdraws again.
 */
#include "platform/nav/nav_mesh_surface.h"

#include <filesystem>

#include "platform/app/app.h"
#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/static_geometry.h"

namespace platform {
namespace {
// A function-local static is built on first use, so a source can be set however early the caller
// runs.
NavMeshSurface::GeometrySource& source() {
  static NavMeshSurface::GeometrySource s;
  return s;
}
}  // namespace

void NavMeshSurface::setGeometrySource(GeometrySource s) { source() = std::move(s); }

// Layers 0 and 9 give 0x201. An empty list means every layer, but a list holding only out-of-range
// numbers gives 0, which selects none.
uint32_t NavMeshSurface::layerMask() const {
  if (layers.empty()) return ~0u;
  uint32_t mask = 0;
  for (int l : layers)
    if (l >= 0 && l < 32) mask |= 1u << l;
  return mask;
}

void NavMeshSurface::gather(std::vector<vec3>& vertices, std::vector<uint32_t>& indices) const {
  for (int l : layers)
    if (l < 0 || l > 31) log::warnf("NavMeshSurface on {}: layer {} is not 0 to 31; left out", gameObject().path(), l);
  if (source()) {
    source()(layerMask(), vertices, indices);
  } else {
    TriangleSoup soup = collectStaticGeometry(layerMask());
    vertices = std::move(soup.vertices);
    indices = std::move(soup.indices);
  }
}

std::string NavMeshSurface::bakedDir() const {
  if (bakedFolder.empty() || Assets::contentDir().empty()) return {};
  return (std::filesystem::path(Assets::contentDir()) / bakedFolder).string();
}

bool NavMeshSurface::bake() {
  std::vector<vec3> vertices;
  std::vector<uint32_t> indices;
  gather(vertices, indices);
  // Clears the previous result, so calling bake again does not leave an old mesh or error behind.
  load_ = {};
  if (indices.empty()) {
    load_.error = "no static colliders on its layers";
    log::errorf("NavMeshSurface on {}: {}; agents will stand still", gameObject().path(), load_.error);
  } else {
    std::string cacheDir;
    if (useCache && !App::dataDir().empty()) cacheDir = (std::filesystem::path(App::dataDir()) / "navmesh").string();
    load_ = loadOrBakeNavMesh(vertices, indices, settings, cacheDir, "NavMeshSurface on " + gameObject().path(),
                              bakedDir());
  }
  // Set on failure as well, so start does not repeat a bake that has already failed. The active
  // mesh is likewise replaced even when the new one is null.
  baked_ = true;
  NavMesh::setPendingBake(nullptr);
  NavMesh::setActive(load_.mesh);
  return load_.mesh != nullptr;
}

void NavMeshSurface::awake() {
  if (NavMesh::activeShared())
    log::warnf("NavMeshSurface on {}: the scene already has a navmesh; this one replaces it", gameObject().path());
  // The callback may outlive this component, so it holds a Ref and tests it instead of capturing
  // `this`.
  Ref<NavMeshSurface> self(this);
  NavMesh::setPendingBake([self] {
    if (NavMeshSurface* s = self.get(); s && !s->baked_) s->bake();
  });
}

void NavMeshSurface::start() {
  if (!baked_) bake();
}

void NavMeshSurface::onDestroy() {
  if (!baked_) NavMesh::setPendingBake(nullptr);
  // Withdrawn only while it is still the active one; a mesh installed later by another surface
  // stays.
  if (load_.mesh && NavMesh::activeShared() == load_.mesh) NavMesh::setActive(nullptr);
}

void NavMeshSurface::describe(Describe<NavMeshSurface>& d) {
  d.field("layers", &NavMeshSurface::layers)
      .field("settings", &NavMeshSurface::settings)
      .field("useCache", &NavMeshSurface::useCache)
      .field("bakedFolder", &NavMeshSurface::bakedFolder)
      .method("bake", &NavMeshSurface::bake);
}

}  // namespace platform

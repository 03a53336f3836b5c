#pragma once
// The walkable surface of the scene in Detour form, with the path and nearest-point queries the
// game asks of it. A scene has one active navmesh (its NavMeshSurface bakes or loads it); the
// static queries answer on that one and fail when there is none.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/nav/nav_mesh_builder.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace platform {

enum class NavMeshPathStatus { Complete, Partial, Invalid };

struct NavMeshPath {
  std::vector<vec3> corners;  // from the start to the end, both on the mesh
  NavMeshPathStatus status = NavMeshPathStatus::Invalid;
  float length() const;
};

struct NavMeshHit {
  vec3 position{0};  // the nearest point on the mesh
  float distance = 0;
  bool hit = false;
};

class NavMesh {
 public:
  // Hands baked tiles to Detour; null (and `error`) when Detour refuses them.
  static std::shared_ptr<NavMesh> create(const NavMeshData& data, std::string* error = nullptr);
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // The scene's navmesh; null when none is loaded or the bake failed.
  static NavMesh* active() { return activeShared().get(); }
  static const std::shared_ptr<NavMesh>& activeShared();
  static void setActive(std::shared_ptr<NavMesh> mesh);
  // A bake waiting for its first use: the scene's surface registers it when it wakes, and the
  // first query (an agent, a path, at the latest the surface's own start) runs it, so it sees
  // every collider of the loaded scene and every `start` sees the navmesh.
  static void setPendingBake(std::function<void()> bake) { pending_ = std::move(bake); }
  // Rises whenever the active navmesh changes, so its users can re-attach.
  static uint64_t activeSerial() { return serial_; }

  // A path over the active navmesh from the mesh point nearest `from` to the one nearest `to`
  // (Partial when `to` cannot be reached: it ends as close as the mesh allows). False and an
  // Invalid path when there is no navmesh or either end is off it.
  static bool calculatePath(const vec3& from, const vec3& to, NavMeshPath& path);
  // The point of the active navmesh nearest `position` within `maxDistance`.
  static bool samplePosition(const vec3& position, NavMeshHit& hit, float maxDistance);

  bool findPath(const vec3& from, const vec3& to, NavMeshPath& path) const;
  bool nearestPoint(const vec3& position, float maxDistance, NavMeshHit& hit) const;

  int tileCount() const { return tileCount_; }
  int polyCount() const { return polyCount_; }
  // Every polygon outline edge once, for the debug view.
  std::vector<std::pair<vec3, vec3>> edges() const;

  dtNavMesh* detour() const { return mesh_; }
  dtNavMeshQuery* query() const { return query_; }

  // How far above and below a point the path ends are looked for.
  static constexpr float kSearchHalfHeight = 4.0f;
  static constexpr float kSearchHalfWidth = 2.0f;

 private:
  NavMesh() = default;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  int tileCount_ = 0;
  int polyCount_ = 0;
  static std::shared_ptr<NavMesh> active_;
  static std::function<void()> pending_;
  static uint64_t serial_;
};

}  // namespace platform

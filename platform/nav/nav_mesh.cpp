/*
 * Wraps a Detour mesh and its query object, built from baked tiles by create. The static queries
 * go through activeShared, which first runs a waiting bake, and then ask the active mesh; findPath
 * and nearestPoint do the work on a particular one. Results go into caller-supplied structs that
 * are reset at the start, so a failed query leaves no old answer behind. setActive replaces the
 * shared mesh and raises the serial that tells users to re-attach.
 */
#include "platform/nav/nav_mesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstring>

#include "fmt/format.h"

namespace platform {

std::shared_ptr<NavMesh> NavMesh::active_;
uint64_t NavMesh::serial_ = 0;
std::function<void()> NavMesh::pending_;

// The waiting bake is moved out and pending_ cleared before it runs, so a bake that itself asks
// for the active mesh does not start again. The explicit nullptr is needed because a moved-from
// std::function may still hold something.
const std::shared_ptr<NavMesh>& NavMesh::activeShared() {
  if (pending_) {
    auto bake = std::move(pending_);
    pending_ = nullptr;
    bake();
  }
  return active_;
}

namespace {
constexpr int kMaxPathPolys = 4096;
// Size of the search's node pool. A search that runs out of nodes gives a path to the closest
// polygon found, which findPath then reports as Partial.
constexpr int kMaxQueryNodes = 8192;
}  // namespace

// Sums the gaps between neighbouring corners: (0,0,0), (3,0,0), (3,0,4) gives 3 + 4 = 7. No
// corners or a single one gives 0.
float NavMeshPath::length() const {
  float sum = 0;
  for (std::size_t i = 1; i < corners.size(); ++i) sum += glm::distance(corners[i - 1], corners[i]);
  return sum;
}

std::shared_ptr<NavMesh> NavMesh::create(const NavMeshData& data, std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<NavMesh> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (data.tiles.empty()) return fail("the navmesh has no walkable area");
  // Plain new, since make_shared cannot reach the private constructor. From here on each early
  // return lets the destructor free whatever was allocated.
  std::shared_ptr<NavMesh> nav(new NavMesh());
  nav->mesh_ = dtAllocNavMesh();
  nav->query_ = dtAllocNavMeshQuery();
  if (!nav->mesh_ || !nav->query_) return fail("out of memory");
  dtNavMeshParams params{};
  std::memcpy(params.orig, data.origin, sizeof(params.orig));
  params.tileWidth = data.tileWidth;
  params.tileHeight = data.tileWidth;
  params.maxTiles = data.maxTiles;
  params.maxPolys = data.maxPolysPerTile;
  if (dtStatusFailed(nav->mesh_->init(&params))) return fail("Detour refused the navmesh's dimensions");
  for (const NavMeshTileData& t : data.tiles) {
    // The header must be complete before its polyCount is read below, and addTile takes the size
    // as an int.
    if (t.data.size() < sizeof(dtMeshHeader) || t.data.size() > static_cast<std::size_t>(INT32_MAX))
      return fail(fmt::format("tile ({}, {}) is cut short", t.x, t.y));
    auto* copy = static_cast<unsigned char*>(dtAlloc(t.data.size(), DT_ALLOC_PERM));
    std::memcpy(copy, t.data.data(), t.data.size());
    // DT_TILE_FREE_DATA passes ownership of the copy to Detour, which frees it with dtFree; that
    // is why it comes from dtAlloc and why the caller's tile data stays untouched. If addTile
    // fails, ownership has not moved and the copy is freed here.
    dtStatus st = nav->mesh_->addTile(copy, static_cast<int>(t.data.size()), DT_TILE_FREE_DATA, 0, nullptr);
    if (dtStatusFailed(st)) {
      dtFree(copy);
      return fail(fmt::format("Detour refused tile ({}, {})", t.x, t.y));
    }
    ++nav->tileCount_;
    nav->polyCount_ += reinterpret_cast<const dtMeshHeader*>(t.data.data())->polyCount;
  }
  if (dtStatusFailed(nav->query_->init(nav->mesh_, kMaxQueryNodes))) return fail("Detour's query would not start");
  return nav;
}

// The query points into the mesh, so it goes first. Both calls accept null, which a create that
// stopped early can leave.
NavMesh::~NavMesh() {
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

// The serial rises on every call, also for null. The previous mesh lives on while someone still
// holds a shared_ptr to it.
void NavMesh::setActive(std::shared_ptr<NavMesh> mesh) {
  active_ = std::move(mesh);
  ++serial_;
}

bool NavMesh::calculatePath(const vec3& from, const vec3& to, NavMeshPath& path) {
  if (!activeShared()) {
    path.corners.clear();
    path.status = NavMeshPathStatus::Invalid;
    return false;
  }
  return active_->findPath(from, to, path);
}

bool NavMesh::samplePosition(const vec3& position, NavMeshHit& hit, float maxDistance) {
  if (!activeShared()) {
    hit = {};
    return false;
  }
  return active_->nearestPoint(position, maxDistance, hit);
}

bool NavMesh::findPath(const vec3& from, const vec3& to, NavMeshPath& path) const {
  path.corners.clear();
  path.status = NavMeshPathStatus::Invalid;
  dtQueryFilter filter;
  const float ext[3] = {kSearchHalfWidth, kSearchHalfHeight, kSearchHalfWidth};
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  // Detour reports success with a zero reference when no polygon lies in the search box, so both
  // the status and the reference are checked.
  if (dtStatusFailed(query_->findNearestPoly(&from.x, ext, &filter, &startRef, start)) || !startRef) return false;
  if (dtStatusFailed(query_->findNearestPoly(&to.x, ext, &filter, &endRef, end)) || !endRef) return false;
  // Kept off the stack because of its size and per thread so that threads do not overwrite each
  // other's path.
  static thread_local dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  dtStatus st = query_->findPath(startRef, endRef, start, end, &filter, polys, &npolys, kMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) return false;
  // Detour also succeeds when the target cannot be reached, with a path to the closest polygon it
  // found. The last polygon then differs from endRef, and the end point is moved onto that last
  // polygon.
  bool partial = polys[npolys - 1] != endRef;
  if (partial) query_->closestPointOnPoly(polys[npolys - 1], end, end, nullptr);
  static thread_local float straight[kMaxPathPolys * 3];
  int ncorners = 0;
  st = query_->findStraightPath(start, end, polys, npolys, straight, nullptr, nullptr, &ncorners, kMaxPathPolys);
  if (dtStatusFailed(st) || ncorners == 0) return false;
  path.corners.reserve(static_cast<std::size_t>(ncorners));
  for (int i = 0; i < ncorners; ++i) path.corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
  // A path with more corners than the buffer holds is cut off, so it counts as Partial too.
  path.status = partial || dtStatusDetail(st, DT_BUFFER_TOO_SMALL) ? NavMeshPathStatus::Partial
                                                                    : NavMeshPathStatus::Complete;
  return true;
}

bool NavMesh::nearestPoint(const vec3& position, float maxDistance, NavMeshHit& hit) const {
  hit = {};
  // Written as a negation so that NaN is refused along with zero and negative distances.
  if (!(maxDistance > 0)) return false;
  dtQueryFilter filter;
  const float ext[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(query_->findNearestPoly(&position.x, ext, &filter, &ref, nearest)) || !ref) return false;
  vec3 p{nearest[0], nearest[1], nearest[2]};
  float d = glm::distance(p, position);
  // The search box is a cube, so its corners reach further than maxDistance: with a limit of 1, a
  // point offset by 0.9 on two axes is in the box but about 1.27 away.
  if (d > maxDistance) return false;
  hit.position = p;
  hit.distance = d;
  hit.hit = true;
  return true;
}

std::vector<std::pair<vec3, vec3>> NavMesh::edges() const {
  std::vector<std::pair<vec3, vec3>> out;
  // The const pointer selects the public getTile; the non-const overload is private in Detour.
  const dtNavMesh* m = mesh_;
  for (int i = 0; i < m->getMaxTiles(); ++i) {
    const dtMeshTile* tile = m->getTile(i);
    // Slots without a header hold no tile.
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      if (poly.getType() != DT_POLYTYPE_GROUND) continue;
      for (int e = 0; e < poly.vertCount; ++e) {
        // An inner edge is shared by two polygons: draw it from the lower-numbered side only.
        unsigned short nei = poly.neis[e];
        // A neighbour is stored as its index plus 1, with 0 for none. If polygons 2 and 5 share an
        // edge, polygon 2 sees 6 and keeps it, while polygon 5 sees 3 and skips it. Edges on a
        // tile border carry DT_EXT_LINK instead of an index, so they are not compared and are
        // kept.
        if (nei != 0 && !(nei & DT_EXT_LINK) && static_cast<int>(nei - 1) < p) continue;
        const float* a = &tile->verts[poly.verts[e] * 3];
        const float* b = &tile->verts[poly.verts[(e + 1) % poly.vertCount] * 3];
        out.push_back({vec3{a[0], a[1], a[2]}, vec3{b[0], b[1], b[2]}});
      }
    }
  }
  return out;
}

}  // namespace platform

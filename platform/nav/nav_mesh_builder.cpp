/*
 * Bakes triangles into Detour tiles with Recast. bakeNavMesh checks the input, derives one
 * rcConfig for all tiles, sorts triangles into a grid of tile jobs and lets worker threads run
 * bakeTile on them. The workers share the geometry and settings read-only and write only to their
 * own outcome slot. Once they have joined, the outcomes are gathered in grid order, and an error
 * in one tile discards the whole mesh.
 */
#include "platform/nav/nav_mesh_builder.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "fmt/format.h"

namespace platform {

void NavMeshSettings::describe(Describe<NavMeshSettings>& d) {
  d.field("agentRadius", &NavMeshSettings::agentRadius)
      .field("agentHeight", &NavMeshSettings::agentHeight)
      .field("agentMaxClimb", &NavMeshSettings::agentMaxClimb)
      .field("agentMaxSlope", &NavMeshSettings::agentMaxSlope)
      .field("cellSize", &NavMeshSettings::cellSize)
      .field("cellHeight", &NavMeshSettings::cellHeight)
      .field("regionMinSize", &NavMeshSettings::regionMinSize)
      .field("regionMergeSize", &NavMeshSettings::regionMergeSize)
      .field("edgeMaxLength", &NavMeshSettings::edgeMaxLength)
      .field("edgeMaxError", &NavMeshSettings::edgeMaxError)
      .field("vertsPerPoly", &NavMeshSettings::vertsPerPoly)
      .field("detailSampleDistance", &NavMeshSettings::detailSampleDistance)
      .field("detailSampleMaxError", &NavMeshSettings::detailSampleMaxError)
      .field("filterLowHangingObstacles", &NavMeshSettings::filterLowHangingObstacles)
      .field("filterLedgeSpans", &NavMeshSettings::filterLedgeSpans)
      .field("filterWalkableLowHeightSpans", &NavMeshSettings::filterWalkableLowHeightSpans)
      .field("tileSize", &NavMeshSettings::tileSize)
      .field("threads", &NavMeshSettings::threads);
}

int NavMeshData::polyCount() const {
  int n = 0;
  for (auto& t : tiles) {
    // Data shorter than a header cannot be read and counts as no polygons.
    if (t.data.size() < sizeof(dtMeshHeader)) continue;
    n += reinterpret_cast<const dtMeshHeader*>(t.data.data())->polyCount;
  }
  return n;
}

namespace {

static_assert(sizeof(vec3) == 3 * sizeof(float), "vertices are handed to Recast as packed floats");

// Detour's 32-bit polygon references split into salt, tile and polygon bits; the salt needs 10.
constexpr int kRefBits = 22;
// Detour's query filter passes only polygons with at least one included flag, so a polygon left at
// 0 could not be walked on.
constexpr uint16_t kWalkFlag = 1;
// A phone has up to eight cores; more threads than that only queue.
constexpr int kMaxThreads = 8;

// Rounds down: 20 gives 4 and 32 gives 5. The caller rounds up to a power of two first so that the
// bits are enough for every tile.
int ilog2(unsigned v) {
  int r = 0;
  while ((1u << (r + 1)) <= v && r < 31) ++r;
  return r;
}
// 20 gives 32; 0 and 1 give 1. The value must not exceed 2^31, the largest power of two an
// unsigned holds, or the loop would not end.
unsigned nextPow2(unsigned v) {
  unsigned p = 1;
  while (p < v) p <<= 1;
  return p;
}

struct Geometry {
  // Points into the caller's vertices without owning them, so those must outlive the bake.
  const float* verts;
  int vertexCount;
  std::vector<int> tris;  // all triangles, as Recast takes them
};

struct TileJob {
  int x = 0, y = 0;
  std::vector<int> triangles;  // indices into the triangle list
};

// Both members empty means the tile has nothing to walk on, which is not an error.
struct TileOutcome {
  std::vector<uint8_t> data;
  std::string error;
};

// Owns the intermediate results, so each early return in bakeTile frees what exists so far. The
// rcFree functions accept null for stages not reached.
struct RecastTile {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  ~RecastTile() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

TileOutcome bakeTile(const Geometry& geo, const TileJob& job, const rcConfig& base, const NavMeshSettings& s,
                     const float* worldMin) {
  TileOutcome out;
  // A context of its own for each call, with logging and timers switched off.
  rcContext ctx(false);
  rcConfig cfg = base;
  const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
  // The box is the tile plus its border on every side. With 64 cells of 0.25 m and a border of 5
  // cells, tile 1 covers 16 to 32 m and its box runs from 14.75 to 33.25 m: 74 cells, matching
  // cfg.width. The vertical bounds stay those of the whole geometry.
  cfg.bmin[0] = worldMin[0] + static_cast<float>(job.x) * tileWorld - static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmin[2] = worldMin[2] + static_cast<float>(job.y) * tileWorld - static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmax[0] = worldMin[0] + static_cast<float>(job.x + 1) * tileWorld + static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmax[2] = worldMin[2] + static_cast<float>(job.y + 1) * tileWorld + static_cast<float>(cfg.borderSize) * cfg.cs;
  auto fail = [&](const char* stage) {
    out.error = fmt::format("tile ({}, {}): {} failed", job.x, job.y, stage);
    return out;
  };

  RecastTile t;
  t.solid = rcAllocHeightfield();
  if (!t.solid || !rcCreateHeightfield(&ctx, *t.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("heightfield");
  std::vector<int> tris(job.triangles.size() * 3);
  for (std::size_t i = 0; i < job.triangles.size(); ++i)
    for (int k = 0; k < 3; ++k) tris[i * 3 + k] = geo.tris[static_cast<std::size_t>(job.triangles[i]) * 3 + k];
  const int nt = static_cast<int>(job.triangles.size());
  // Areas start at 0, unwalkable, and only triangles within the slope limit are marked. The steep
  // ones are still rasterised, so they act as obstacles.
  std::vector<unsigned char> areas(job.triangles.size(), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geo.verts, geo.vertexCount, tris.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, geo.verts, geo.vertexCount, tris.data(), areas.data(), nt, *t.solid, cfg.walkableClimb))
    return fail("rasterising");
  // This filter can make spans walkable again, so it has to run before the two below, or it would
  // undo some of their work.
  if (s.filterLowHangingObstacles) rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *t.solid);
  if (s.filterLedgeSpans) rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *t.solid);
  if (s.filterWalkableLowHeightSpans) rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *t.solid);

  t.chf = rcAllocCompactHeightfield();
  if (!t.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *t.solid, *t.chf))
    return fail("compact heightfield");
  rcFreeHeightField(t.solid);
  // Cleared so the destructor does not free it a second time; the large heightfield is released
  // early because the later stages need only the compact one.
  t.solid = nullptr;
  if (t.chf->spanCount == 0) return out;
  // Pulls the walkable area in by the agent's radius, so that an agent whose centre is on the mesh
  // keeps clear of walls.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *t.chf)) return fail("erosion");
  // The region builder works from this distance field, so it must come first.
  if (!rcBuildDistanceField(&ctx, *t.chf)) return fail("distance field");
  if (!rcBuildRegions(&ctx, *t.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");

  t.cset = rcAllocContourSet();
  if (!t.cset || !rcBuildContours(&ctx, *t.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *t.cset))
    return fail("contours");
  if (t.cset->nconts == 0) return out;
  t.pmesh = rcAllocPolyMesh();
  if (!t.pmesh || !rcBuildPolyMesh(&ctx, *t.cset, cfg.maxVertsPerPoly, *t.pmesh)) return fail("polygon mesh");
  t.dmesh = rcAllocPolyMeshDetail();
  if (!t.dmesh || !rcBuildPolyMeshDetail(&ctx, *t.pmesh, *t.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *t.dmesh))
    return fail("detail mesh");
  // An empty mesh would make dtCreateNavMeshData fail, so it is returned here as an empty tile and
  // not as an error.
  if (t.pmesh->npolys == 0) return out;
  // Vertex indices are 16 bits wide and 0xffff marks an unused one.
  if (t.pmesh->nverts >= 0xffff) return fail("vertex limit");
  for (int i = 0; i < t.pmesh->npolys; ++i) {
    if (t.pmesh->areas[i] == RC_WALKABLE_AREA) t.pmesh->areas[i] = 0;
    t.pmesh->flags[i] = kWalkFlag;
  }

  dtNavMeshCreateParams params{};
  params.verts = t.pmesh->verts;
  params.vertCount = t.pmesh->nverts;
  params.polys = t.pmesh->polys;
  params.polyAreas = t.pmesh->areas;
  params.polyFlags = t.pmesh->flags;
  params.polyCount = t.pmesh->npolys;
  params.nvp = t.pmesh->nvp;
  params.detailMeshes = t.dmesh->meshes;
  params.detailVerts = t.dmesh->verts;
  params.detailVertsCount = t.dmesh->nverts;
  params.detailTris = t.dmesh->tris;
  params.detailTriCount = t.dmesh->ntris;
  // These three are in metres; the cfg fields of the same names are counts of cells.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  params.tileX = job.x;
  params.tileY = job.y;
  params.tileLayer = 0;
  // Recast has already taken the border off these bounds, so neighbouring tiles meet edge to edge.
  rcVcopy(params.bmin, t.pmesh->bmin);
  rcVcopy(params.bmax, t.pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return fail("tile data");
  out.data.assign(data, data + size);
  // The buffer came from Detour's allocator, so it is copied out and returned with dtFree.
  dtFree(data);
  return out;
}

}  // namespace

// Returns the first problem found, or an empty string when there is none. Checks such as !(x >= 0)
// are written as negations so that NaN fails them too.
std::string checkNavMeshSettings(const NavMeshSettings& s) {
  auto positive = [](float v) { return std::isfinite(v) && v > 0; };
  if (!positive(s.cellSize)) return "cellSize must be above 0";
  if (!positive(s.cellHeight)) return "cellHeight must be above 0";
  if (!positive(s.agentHeight)) return "agentHeight must be above 0";
  if (!(s.agentRadius >= 0) || !std::isfinite(s.agentRadius)) return "agentRadius must be 0 or more";
  if (!(s.agentMaxClimb >= 0) || !std::isfinite(s.agentMaxClimb)) return "agentMaxClimb must be 0 or more";
  if (!(s.agentMaxSlope >= 0 && s.agentMaxSlope < 90)) return "agentMaxSlope must be from 0 to under 90 degrees";
  if (s.vertsPerPoly < 3 || s.vertsPerPoly > DT_VERTS_PER_POLYGON) return "vertsPerPoly must be from 3 to 6";
  if (s.tileSize < 16 || s.tileSize > 4096) return "tileSize must be from 16 to 4096 cells";
  if (s.regionMinSize < 0 || s.regionMergeSize < 0) return "region sizes must be 0 or more";
  if (!(s.edgeMaxLength >= 0) || !(s.edgeMaxError >= 0)) return "edge limits must be 0 or more";
  if (!(s.detailSampleDistance >= 0) || !(s.detailSampleMaxError >= 0)) return "detail sampling must be 0 or more";
  if (s.threads < 0) return "threads must be 0 or more";
  return {};
}

NavMeshBakeResult bakeNavMesh(std::span<const vec3> vertices, std::span<const uint32_t> indices,
                              const NavMeshSettings& s) {
  auto started = std::chrono::steady_clock::now();
  NavMeshBakeResult result;
  // Every exit goes through here, so the time is filled in for failed bakes as well. The move is
  // explicit because a captured variable would otherwise be copied on return.
  auto finish = [&]() -> NavMeshBakeResult {
    result.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return std::move(result);
  };
  if (std::string bad = checkNavMeshSettings(s); !bad.empty()) {
    result.error = "settings." + bad;
    return finish();
  }
  if (indices.size() % 3 != 0) {
    result.error = fmt::format("{} triangle indices is not a whole number of triangles", indices.size());
    return finish();
  }
  // Recast uses indices to read vertices without checking them, so a bad one must be caught here.
  for (uint32_t i : indices)
    if (i >= vertices.size()) {
      result.error = fmt::format("triangle index {} is past the {} vertices", i, vertices.size());
      return finish();
    }
  for (const vec3& v : vertices)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      result.error = "a vertex is not a finite number";
      return finish();
    }
  // No triangles is not an error here: the result has no tiles, and NavMesh::create reports that
  // there is no walkable area.
  if (indices.empty() || vertices.size() > static_cast<std::size_t>(INT32_MAX)) return finish();

  Geometry geo{reinterpret_cast<const float*>(vertices.data()), static_cast<int>(vertices.size()), {}};
  geo.tris.assign(indices.begin(), indices.end());

  float bmin[3], bmax[3];
  rcCalcBounds(geo.verts, geo.vertexCount, bmin, bmax);

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Each rounding errs on the strict side: a height of 1.9 at 0.2 per cell becomes 10 cells, a
  // climb of 0.5 becomes 2, and a radius of 0.5 at 0.3 per cell becomes 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The setting is the side of a square in cells and Recast wants an area: 8 becomes 64.
  cfg.minRegionArea = s.regionMinSize * s.regionMinSize;
  cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
  cfg.maxVertsPerPoly = s.vertsPerPoly;
  // Recast takes either 0, which turns height sampling off, or at least 0.9 of a cell; smaller
  // values become 0. With cells of 0.3 m the limit is 0.27 m.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f * s.cellSize ? 0 : s.detailSampleDistance;
  cfg.detailSampleMaxError = s.detailSampleMaxError;
  cfg.tileSize = s.tileSize;
  // The border lets erosion and regions see what lies just past the tile's edge, so neighbouring
  // tiles agree where they meet. It must be wider than the erosion radius.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.bmin[1] = bmin[1];
  cfg.bmax[1] = bmax[1];
  // Span heights are stored in a limited number of bits, so geometry with too many vertical cells
  // cannot be represented.
  if ((bmax[1] - bmin[1]) / s.cellHeight >= RC_SPAN_MAX_HEIGHT) {
    result.error = fmt::format("the geometry is {:.0f} m tall, more than {:.0f} m at this cellHeight",
                               bmax[1] - bmin[1], RC_SPAN_MAX_HEIGHT * s.cellHeight);
    return finish();
  }

  int gw = 0, gh = 0;
  rcCalcGridSize(bmin, bmax, cfg.cs, &gw, &gh);
  // Division rounded up: 300 cells with tiles of 128 need 3. At least one tile is kept for
  // geometry with no width.
  const int tilesX = std::max(1, (gw + cfg.tileSize - 1) / cfg.tileSize);
  const int tilesY = std::max(1, (gh + cfg.tileSize - 1) / cfg.tileSize);
  // 3 x 7 = 21 tiles round up to 32, which takes 5 bits of the reference.
  const int tileBits = ilog2(nextPow2(static_cast<unsigned>(tilesX * tilesY)));
  // At 16 tile bits only 6 of the 22 remain for polygons, which is 64 per tile.
  if (tileBits > 16) {
    result.error = fmt::format("{} x {} tiles are too many; raise tileSize", tilesX, tilesY);
    return finish();
  }
  const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;

  // Each triangle goes to every tile its bounds (with the tile border) touch.
  std::vector<TileJob> jobs(static_cast<std::size_t>(tilesX * tilesY));
  for (int y = 0; y < tilesY; ++y)
    for (int x = 0; x < tilesX; ++x) {
      jobs[static_cast<std::size_t>(y * tilesX + x)].x = x;
      jobs[static_cast<std::size_t>(y * tilesX + x)].y = y;
    }
  const int triCount = static_cast<int>(indices.size() / 3);
  for (int t = 0; t < triCount; ++t) {
    // Bounds on the ground plane: the second element holds z, which the tile grid calls y.
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (int k = 0; k < 3; ++k) {
      const vec3& v = vertices[indices[static_cast<std::size_t>(t) * 3 + k]];
      lo[0] = std::min(lo[0], v.x), hi[0] = std::max(hi[0], v.x);
      lo[1] = std::min(lo[1], v.z), hi[1] = std::max(hi[1], v.z);
    }
    auto cell = [&](float v, float o, int n) {
      // Clamped because the added border can reach outside the grid, and a point on the far edge
      // would land one tile past the last.
      return std::clamp(static_cast<int>(std::floor((v - o) / tileWorld)), 0, n - 1);
    };
    // With tiles of 16 m and a border of 1.25 m, a triangle from x = 15 to 15.5 is widened to
    // 13.75 to 16.75 and goes to tiles 0 and 1.
    int x0 = cell(lo[0] - border, bmin[0], tilesX), x1 = cell(hi[0] + border, bmin[0], tilesX);
    int y0 = cell(lo[1] - border, bmin[2], tilesY), y1 = cell(hi[1] + border, bmin[2], tilesY);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) jobs[static_cast<std::size_t>(y * tilesX + x)].triangles.push_back(t);
  }

  // Sized before the workers start, so each can write its own slot without a lock and nothing is
  // moved.
  std::vector<TileOutcome> outcomes(jobs.size());
  // hardware_concurrency may return 0 when the count is unknown, hence the minimum of 1. More
  // threads than tiles would have nothing to do.
  int threads = s.threads > 0 ? s.threads : std::min(kMaxThreads, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  threads = std::clamp(threads, 1, static_cast<int>(jobs.size()));
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The atomic counter gives each tile to exactly one worker, and a worker that finishes early
    // simply takes the next tile.
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      if (jobs[i].triangles.empty()) continue;
      outcomes[i] = bakeTile(geo, jobs[i], cfg, s, bmin);
    }
  };
  if (threads == 1) {
    work();
  } else {
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) pool.emplace_back(work);
    for (auto& th : pool) th.join();
  }

  NavMeshData& mesh = result.mesh;
  // The same corner bakeTile measured its tiles from, so Detour's grid lines up with the baked
  // one.
  mesh.origin[0] = bmin[0];
  mesh.origin[1] = bmin[1];
  mesh.origin[2] = bmin[2];
  mesh.tileWidth = tileWorld;
  mesh.maxTiles = 1 << tileBits;
  // Tile and polygon bits together make up kRefBits: 5 tile bits leave 17, or 131072 polygons per
  // tile.
  mesh.maxPolysPerTile = 1 << (kRefBits - tileBits);
  // Going through the tiles in grid order makes the tile order and the reported error independent
  // of which thread finished first.
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (!outcomes[i].error.empty()) {
      if (result.error.empty()) result.error = outcomes[i].error;
      continue;
    }
    if (outcomes[i].data.empty()) continue;
    auto* header = reinterpret_cast<const dtMeshHeader*>(outcomes[i].data.data());
    // A polygon index beyond this limit would not fit its bits in a reference.
    if (header->polyCount > mesh.maxPolysPerTile) {
      if (result.error.empty())
        result.error = fmt::format("tile ({}, {}) has {} polygons, more than {}; lower tileSize", jobs[i].x, jobs[i].y,
                                   header->polyCount, mesh.maxPolysPerTile);
      continue;
    }
    mesh.tiles.push_back({jobs[i].x, jobs[i].y, std::move(outcomes[i].data)});
  }
  // A mesh with holes where tiles failed is not handed out: the result has either an error or its
  // tiles.
  if (!result.error.empty()) mesh.tiles.clear();
  return finish();
}

}  // namespace platform

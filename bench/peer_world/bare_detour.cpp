/*
 * Times path queries and a navmesh bake on Detour and Recast themselves. bareNavigation gives
 * every agent a PathFollower, refills its corners from a Detour query on the agent's own frames
 * and advances it on every frame. bareNavBake is separate: it takes the city's triangles through
 * Recast's stages in their fixed order into one Detour tile, and throws the result away once it is
 * timed.
 */
#include "bench/peer_world/bare_detour.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <chrono>

#include "bench/peer_world/bare_world.h"
#include <cmath>
#include <cstdio>

namespace peer {

// Spends the distance corner by corner, so one call may pass several. With 1 m to go and corners
// 0.4 m and then 2 m further on, it snaps to the first, has 0.6 m left and covers 0.3 of the
// second leg. A corner at zero distance is just passed, without a division by zero. With no
// corners left the position stays where it is.
void PathFollower::advance(float distance) {
  while (distance > 0 && next < corners.size()) {
    vec3 to = corners[next] - position;
    float d = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
    if (d > distance) {
      position += to * (distance / d);
      return;
    }
    position = corners[next++];
    distance -= d;
  }
}

Figures bareNavigation(const World& world, const dtNavMesh& mesh) {
  Lcg rng;
  auto plans = pathAgentPlans(world, rng);
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  // The node pool caps the search: a path that needs more than 8192 nodes comes back partial,
  // ending short of its goal.
  query->init(&mesh, 8192);
  dtQueryFilter filter;
  const float ext[3] = {2, 4, 2};
  constexpr int kMaxPolys = 4096;
  std::vector<dtPolyRef> polys(kMaxPolys);
  std::vector<float> straight(kMaxPolys * 3);
  std::vector<PathFollower> agents(plans.size());
  std::vector<std::size_t> asked(plans.size(), 0);
  for (std::size_t i = 0; i < plans.size(); ++i) agents[i].position = plans[i].start;
  int failed = 0, queries = 0;
  BareWorld city(world);  // the frame steps the static city, as ours does
  Figures f = timeFrames([&](int k) {
    city.physics(k);
    for (std::size_t i = 0; i < plans.size(); ++i) {
      PathFollower& a = agents[i];
      if (k % 120 == plans[i].phase) {
        // Targets are used in order, one for each query, so a plan needs as many as the agent has
        // query frames.
        const vec3& to = plans[i].targets[asked[i]++];
        ++queries;
        dtPolyRef startRef = 0, endRef = 0;
        float start[3], end[3];
        a.corners.clear();
        a.next = 0;
        // Detour reads three floats from this address, so vec3 must hold x, y and z side by side.
        // The search box reaches 2 m sideways and 4 m up and down; if it holds no polygon the ref
        // stays 0.
        query->findNearestPoly(&a.position.x, ext, &filter, &startRef, start);
        query->findNearestPoly(&to.x, ext, &filter, &endRef, end);
        int npolys = 0, ncorners = 0;
        if (startRef && endRef &&
            dtStatusSucceed(query->findPath(startRef, endRef, start, end, &filter, polys.data(), &npolys, kMaxPolys)) &&
            npolys > 0) {
          // A partial path ends in some polygon other than endRef. The end point is then moved
          // onto that last polygon, so the corners finish where the corridor does.
          if (polys[static_cast<std::size_t>(npolys - 1)] != endRef)
            query->closestPointOnPoly(polys[static_cast<std::size_t>(npolys - 1)], end, end, nullptr);
          query->findStraightPath(start, end, polys.data(), npolys, straight.data(), nullptr, nullptr, &ncorners, kMaxPolys);
        }
        // The old corners are already cleared, so an agent whose query failed stands still until
        // its next one.
        if (ncorners == 0) ++failed;
        for (int c = 0; c < ncorners; ++c) a.corners.emplace_back(straight[c * 3], straight[c * 3 + 1], straight[c * 3 + 2]);
      }
      a.advance(1.5f * static_cast<float>(Timing::kFrame));
    }
  });
  std::fprintf(stderr, "navigation_bare: %d path queries, %d found no path\n", queries, failed);
  dtFreeNavMeshQuery(query);
  return f;
}

double bareNavBake(const World& world) {
  std::vector<vec3> vertices;
  std::vector<uint32_t> indices;
  world.triangles(vertices, indices);
  const PeerBakeSettings s;
  // The clock starts after the triangles are gathered and stops before the report and the frees.
  auto started = std::chrono::steady_clock::now();
  const float* verts = &vertices[0].x;
  const int nv = static_cast<int>(vertices.size());
  std::vector<int> tris(indices.begin(), indices.end());
  const int nt = static_cast<int>(indices.size() / 3);

  rcContext ctx(false);
  rcConfig cfg{};
  cfg.cs = s.cs;
  cfg.ch = s.ch;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Recast wants these in whole cells, rounded to the strict side. If cells were 0.25 m, a height
  // of 1.8 m (7.2 cells) would become 8, and a climb of 0.4 m (1.6 cells) would become 1.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  cfg.minRegionArea = s.regionMinSize * s.regionMinSize;
  cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
  cfg.maxVertsPerPoly = s.vertsPerPoly;
  cfg.detailSampleDist = s.detailSampleDistance;
  cfg.detailSampleMaxError = s.detailSampleMaxError;
  rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  // Names the first stage that failed; every later stage is then skipped. The Recast objects are
  // allocated up front, so the report and the frees at the end work whichever stage stopped the
  // bake.
  const char* failed = nullptr;
  rcHeightfield* solid = rcAllocHeightfield();
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcContourSet* cset = rcAllocContourSet();
  rcPolyMesh* pmesh = rcAllocPolyMesh();
  rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
  std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
  unsigned char* data = nullptr;
  int size = 0;
  if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) failed = "heightfield";
  if (!failed) {
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nv, tris.data(), areas.data(), nt, *solid, cfg.walkableClimb)) failed = "rasterising";
  }
  // No span filters run between rasterising and this stage; ourBakeSettings switches them off to
  // match.
  if (!failed && !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) failed = "compact";
  if (!failed && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) failed = "erosion";
  if (!failed && !rcBuildDistanceField(&ctx, *chf)) failed = "distance field";
  if (!failed && !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) failed = "regions";
  if (!failed && !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) failed = "contours";
  if (!failed && !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) failed = "polygon mesh";
  if (!failed && !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    failed = "detail mesh";
  if (!failed) {
    // Recast leaves the flags at 0, and Detour's default filter passes only polygons that share a
    // flag bit with it.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = 1;
    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    // These three are in world units, unlike the cell counts in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    if (!dtCreateNavMeshData(&p, &data, &size)) failed = "Detour tile data";
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "navbake_bare: one tile %d x %d cells, %d polygons, %d detail triangles%s%s\n", cfg.width,
               cfg.height, pmesh->npolys, dmesh->ntris, failed ? ", failed at " : "", failed ? failed : "");
  // No dtNavMesh takes over the tile data, so it is freed here.
  dtFree(data);
  rcFreeHeightField(solid);
  rcFreeCompactHeightfield(chf);
  rcFreeContourSet(cset);
  rcFreePolyMesh(pmesh);
  rcFreePolyMeshDetail(dmesh);
  return ms;
}

}  // namespace peer

#pragma once
// How the navmesh is baked: the agent it is made for and Recast's voxel and simplification
// parameters. Lengths are metres and angles degrees unless a field says cells.
#include "platform/core/reflection.h"

namespace platform {

struct NavMeshSettings {
  float agentRadius = 0.4f;
  float agentHeight = 1.8f;
  float agentMaxClimb = 0.4f;   // highest step the agent walks up
  float agentMaxSlope = 45.0f;  // steepest walkable slope
  float cellSize = 0.3f;        // horizontal voxel size
  float cellHeight = 0.2f;      // vertical voxel size
  int regionMinSize = 8;        // cells per side; smaller islands are dropped
  int regionMergeSize = 20;     // cells per side; smaller regions merge into neighbours
  float edgeMaxLength = 12.0f;  // longest outline edge; 0 = no limit
  float edgeMaxError = 1.3f;    // cells an outline may stray from the voxels
  int vertsPerPoly = 6;         // 3..6
  float detailSampleDistance = 1.8f;  // height-detail sampling; 0 = none
  float detailSampleMaxError = 0.2f;
  bool filterLowHangingObstacles = true;
  bool filterLedgeSpans = true;
  bool filterWalkableLowHeightSpans = true;
  int tileSize = 256;  // cells per tile side
  int threads = 0;     // tiles baked at once; 0 = as many as the machine offers, at most 8

  static void describe(Describe<NavMeshSettings>& d);
};

}  // namespace platform

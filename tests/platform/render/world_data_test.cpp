// The data behind the world's look, without a GL context: mesh UVs, the static batches, the
// sun's shadow fit, and material entries in assets.yaml.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/static_batches.h"
#include "platform/render/sun_shadow.h"

#include <glm/gtc/matrix_transform.hpp>

using namespace platform;
namespace fs = std::filesystem;

namespace {

TEST(MeshUvs, EveryKindHasUvsInRangeAndMetresToRepeatBy) {
  for (int k = 0; k < kPrimitiveMeshCount; ++k) {
    SCOPED_TRACE(k);
    const MeshData& m = primitiveMesh(static_cast<PrimitiveMesh>(k));
    vec2 lo(1), hi(0);
    for (const MeshVertex& v : m.vertices) {
      lo = glm::min(lo, v.uv);
      hi = glm::max(hi, v.uv);
      EXPECT_GT(glm::length(v.uSpan), 0);
      EXPECT_GT(glm::length(v.vSpan), 0);
    }
    // Each kind uses the whole of 0..1 in both directions, and nothing outside it.
    EXPECT_NEAR(lo.x, 0, 1e-5f);
    EXPECT_NEAR(lo.y, 0, 1e-5f);
    EXPECT_NEAR(hi.x, 1, 1e-5f);
    EXPECT_NEAR(hi.y, 1, 1e-5f);
  }
}

TEST(MeshUvs, BoxSidesStandUprightAndRunToTheViewersRight) {
  const MeshData& box = primitiveMesh(PrimitiveMesh::Box);
  int sides = 0;
  for (std::size_t i = 0; i < box.vertices.size(); i += 4) {
    const MeshVertex* q = &box.vertices[i];
    if (std::abs(q->normal.y) > 0.5f) continue;
    ++sides;
    // Someone outside looks along -normal with Y up; their right is up x forward (left-handed).
    vec3 right = glm::cross(vec3(0, 1, 0), -q->normal);
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b) {
        vec3 d = q[b].position - q[a].position;
        vec2 duv = q[b].uv - q[a].uv;
        EXPECT_NEAR(duv.x, glm::dot(d, right), 1e-5f);
        EXPECT_NEAR(duv.y, d.y, 1e-5f);
      }
  }
  EXPECT_EQ(sides, 4);
}

Material tiled(vec2 tileSize) {
  Material m;
  m.name = "tiled";
  m.tileSize = tileSize;
  return m;
}

TEST(StaticBatches, PiecesMergePerCellAndLayerWithWorldVerticesAndTheirLooks) {
  Material a = tiled({2, 2}), b;
  b.name = "plain";
  b.tiling = {3, 1};
  b.colour = {1, 0.5f, 0, 1};
  b.emissive = {0, 0, 1, 1};
  auto at = [](vec3 p, vec3 s = vec3(1)) { return glm::scale(glm::translate(mat4(1), p), s); };
  std::vector<StaticPiece> pieces = {
      {PrimitiveMesh::Box, at({1, 0, 1}, {8, 4, 1}), &a, 0, true, 3},  // cell (0, 0)
      {PrimitiveMesh::Box, at({5, 0, 5}), &a, 0, true, 3},             // same cell
      {PrimitiveMesh::Box, at({6, 0, 2}), &b, 0, true, 5},             // same cell, another material
      {PrimitiveMesh::Box, at({20, 0, 2}), &a, 0, true, 3},            // another cell
      {PrimitiveMesh::Box, at({2, 0, 2}), &a, 3, true, 3},             // another layer
      {PrimitiveMesh::Box, at({3, 0, 3}), &a, 0, false, 3},            // same cell, casts no shadow
  };
  auto batches = buildStaticBatches(pieces, 16);
  ASSERT_EQ(batches.size(), 3u);
  const StaticBatch& first = batches[0];
  EXPECT_EQ(first.pieces, 4);
  const std::size_t boxVertices = primitiveMesh(PrimitiveMesh::Box).vertices.size(), boxIndices = primitiveMesh(PrimitiveMesh::Box).indices.size();
  EXPECT_EQ(first.vertices.size(), 4 * boxVertices);
  EXPECT_EQ(first.indices.size(), 4 * boxIndices);
  // The shadow map draws the three casting pieces' triangles, which come first.
  EXPECT_EQ(first.castingIndices, 3 * boxIndices);
  for (std::size_t i = first.castingIndices; i < first.indices.size(); ++i) EXPECT_GE(first.indices[i], 3 * boxVertices);
  EXPECT_EQ(batches[1].cellX, 1);
  EXPECT_EQ(batches[2].layer, 3);
  // World-space bounds of the pieces.
  EXPECT_NEAR(first.boundsMin.x, -3, 1e-5f);
  EXPECT_NEAR(first.boundsMax.x, 6.5f, 1e-5f);
  EXPECT_NEAR(first.boundsMax.y, 2, 1e-5f);
  // The 8 m x 4 m face with a 2 m tile repeats 4 x 2 times; the plain material 3 x 1 per face.
  vec2 maxUv(0);
  for (std::size_t i = 0; i < boxVertices; ++i)
    if (std::abs(first.vertices[i].normal.z) > 0.5f) maxUv = glm::max(maxUv, first.vertices[i].uv);
  EXPECT_NEAR(maxUv.x, 4, 1e-4f);
  EXPECT_NEAR(maxUv.y, 2, 1e-4f);
  vec2 plainMax(0);
  for (std::size_t i = 2 * boxVertices; i < 3 * boxVertices; ++i) plainMax = glm::max(plainMax, first.vertices[i].uv);
  EXPECT_NEAR(plainMax.x, 3, 1e-4f);
  EXPECT_NEAR(plainMax.y, 1, 1e-4f);
  // Each piece's vertices carry its material's tint, emissive colour and texture layer.
  const BatchVertex& tinted = first.vertices[2 * boxVertices];
  EXPECT_EQ(tinted.tint[0], 255);
  EXPECT_EQ(tinted.tint[1], 128);
  EXPECT_EQ(tinted.emissive[2], 255);
  EXPECT_EQ(tinted.layer, 5);
  EXPECT_EQ(first.vertices[0].layer, 3);
  EXPECT_EQ(first.vertices[0].emissive[2], 0);
}

TEST(StaticBatches, MirroredPiecesStayFrontFacing) {
  // Wound so each triangle's (b - a) x (c - a) points along the outward normal.
  for (vec3 scale : {vec3(1, 1, 1), vec3(-1, 1, 1), vec3(2, -1, 3)}) {
    SCOPED_TRACE(scale.x * 100 + scale.y * 10 + scale.z);
    auto batches = buildStaticBatches({{PrimitiveMesh::Box, glm::scale(mat4(1), scale), nullptr, 0, true}}, 16);
    const StaticBatch& b = batches.at(0);
    for (std::size_t i = 0; i < b.indices.size(); i += 3) {
      const BatchVertex &p = b.vertices[b.indices[i]], &q = b.vertices[b.indices[i + 1]], &r = b.vertices[b.indices[i + 2]];
      EXPECT_GT(glm::dot(glm::cross(q.position - p.position, r.position - p.position), p.normal), 0);
      // And the normal points away from the box's centre.
      EXPECT_GT(glm::dot(p.normal, p.position), 0);
    }
  }
}

TEST(SunShadow, FitHoldsTheNearViewAndMovesInWholeTexels) {
  mat4 projection = glm::perspective(glm::radians(60.0f), 16.0f / 9, 0.3f, 500.0f);
  vec3 light = glm::normalize(vec3(0.4f, -1, 0.3f));
  auto fit = [&](vec3 eye) {
    mat4 view = glm::lookAt(eye, eye + vec3(0, -0.2f, 1), vec3(0, 1, 0));
    return std::pair(fitSunShadow(glm::inverse(projection * view), 0.3f, 500, 40, light, 2048), glm::inverse(projection * view));
  };
  auto [shadow, inverse] = fit({10, 2, 5});
  // Points of the view up to 40 m away land inside the map, in front of its near plane.
  for (vec3 ndc : {vec3(-1, -1, -1), vec3(1, 1, -1), vec3(-0.9f, 0.9f, 0.96f), vec3(0.9f, -0.9f, 0.96f)}) {
    vec4 w = inverse * vec4(ndc, 1);
    vec3 p = vec3(w) / w.w;
    if (glm::length(p - vec3(10, 2, 5)) > 40) continue;
    vec4 t = shadow.texture * vec4(p, 1);
    EXPECT_GT(t.x, 0);
    EXPECT_LT(t.x, 1);
    EXPECT_GT(t.y, 0);
    EXPECT_LT(t.y, 1);
    EXPECT_GT(t.z, 0);
    EXPECT_LT(t.z, 1);
  }
  EXPECT_GT(shadow.texelSize, 0.01f);
  EXPECT_LT(shadow.texelSize, 0.1f);
  // Moving the camera a fraction of a texel moves the map by whole texels (or not at all), so
  // a fixed point's shadow texel does not swim.
  for (float step : {0.013f, 0.31f, 1.7f}) {
    auto moved = fit({10 + step, 2, 5}).first;
    vec4 a = shadow.texture * vec4(3, 0, 9, 1), b = moved.texture * vec4(3, 0, 9, 1);
    float texels = (b.x - a.x) * 2048;
    EXPECT_NEAR(texels, std::round(texels), 0.02f) << step;
  }
}

class MaterialData : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    dir = fs::temp_directory_path() / ("precinct_materials_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    Assets::clear();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void load(const std::string& materials) {
    std::ofstream(dir / "assets.yaml") << "materials:\n" << materials;
    Assets::clear();
    Assets::load(dir.string());
  }
  fs::path dir;
  log::Capture logs;
};

TEST_F(MaterialData, TexturedEntriesLoadWithTheirFields) {
  load(R"(  brick: {texture: brick, tileSize: 2}
  window: {colour: [0.1, 0.1, 0.1], texture: facade, emissiveTexture: facade_glow, tileSize: [12, 6]}
  lamp: {emissive: [1, 0.9, 0.7]}
  old: {colour: [0.2, 0.3, 0.4]}
)");
  EXPECT_TRUE(Assets::problems().empty());
  const Material* brick = Assets::material("brick");
  ASSERT_TRUE(brick);
  EXPECT_EQ(brick->texture, "brick");
  EXPECT_EQ(brick->tileSize, vec2(2, 2));
  EXPECT_EQ(brick->textureAt, (dir / "assets.yaml").string() + ":2:20");
  const Material* window = Assets::material("window");
  EXPECT_EQ(window->emissiveTexture, "facade_glow");
  EXPECT_EQ(window->emissive, (Colour{1, 1, 1, 1}));  // a map alone lights its texels white
  EXPECT_EQ(window->tileSize, vec2(12, 6));
  EXPECT_EQ(Assets::material("lamp")->emissive, (Colour{1, 0.9f, 0.7f, 1}));
  EXPECT_EQ(Assets::material("old")->colour, (Colour{0.2f, 0.3f, 0.4f, 1}));
  EXPECT_TRUE(Assets::material("old")->texture.empty());
}

TEST_F(MaterialData, BadFieldsAreReportedWithPlaceAndFieldAndTheMaterialStillLoads) {
  struct Case {
    const char* entry;
    const char* report;  // after "assets.yaml:"
    std::function<void(const Material&)> fallback;
  } cases[] = {
      {"  a: {texture: [1, 2]}\n", "2:16: material a, field texture: expected a texture name",
       [](const Material& m) { EXPECT_TRUE(m.texture.empty()); }},
      {"  a: {texture: ../../etc/passwd}\n", "2:16: material a, field texture: '../../etc/passwd' is not a texture name",
       [](const Material& m) { EXPECT_TRUE(m.texture.empty()); }},
      {"  a: {colour: banana, texture: brick}\n", "2:15: material a, field colour:",
       [](const Material& m) {
         EXPECT_EQ(m.colour, (Colour{0.5f, 0.5f, 0.5f, 1}));
         EXPECT_EQ(m.texture, "brick");
       }},
      {"  a: {emissive: [1, 2]}\n", "2:17: material a, field emissive:", [](const Material& m) { EXPECT_EQ(m.emissive.r, 0); }},
      {"  a: {tiling: -1}\n", "2:15: material a, field tiling: expected a number above 0",
       [](const Material& m) { EXPECT_EQ(m.tiling, vec2(1, 1)); }},
      {"  a: {tileSize: [1, 2, 3]}\n", "2:17: material a, field tileSize:", [](const Material& m) { EXPECT_EQ(m.tileSize, vec2(0, 0)); }},
      {"  a: {texure: brick}\n", "2:7: material a, field texure: unknown field", [](const Material&) {}},
      {"  a: 7\n", "2:6: material a, field (entry): expected a map", [](const Material&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    logs.clear();
    ASSERT_NO_THROW(load(c.entry));
    ASSERT_EQ(Assets::problems().size(), 1u);
    EXPECT_EQ(Assets::problems()[0].rfind((dir / "assets.yaml").string() + ":" + c.report, 0), 0u) << Assets::problems()[0];
    EXPECT_TRUE(logs.contains(c.report));
    ASSERT_TRUE(Assets::material("a"));
    c.fallback(*Assets::material("a"));
  }
}

}  // namespace

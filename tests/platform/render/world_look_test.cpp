// The world's look in pixels: textures and their tiling, the sun's shadow, emissive windows, the
// weapon view's camera over the world, static batches against one-by-one drawing, culling, and
// textures that cannot be read.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/core/assets.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/module.h"
#include "platform/render/render_settings.h"
#include "platform/render/texture_image.h"
#include "platform/scene_file/scene_loader.h"
#include "tests/platform/render/gl_fixture.h"

using namespace platform;
using precinct_test::near;
namespace fs = std::filesystem;

namespace {

class WorldLook : public precinct_test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    render::registerModule();
    RenderSettings::reset();
    Assets::clear();
    dir = fs::temp_directory_path() / ("precinct_textures_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    setTextureDirectory(dir.string());
    // A 2 x 2 checker: red, green on the top row; blue, white below.
    writePng((dir / "checker.png").string(), 2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    Assets::addMaterial({.name = "checker", .texture = "checker", .textureAt = "test.yaml:1:1"});
    Assets::addMaterial({.name = "grey", .colour = {0.8f, 0.8f, 0.8f, 1}});
    Assets::addMaterial({.name = "red", .colour = {1, 0, 0, 1}});
    Assets::addMaterial({.name = "window", .colour = {0.1f, 0.1f, 0.1f, 1}, .emissive = {1, 0.9f, 0.5f, 1}});
  }
  void TearDown() override {
    setTextureDirectory("");
    GlTest::TearDown();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Pixel (from the top-left) where the main camera sees a world point.
  std::array<int, 4> seen(const std::vector<uint8_t>& px, vec3 world) const {
    vec3 s = Camera::main()->worldToScreenPoint(world);
    return pixel(px, static_cast<int>(s.x), height - 1 - static_cast<int>(s.y));
  }
  static int brightness(std::array<int, 4> p) { return p[0] + p[1] + p[2]; }

  // A camera at the origin looking along +Z with full white ambient light and no sun, so a mesh
  // shows its texels exactly.
  void flatScene(const std::string& extra) {
    scene_file::buildFromString(R"(
objects:
  - name: Env
    components: [{type: RenderEnvironment, ambientLight: [1, 1, 1]}]
  - name: Cam
    tag: MainCamera
    components: [{type: Camera, fieldOfView: 60, clearFlags: SolidColour, backgroundColour: [0, 0, 0]}]
)" + extra);
  }

  // Sun from straight above over a grey ground, a slab held up over part of it, an emissive
  // window standing in the slab's shadow and a static pillar; a camera low in front.
  void sunScene(const std::string& extra = "") {
    scene_file::buildFromString(R"(
objects:
  - name: Env
    components: [{type: RenderEnvironment, ambientLight: [0.3, 0.3, 0.3], shadowDistance: 40}]
  - name: Sun
    rotation: [90, 0, 0]
    components: [{type: Light, colour: [1, 1, 1], intensity: 1}]
  - name: Cam
    tag: MainCamera
    position: [0, 1.5, -8]
    rotation: [8, 0, 0]
    components: [{type: Camera, fieldOfView: 60, clearFlags: SolidColour, backgroundColour: [0, 0, 0]}]
  - name: Ground
    components: [{type: MeshRenderer, mesh: Plane, static: true, materials: ["material:grey"]}]
  - name: Slab
    position: [0, 3, 0]
    scale: [3, 0.2, 3]
    components: [{type: MeshRenderer, static: true, materials: ["material:grey"]}]
  - name: Window
    position: [0.6, 0.6, 1]
    scale: [0.6, 0.6, 1]
    components: [{type: MeshRenderer, mesh: Quad, static: true, materials: ["material:window"]}]
)" + extra);
  }

  fs::path dir;
};

TEST_F(WorldLook, TexturedQuadShowsItsTexelsUprightAndTinted) {
  flatScene(R"(
  - name: Board
    position: [0, 0, 5]
    scale: [4, 4, 1]
    components: [{type: MeshRenderer, mesh: Quad, materials: ["material:checker"]}]
)");
  auto px = draw();
  // u runs to the right and v upwards, so the image's top row is at the top.
  EXPECT_TRUE(near(seen(px, {-1, 1, 5}), {255, 0, 0}));
  EXPECT_TRUE(near(seen(px, {1, 1, 5}), {0, 255, 0}));
  EXPECT_TRUE(near(seen(px, {-1, -1, 5}), {0, 0, 255}));
  EXPECT_TRUE(near(seen(px, {1, -1, 5}), {255, 255, 255}));
  // The colour tints the texture.
  Assets::addMaterial({.name = "tinted", .colour = {0.5f, 1, 1, 1}, .texture = "checker"});
  GameObject::find("Board")->getComponent<MeshRenderer>()->setMaterialByName("tinted");
  EXPECT_TRUE(near(seen(draw(), {1, -1, 5}), {128, 255, 255}));
}

// Far smaller on screen than its texels, a texture shows their mean through its smaller mip
// levels (a level left unfilled would draw black, a wrong one a single texel's colour).
TEST_F(WorldLook, MinifiedTextureShowsTheMeanOfItsTexels) {
  Assets::addMaterial({.name = "fine", .texture = "checker", .tiling = {256, 256}});
  flatScene(R"(
  - name: Board
    position: [0, 0, 5]
    scale: [4, 4, 1]
    components: [{type: MeshRenderer, mesh: Quad, materials: ["material:fine"]}]
)");
  auto px = draw();
  // Red, green, blue and white average to a mid grey.
  EXPECT_TRUE(near(seen(px, {0.3f, 0.3f, 5}), {128, 128, 128}, 10));
  EXPECT_TRUE(near(seen(px, {-1.1f, 0.9f, 5}), {128, 128, 128}, 10));
}

// Texel colour at fractions of the board's width, for tiling rules on a 4 m x 4 m face.
TEST_F(WorldLook, TilingRepeatsPerFaceOrPerMetresOnStaticAndDynamicPieces) {
  struct Case {
    const char* name;
    vec2 tiling, tileSize;
    int repeatsAcross;  // on the 4 m board
  } cases[] = {{"once", {1, 1}, {0, 0}, 1}, {"twice", {2, 2}, {0, 0}, 2}, {"every metre", {1, 1}, {1, 1}, 4}, {"every 2 m", {1, 1}, {2, 2}, 2}};
  for (bool isStatic : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (isStatic ? " static" : " dynamic"));
      engine.reset();
      engine = std::make_unique<Engine>();
      scene_file::install();
      Assets::addMaterial({.name = "tiled", .texture = "checker", .tiling = c.tiling, .tileSize = c.tileSize});
      flatScene(std::string(R"(
  - name: Board
    position: [0, 0, 5]
    scale: [4, 4, 1]
    components: [{type: MeshRenderer, mesh: Box, static: )") + (isStatic ? "true" : "false") + R"(, materials: ["material:tiled"]}]
)");
      auto px = draw();
      // The front face is at z = 4.5; sample the top row of texels at the centre of each of
      // the first two repeats' left and right halves.
      float repeat = 4.0f / static_cast<float>(c.repeatsAcross);
      float top = 2 - repeat / 4;
      EXPECT_TRUE(near(seen(px, {-2 + repeat * 0.25f, top, 4.5f}), {255, 0, 0}, 16));
      EXPECT_TRUE(near(seen(px, {-2 + repeat * 0.75f, top, 4.5f}), {0, 255, 0}, 16));
      if (c.repeatsAcross > 1) {
        EXPECT_TRUE(near(seen(px, {-2 + repeat * 1.25f, top, 4.5f}), {255, 0, 0}, 16));
      }
    }
  }
}

TEST_F(WorldLook, SunShadowDarkensTheGroundAndALitWindowShinesInTheShade) {
  sunScene();
  auto px = draw();
  auto lit = seen(px, {3, 0, -1}), shaded = seen(px, {0, 0, -1}), window = seen(px, {0.6f, 0.6f, 1});
  EXPECT_TRUE(near(lit, {255, 255, 255}, 12));  // 0.8 x (ambient 0.3 + sun 1), clipped
  EXPECT_LT(brightness(shaded), brightness(lit) / 2);
  EXPECT_TRUE(near(shaded, {61, 61, 61}, 12));  // 0.8 x ambient 0.3
  // The window shines whatever the sun: its emissive colour over its dark base.
  EXPECT_TRUE(near(window, {255, 237, 135}, 16));
  EXPECT_EQ(renderer->stats().shadowMaps, 1);

  // The shadow edge is soft: between the shadow and the light, the ground passes through
  // intermediate values rather than jumping.
  vec3 a = Camera::main()->worldToScreenPoint({0, 0, -1}), b = Camera::main()->worldToScreenPoint({3, 0, -1});
  int row = height - 1 - static_cast<int>(a.y), between = 0;
  for (int x = static_cast<int>(a.x); x <= static_cast<int>(b.x); ++x) {
    int v = pixel(px, x, row)[0];
    between += v > 90 && v < 220;
  }
  EXPECT_GE(between, 1);

  // Without shadows the same ground is lit: the darkness came from the shadow map.
  RenderSettings::shadows = false;
  EXPECT_TRUE(near(seen(draw(), {0, 0, -1}), {255, 255, 255}, 12));
  EXPECT_EQ(renderer->stats().shadowMaps, 0);
}

TEST_F(WorldLook, WeaponCameraDrawsItsLayerOverTheWorldWithTheWorldsShadow) {
  sunScene(R"(
  - name: Pillar
    position: [-2, 1, -4]
    scale: [1, 2, 1]
    components: [{type: MeshRenderer, static: true, materials: ["material:grey"]}]
  - name: Gun
    layer: 8
    position: [-2, 1, -2]
    scale: [0.3, 0.3, 0.3]
    components: [{type: MeshRenderer, materials: ["material:red"]}]
  - name: WeaponCam
    position: [0, 1.5, -8]
    rotation: [8, 0, 0]
    components: [{type: Camera, depth: 1, clearFlags: Depth, cullingMask: 256, fieldOfView: 60}]
)");
  Camera::main()->cullingMask = ~256;
  auto px = draw();
  // The gun is behind the pillar from the camera, yet shows: its camera cleared depth.
  // (Its side facing the camera gets only the ambient 0.3 from a sun straight above.)
  auto gun = seen(px, {-2, 1, -2});
  EXPECT_TRUE(near(gun, {77, 0, 0}, 10));
  // The world camera's shadow map is the one both use: one map, and the ground still shaded.
  EXPECT_EQ(renderer->stats().shadowMaps, 1);
  EXPECT_EQ(renderer->stats().cameras, 2);
  EXPECT_LT(brightness(seen(px, {0, 0, -1})), brightness(seen(px, {3, 0, -1})) / 2);
  // Without the weapon camera the pillar hides the gun.
  GameObject::find("WeaponCam")->setActive(false);
  auto hidden = seen(draw(), {-2, 1, -2});
  EXPECT_EQ(hidden[0], hidden[1]);  // the grey pillar
}

// A small city: rows of textured and plain boxes over several area cells.
std::string cityBlock(bool isStatic) {
  std::string s;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      const char* material = (i + j) % 3 == 0 ? "checker" : (i + j) % 3 == 1 ? "grey" : "red";
      s += "  - name: Piece" + std::to_string(i) + "_" + std::to_string(j) + "\n    position: [" + std::to_string(i * 3 - 30) + ", " +
           std::to_string((i * 7 + j * 3) % 4 * 0.5 + 0.5) + ", " + std::to_string(j * 3 + 4) + "]\n    scale: [1.5, " +
           std::to_string(1 + (i + j) % 3) + ", 1.5]\n    components: [{type: MeshRenderer, static: " + (isStatic ? "true" : "false") +
           ", materials: [\"material:" + material + "\"]}]\n";
    }
  return s;
}

TEST_F(WorldLook, StaticBatchesDrawTheSamePixelsInFarFewerCalls) {
  Assets::addMaterial({.name = "checker", .texture = "checker", .tileSize = {0.5f, 0.5f}});
  scene_file::buildFromString(R"(
objects:
  - name: Env
    components: [{type: RenderEnvironment, ambientLight: [0.4, 0.4, 0.4], fog: true, fogStartDistance: 30, fogEndDistance: 90}]
  - name: Sun
    rotation: [50, 30, 0]
    components: [{type: Light, colour: [1, 1, 1], intensity: 0.8}]
  - name: Cam
    tag: MainCamera
    position: [0, 12, -14]
    rotation: [30, 0, 0]
    components: [{type: Camera, fieldOfView: 60, clearFlags: Skybox}]
  - name: Ground
    scale: [10, 1, 10]
    components: [{type: MeshRenderer, mesh: Plane, static: true, materials: ["material:grey"]}]
)" + cityBlock(true));
  auto batched = draw();
  FrameStats withBatches = renderer->stats();
  renderer->setStaticBatching(false);
  auto single = draw();
  FrameStats without = renderer->stats();

  EXPECT_EQ(withBatches.staticPieces, 401);
  EXPECT_EQ(withBatches.meshes, 0);      // nothing drawn one by one
  EXPECT_GT(without.meshes, 300);          // those in view, one by one
  EXPECT_GE(withBatches.staticBatches, 2);  // several cells
  EXPECT_LT(withBatches.drawCalls, 401 / 20);
  // Same picture, bar a few pixels on edges where the two paths round differently.
  int differing = 0;
  for (std::size_t i = 0; i < batched.size(); i += 4) {
    int d = 0;
    for (std::size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(batched[i + c] - single[i + c]));
    differing += d > 24;
  }
  EXPECT_LT(differing, width * height / 200) << differing << " pixels differ";
}

TEST_F(WorldLook, BatchesOutsideTheViewLayerOrFogAreSkipped) {
  scene_file::buildFromString(R"(
objects:
  - name: Env
    components: [{type: RenderEnvironment, ambientLight: [1, 1, 1], fog: true, fogStartDistance: 20, fogEndDistance: 50}]
  - name: Cam
    tag: MainCamera
    components: [{type: Camera, fieldOfView: 60, clearFlags: SolidColour, backgroundColour: [0, 0, 0]}]
  - name: Ahead
    position: [0, 0, 10]
    components: [{type: MeshRenderer, static: true, materials: ["material:red"]}]
  - name: Behind
    position: [0, 0, -15]
    components: [{type: MeshRenderer, static: true, materials: ["material:red"]}]
  - name: Fogged
    position: [0, 0, 120]
    scale: [10, 10, 1]
    components: [{type: MeshRenderer, static: true, materials: ["material:red"]}]
  - name: OtherLayer
    layer: 9
    position: [3, 0, 10]
    components: [{type: MeshRenderer, static: true, materials: ["material:red"]}]
)");
  renderer->setBatchCellSize(16);
  Camera::main()->cullingMask = ~(1 << 9);
  auto px = draw();
  EXPECT_EQ(renderer->stats().staticBatches, 4);
  EXPECT_EQ(renderer->stats().batchesDrawn, 1);
  EXPECT_EQ(renderer->stats().batchesCulled, 3);
  EXPECT_TRUE(near(seen(px, {0, 0, 10}), {255, 0, 0}));
  // Turned round, the camera sees the one behind it instead.
  Camera::main()->transform().setRotation(glm::angleAxis(glm::radians(180.0f), vec3(0, 1, 0)));
  px = draw();
  EXPECT_EQ(renderer->stats().batchesDrawn, 1);
  EXPECT_TRUE(near(seen(px, {0, 0, -14.5f}), {255, 0, 0}));
  // Hiding a static piece merges again without it.
  GameObject::find("Behind")->setActive(false);
  int merges = renderer->stats().staticMerges;
  draw();
  EXPECT_EQ(renderer->stats().staticBatches, 3);
  EXPECT_EQ(renderer->stats().batchesDrawn, 0);
  EXPECT_EQ(renderer->stats().staticMerges, merges + 1);
  draw();
  EXPECT_EQ(renderer->stats().staticMerges, merges + 1);  // and only once
}

TEST_F(WorldLook, UnreadableTexturesAreReportedOnceAndDrawTheirColour) {
  std::ofstream(dir / "broken.png") << "not a png at all";
  Assets::addMaterial({.name = "missing", .colour = {0, 1, 0, 1}, .texture = "nowhere", .textureAt = "assets.yaml:12:14"});
  Assets::addMaterial({.name = "broken", .colour = {0, 0, 1, 1}, .texture = "broken", .textureAt = "assets.yaml:13:14"});
  // A lost emissive map lights nothing, rather than the whole face.
  Assets::addMaterial({.name = "no_glow", .colour = {1, 0, 0, 1}, .emissive = {1, 1, 1, 1}, .emissiveTexture = "gone", .emissiveTextureAt = "assets.yaml:14:30"});
  flatScene(R"(
  - name: A
    position: [-1, 0, 5]
    components: [{type: MeshRenderer, materials: ["material:missing"]}]
  - name: B
    position: [1, 0, 5]
    components: [{type: MeshRenderer, static: true, materials: ["material:broken"]}]
  - name: C
    position: [0, 1.2, 5]
    scale: [0.5, 0.5, 0.5]
    components: [{type: MeshRenderer, static: true, materials: ["material:no_glow"]}]
  - name: D
    position: [0, -1.2, 5]
    scale: [0.5, 0.5, 0.5]
    components: [{type: MeshRenderer, materials: ["material:no_glow"]}]
)");
  auto px = draw();
  draw();
  EXPECT_TRUE(near(seen(px, {-1, 0, 4.5f}), {0, 255, 0}));
  EXPECT_TRUE(near(seen(px, {1, 0, 4.5f}), {0, 0, 255}));
  EXPECT_TRUE(near(seen(px, {0, 1.2f, 4.75f}), {255, 0, 0}));
  EXPECT_TRUE(near(seen(px, {0, -1.2f, 4.75f}), {255, 0, 0}));
  ASSERT_EQ(renderer->textureProblems().size(), 3u);
  std::string all = renderer->textureProblems()[0] + "\n" + renderer->textureProblems()[1] + "\n" + renderer->textureProblems()[2];
  EXPECT_NE(all.find("assets.yaml:12:14: material missing, field texture: cannot read"), std::string::npos) << all;
  EXPECT_NE(all.find("nowhere.png"), std::string::npos) << all;
  EXPECT_NE(all.find("assets.yaml:13:14: material broken, field texture"), std::string::npos) << all;
  EXPECT_NE(all.find("assets.yaml:14:30: material no_glow, field emissiveTexture"), std::string::npos) << all;
  EXPECT_EQ(logs.count("cannot read"), 3);
}

}  // namespace

#include <cmath>

#include "platform/core/assets.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/module.h"
#include "platform/render/render_settings.h"
#include "platform/scene_file/scene_loader.h"
#include "tests/platform/render/gl_fixture.h"

using namespace platform;
using precinct_test::near;

namespace {

class GlRender : public precinct_test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    render::registerModule();
    RenderSettings::reset();
    Assets::clear();
    Assets::addMaterial({"red", {1, 0, 0, 1}});
    Assets::addMaterial({"glass", {0, 0, 1, 0.5f}});
  }
  // A camera at the origin looking along +Z, a black background and full white ambient light,
  // so an unlit-by-sun mesh shows its material colour exactly.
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
};

// Where a world point lands for a camera at the origin looking along +Z (pixels from top-left).
vec2 expectedPixel(vec3 p, float fovDegrees, int w, int h) {
  float f = 1 / std::tan(glm::radians(fovDegrees) / 2);
  float ndcX = p.x / p.z * f / (static_cast<float>(w) / static_cast<float>(h));
  float ndcY = p.y / p.z * f;
  return {(ndcX * 0.5f + 0.5f) * static_cast<float>(w), (0.5f - ndcY * 0.5f) * static_cast<float>(h)};
}

TEST_F(GlRender, BoxAppearsWhereTheCameraProjectsIt) {
  flatScene(R"(
  - name: Box
    position: [2, 1, 10]
    scale: [0.6, 0.6, 0.6]
    components: [{type: MeshRenderer, mesh: Box, materials: ["material:red"]}]
)");
  auto px = draw();
  vec2 centre = expectedPixel({2, 1, 10}, 60, width, height);
  EXPECT_TRUE(near(pixel(px, static_cast<int>(centre.x), static_cast<int>(centre.y)), {255, 0, 0}));
  // The box is 0.6 m wide at 10 m: about ±6 px here. Just outside it is background.
  vec2 edge = expectedPixel({2 + 0.5f, 1, 10}, 60, width, height);
  EXPECT_TRUE(near(pixel(px, static_cast<int>(edge.x), static_cast<int>(centre.y)), {0, 0, 0}));
  EXPECT_TRUE(near(pixel(px, width / 2, height / 2), {0, 0, 0}));
  // The camera's own projection agrees with the pixels.
  vec3 screen = Camera::main()->worldToScreenPoint({2, 1, 10});
  EXPECT_NEAR(screen.x, centre.x, 0.5f);
  EXPECT_NEAR(static_cast<float>(height) - screen.y, centre.y, 0.5f);
  EXPECT_NEAR(screen.z, 10, 1e-3f);
}

TEST_F(GlRender, DisabledRendererHiddenObjectAndCulledLayerDrawNothing) {
  flatScene(R"(
  - name: Off
    position: [0, 0, 5]
    components: [{type: MeshRenderer, enabled: false, materials: ["material:red"]}]
  - name: Hidden
    active: false
    position: [0, 0, 5]
    components: [{type: MeshRenderer, materials: ["material:red"]}]
  - name: Behind
    position: [0, 0, -5]
    components: [{type: MeshRenderer, materials: ["material:red"]}]
)");
  auto px = draw();
  EXPECT_TRUE(near(pixel(px, width / 2, height / 2), {0, 0, 0}));
  EXPECT_EQ(renderer->stats().meshes, 0);

  GameObject::find("Off")->getComponent<MeshRenderer>()->setEnabled(true);
  EXPECT_TRUE(near(pixel(draw(), width / 2, height / 2), {255, 0, 0}));
  GameObject::find("Off")->setLayer(5);
  Camera::main()->cullingMask = ~(1 << 5);
  EXPECT_TRUE(near(pixel(draw(), width / 2, height / 2), {0, 0, 0}));
}

TEST_F(GlRender, MaterialSwapAndTransparencyBlend) {
  Assets::addMaterial({"green", {0, 1, 0, 1}});
  flatScene(R"(
  - name: Back
    position: [0, 0, 8]
    components: [{type: MeshRenderer, mesh: Quad, materials: ["material:red"]}]
  - name: Front
    position: [0, 0, 4]
    scale: [0.5, 0.5, 0.5]
    components: [{type: MeshRenderer, mesh: Quad, materials: ["material:glass"]}]
)");
  auto px = draw();
  // Half-transparent blue over red.
  EXPECT_TRUE(near(pixel(px, width / 2, height / 2), {128, 0, 128}, 10));
  GameObject::find("Back")->getComponent<MeshRenderer>()->setMaterialByName("green");
  EXPECT_TRUE(near(pixel(draw(), width / 2, height / 2), {0, 128, 128}, 10));
}

TEST_F(GlRender, CamerasDrawInDepthOrderAndDepthClearOverlays) {
  Assets::addMaterial({"green", {0, 1, 0, 1}});
  flatScene(R"(
  - name: Near
    position: [0, 0, 3]
    components: [{type: MeshRenderer, materials: ["material:red"]}]
  - name: Far
    position: [0, 0, 50]
    scale: [20, 20, 1]
    layer: 8
    components: [{type: MeshRenderer, materials: ["material:green"]}]
  - name: Overlay
    components: [{type: Camera, depth: 5, clearFlags: Depth, cullingMask: 256}]
)");
  // The main camera sees the red box in front; the overlay camera (drawn after, depth cleared)
  // sees only layer 8 and puts the far green wall over it.
  Camera::main()->cullingMask = ~256;
  EXPECT_TRUE(near(pixel(draw(), width / 2, height / 2), {0, 255, 0}));
  EXPECT_EQ(renderer->stats().cameras, 2);
  GameObject::find("Overlay")->getComponent<Camera>()->depth = -5;  // now drawn first, then cleared over
  EXPECT_TRUE(near(pixel(draw(), width / 2, height / 2), {255, 0, 0}));
}

TEST_F(GlRender, FogBlendsDistantMeshesAndSkyFollowsRotation) {
  scene_file::buildFromString(R"(
objects:
  - name: Env
    components: [{type: RenderEnvironment, ambientLight: [1, 1, 1], fog: true, fogColour: [0, 0, 1], fogStartDistance: 10, fogEndDistance: 30}]
  - name: Cam
    tag: MainCamera
    components: [{type: Camera, fieldOfView: 60, clearFlags: Skybox}]
  - name: Box
    position: [0, 0, 20]
    scale: [4, 4, 1]
    components: [{type: MeshRenderer, materials: ["material:red"]}]
)");
  auto px = draw();
  // Halfway through the fog: half red, half fog blue.
  EXPECT_TRUE(near(pixel(px, width / 2, height / 2), {128, 0, 128}, 12));
  // The sky is not one flat colour and turns with "_Rotation".
  auto skyBefore = px;
  RenderSettings::skybox().setFloat("_Rotation", 90);
  auto skyAfter = draw();
  int changed = 0;
  for (int x = 0; x < width; x += 4) changed += pixel(skyBefore, x, 20) != pixel(skyAfter, x, 20);
  EXPECT_GT(changed, 0);
  EXPECT_NE(pixel(px, width / 2, 2), pixel(px, width / 2, height / 2 - 30));
}

TEST_F(GlRender, LinesAndParticlesDraw) {
  flatScene(R"(
  - name: Laser
    components: [{type: LineRenderer, positions: [[-5, 0, 10], [5, 0, 10]], startWidth: 0.5, endWidth: 0.5,
                  startColour: [0, 1, 0], endColour: [0, 1, 0]}]
  - name: Sparks
    position: [0, 3, 10]
    components: [{type: ParticleEmitter, rate: 0, speed: 0, startSize: 1, endSize: 1, startColour: [1, 1, 0], endColour: [1, 1, 0], lifetime: 10}]
)");
  GameObject::find("Sparks")->getComponent<ParticleEmitter>()->emit(1);
  auto px = draw();
  EXPECT_TRUE(near(pixel(px, width / 2, height / 2), {0, 255, 0}));
  vec2 spark = expectedPixel({0, 3, 10}, 60, width, height);
  EXPECT_TRUE(near(pixel(px, static_cast<int>(spark.x), static_cast<int>(spark.y)), {255, 255, 0}));
  EXPECT_EQ(renderer->stats().lines, 1);
  EXPECT_EQ(renderer->stats().particles, 1);
}

// The sun lights what faces it with its own colour and intensity, on top of the ambient light;
// the other tests light everything with white ambient light, which would hide a black sun.
TEST_F(GlRender, TheSunLightsFacesTowardsItWithItsColourAndIntensity) {
  Assets::addMaterial({"white", {1, 1, 1, 1}});
  struct Case {
    const char* name;
    const char* sun;  // the Light object's fields and rotation
    float ambient;
    std::array<int, 3> face;  // the box's face towards the camera
  } cases[] = {
      {"an orange sun behind the camera", "rotation: [0, 0, 0], components: [{type: Light, colour: [1, 0.5, 0.25], intensity: 1}]",
       0, {255, 128, 64}},
      {"at half intensity over grey ambient", "rotation: [0, 0, 0], components: [{type: Light, colour: [1, 0.5, 0.25], intensity: 0.5}]",
       0.2f, {179, 115, 83}},
      {"shining across the face", "rotation: [0, 90, 0], components: [{type: Light, colour: [1, 0.5, 0.25], intensity: 1}]", 0.2f,
       {51, 51, 51}},
      {"a disabled sun", "rotation: [0, 0, 0], components: [{type: Light, enabled: false, colour: [1, 1, 1], intensity: 1}]", 0.2f,
       {51, 51, 51}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.reset();
    engine = std::make_unique<Engine>();
    const std::string a = std::to_string(c.ambient);
    scene_file::buildFromString("objects:\n  - {name: Env, components: [{type: RenderEnvironment, ambientLight: [" + a + ", " + a +
                                ", " + a + "]}]}\n"
                                "  - {name: Cam, tag: MainCamera, components: [{type: Camera, clearFlags: SolidColour, "
                                "backgroundColour: [0, 0, 0]}]}\n"
                                "  - {name: Box, position: [0, 0, 5], components: [{type: MeshRenderer, mesh: Box, materials: "
                                "[\"material:white\"]}]}\n"
                                "  - {name: Sun, " + std::string(c.sun) + "}\n");
    EXPECT_TRUE(near(pixel(draw(), width / 2, height / 2), c.face, 4));
  }
}

}  // namespace

/*
 * Checks the render components and their data on the CPU side: nothing here opens a window or
 * draws. Scenes are built from text or by hand on the fixture's fresh engine, then the tests read
 * back component fields, static settings, projected points, mesh data and log lines. Tests that
 * depend on time step the engine with frames(), where 60 frames make one second of game time.
 * Materials and render settings are static state shared between tests, so the fixture rebuilds the
 * material list before each one.
 */
#include <gtest/gtest.h>

#include "platform/app/app.h"
#include "platform/core/assets.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/module.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/render_settings.h"
#include "platform/scene_file/scene_loader.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

class RenderComponents : public precinct_test::EngineTest {
 protected:
  // The base SetUp runs first, then the render module is registered so that scene text can name
  // its component types. The screen is fixed at 1280 x 720, which is where the centre (640, 360)
  // in the projection test comes from.
  void SetUp() override {
    EngineTest::SetUp();
    render::registerModule();
    Assets::clear();
    Assets::addMaterial({"cat_1", {1, 0.5f, 0, 1}});
    App::setScreen({1280, 720, 96});
  }
};

TEST_F(RenderComponents, EveryComponentLoadsFromSceneData) {
  scene_file::buildFromString(R"(
objects:
  - name: Cam
    tag: MainCamera
    position: [0, 2, -10]
    components: [{type: Camera, fieldOfView: 45, nearClipPlane: 0.5, farClipPlane: 400, depth: 2, clearFlags: SolidColour,
                  backgroundColour: "#102030", cullingMask: 7}]
  - name: Sun
    rotation: [50, 30, 0]
    components: [{type: Light, colour: [1, 1, 0.9], intensity: 1.2}]
  - name: Cat
    components: [{type: MeshRenderer, mesh: Capsule, materials: ["material:cat_1", null]}]
  - name: Env
    components: [{type: RenderEnvironment, fog: true, fogEndDistance: 120, skyRotation: 45}]
  - name: Route
    components: [{type: LineRenderer, positions: [[0, 0, 0], [1, 0, 0]], loop: true}]
  - name: Smoke
    components: [{type: ParticleEmitter, rate: 5, playOnAwake: false}]
)");
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->fieldOfView, 45);
  EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColour);
  // The hex string is split into bytes scaled by 255: green is 0x20, so 32 / 255, about 0.125.
  EXPECT_NEAR(cam->backgroundColour.g, 0x20 / 255.0f, 1e-4f);
  EXPECT_EQ(cam->cullingMask, 7);
  auto* mr = GameObject::find("Cat")->getComponent<MeshRenderer>();
  EXPECT_EQ(mr->mesh, PrimitiveMesh::Capsule);
  // The null entry keeps its slot, so the list has two materials, and drawColour() below gives the
  // colour of the first.
  ASSERT_EQ(mr->materials.size(), 2u);
  EXPECT_EQ(mr->drawColour().g, 0.5f);
  EXPECT_TRUE(RenderSettings::fog);
  EXPECT_EQ(RenderSettings::fogEndDistance, 120);
  // skyRotation is not a setting of its own; it arrives as the skybox material's "_Rotation"
  // value.
  EXPECT_EQ(RenderSettings::skybox().getFloat("_Rotation"), 45);
  EXPECT_EQ(Light::sun(), GameObject::find("Sun")->getComponent<Light>());
  EXPECT_FALSE(GameObject::find("Smoke")->getComponent<ParticleEmitter>()->isPlaying());
}

TEST_F(RenderComponents, BadSceneDataNamesTheField) {
  try {
    // The second argument is the source name, which the error has to repeat so that the author can
    // find the faulty scene.
    scene_file::buildFromString("objects:\n  - name: Cat\n    components: [{type: MeshRenderer, mesh: Teapot}]\n", "cat.yaml");
    FAIL() << "a bad mesh name loaded";
  } catch (const scene_file::SceneFileError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("cat.yaml"), std::string::npos) << what;
    EXPECT_NE(what.find("mesh"), std::string::npos) << what;
    EXPECT_NE(what.find("Capsule"), std::string::npos) << what;  // says what it expected
  }
}

TEST_F(RenderComponents, CameraProjectsAndUnprojectsConsistently) {
  auto* go = GameObject::create("Cam");
  auto* cam = go->addComponent<Camera>();
  go->transform().setPosition({3, 4, 5});
  go->transform().setEulerAngles({20, 40, 0});
  struct Case {
    vec3 world;
  } cases[] = {{{3, 4, 15}}, {{10, 0, 20}}, {{-4, 8, 30}}};
  for (auto& c : cases) {
    vec3 s = cam->worldToScreenPoint(c.world);
    Ray ray = cam->screenPointToRay({s.x, s.y});
    // Takes the point on the ray closest to the original one. The dot product is a distance only
    // because the direction has unit length, and the result matches the original only if the ray
    // passes through it.
    vec3 back = ray.origin + ray.direction * glm::dot(c.world - ray.origin, ray.direction);
    EXPECT_NEAR(glm::distance(back, c.world), 0, 1e-2f) << c.world.x;
  }
  // Straight ahead lands in the middle of the screen, at its distance along the view axis.
  vec3 ahead = cam->worldToScreenPoint(go->transform().position() + go->transform().forward() * 7.0f);
  EXPECT_NEAR(ahead.x, 640, 0.1f);
  EXPECT_NEAR(ahead.y, 360, 0.1f);
  EXPECT_NEAR(ahead.z, 7, 1e-3f);
  // Right of the camera is right on screen; up is up.
  EXPECT_GT(cam->worldToScreenPoint(go->transform().position() + go->transform().forward() * 7.0f + go->transform().right()).x, 640);
  // Screen y grows upwards from the bottom edge, so a point above the view axis has y over 360.
  EXPECT_GT(cam->worldToScreenPoint(go->transform().position() + go->transform().forward() * 7.0f + go->transform().up()).y, 360);
}

TEST_F(RenderComponents, PrimitiveMeshesHaveTheirNominalSizeAndOutwardWinding) {
  struct Case {
    PrimitiveMesh kind;
    vec3 size;
  } cases[] = {{PrimitiveMesh::Box, {1, 1, 1}},      {PrimitiveMesh::Sphere, {1, 1, 1}}, {PrimitiveMesh::Capsule, {1, 2, 1}},
               {PrimitiveMesh::Cylinder, {1, 2, 1}}, {PrimitiveMesh::Plane, {10, 0, 10}}, {PrimitiveMesh::Quad, {1, 1, 0}}};
  // The low-detail version must fill the same bounds as the full one, so swapping them does not
  // change an object's size.
  for (auto& c : cases)
    for (const MeshData* mesh : {&primitiveMesh(c.kind), &primitiveMeshLow(c.kind)}) {
    const MeshData& m = *mesh;
    vec3 size = m.boundsMax - m.boundsMin;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(size[i], c.size[i], 1e-3f) << static_cast<int>(c.kind) << " axis " << i;
    // Each triangle's geometric normal agrees with its vertex normals (no face turned inside out).
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
      const MeshVertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]], &cc = m.vertices[m.indices[t + 2]];
      vec3 n = glm::cross(b.position - a.position, cc.position - a.position);
      // Summing the three vertex normals gives a fair facing for curved surfaces, where they
      // differ. The test is strict, so a triangle with no area fails too.
      ASSERT_GT(glm::dot(n, a.normal + b.normal + cc.normal), 0) << static_cast<int>(c.kind) << " triangle " << t / 3;
    }
    }
}

TEST_F(RenderComponents, ParticlesFollowGameTimeAndLiveTheirLifetime) {
  auto* go = GameObject::create("Smoke");
  auto* e = go->addComponent<ParticleEmitter>();
  e->rate = 30;
  e->lifetime = 0.5f;
  e->maxParticles = 1000;
  frames(60);  // one second
  // About rate x lifetime alive in the steady state.
  EXPECT_NEAR(e->particleCount(), 15, 2);
  // With game time stopped, particles are neither born nor aged, so the count must hold exactly.
  Time::setTimeScale(0);
  int frozen = e->particleCount();
  frames(60);
  EXPECT_EQ(e->particleCount(), frozen);
  Time::setTimeScale(1);
  e->stop();
  // 40 frames are about 0.67 s, longer than the 0.5 s lifetime, so even a particle born just
  // before stop() has expired.
  frames(40);
  EXPECT_EQ(e->particleCount(), 0);
  e->maxParticles = 4;
  // A manual burst works on a stopped emitter but still obeys the cap: from zero alive, 10
  // requested gives 4.
  e->emit(10);
  EXPECT_EQ(e->particleCount(), 4);
}

TEST_F(RenderComponents, EmitterWithDurationStopsByItself) {
  auto* e = GameObject::create("Burst")->addComponent<ParticleEmitter>();
  e->rate = 60;
  e->duration = 0.25f;
  // Longer than the one second simulated, so no particle dies and the count equals the total
  // emitted: 60 x 0.25 = 15.
  e->lifetime = 5;
  frames(60);
  EXPECT_FALSE(e->isPlaying());
  EXPECT_NEAR(e->particleCount(), 15, 1);
}

TEST_F(RenderComponents, LinePointsInLocalSpaceFollowTheObject) {
  auto* go = GameObject::create("Route");
  auto* l = go->addComponent<LineRenderer>();
  l->setPositionCount(3);
  l->setPosition(0, {0, 0, 0});
  l->setPosition(1, {1, 0, 0});
  l->setPosition(2, {1, 0, 1});
  l->setPosition(7, {9, 9, 9});  // ignored, logged
  EXPECT_TRUE(logs.contains("out of range"));
  l->useWorldSpace = false;
  l->loop = true;
  go->transform().setPosition({10, 0, 0});
  auto pts = l->worldPoints();
  // Three points plus a copy of the first, which closes the loop. The object's offset of 10 turns
  // local x = 1 into 11.
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_EQ(pts[1], vec3(11, 0, 0));
  EXPECT_EQ(pts[3], pts[0]);
}

TEST_F(RenderComponents, MaterialSwapByUnknownNameKeepsTheMaterial) {
  auto* mr = GameObject::create("Cat")->addComponent<MeshRenderer>();
  mr->setMaterialByName("cat_1");
  // A failed lookup logs the missing name and leaves the earlier material in place instead of
  // clearing it.
  mr->setMaterialByName("cat_9");
  EXPECT_TRUE(logs.contains("no material named 'cat_9'"));
  EXPECT_EQ(mr->material()->name, "cat_1");
}

TEST_F(RenderComponents, SceneLookResetsWhenTheSceneChanges) {
  RenderSettings::fog = true;
  RenderSettings::skybox().setFloat("_Rotation", 30);
  // The settings are static and outlive a scene's objects, so something has to reset them on a
  // scene change; the modules are started before the load for that.
  App::startModules();
  SceneManager::setBuildList({{"a", "", [] {}}, {"b", "", [] {}}});
  SceneManager::loadScene(1);
  // The result is read after one frame, which gives the requested load time to happen.
  frames(1);
  EXPECT_FALSE(RenderSettings::fog);
  EXPECT_EQ(RenderSettings::skybox().getFloat("_Rotation"), 0);
  // The checks above do not abort the test, so the modules are stopped even when one fails.
  App::stopModules();
}

}  // namespace

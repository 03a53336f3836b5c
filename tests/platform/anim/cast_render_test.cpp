// The cast drawn: everyone lined up in their colours, and a gangster's ragdoll lying where it
// fell. Set PRECINCT_FIGURE_SHOTS=DIR to keep the pictures (cast_lineup, big_cats,
// ragdoll_fall).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/anim_data.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/anim/figure.h"
#include "platform/anim/module.h"
#include "platform/anim/ragdoll.h"
#include "platform/app/app.h"
#include "platform/audio/module.h"
#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/physics/module.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/module.h"
#include "platform/render/render_settings.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/window/gl_window.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

// Draws real frames into a hidden window and judges them by reading pixels back. SetUp opens the
// window before the renderer starts, then registers the component types and loads the content that
// the templates need; a test then builds a scene, steps frames, and calls draw.
class CastRender : public precinct_test::EngineTest {
 protected:
  static constexpr int kWidth = 1280, kHeight = 480;

  void SetUp() override {
    EngineTest::SetUp();
    window = std::make_unique<window::GlWindow>();
    window::GlWindow::Options o;
    o.width = kWidth;
    o.height = kHeight;
    o.hidden = true;
    o.vsync = false;
    // Skipping leaves SetUp here, and TearDown still runs, so it has to cope with a renderer that
    // was not made.
    if (!window->open(o)) GTEST_SKIP() << "no display for GL tests: " << window->error();
    // The drawable can differ from the size asked for, so everything later uses width and height,
    // not the constants.
    window->drawableSize(width, height);
    App::setScreen({width, height, 96});
    renderer = std::make_unique<GlRenderer>();
    ASSERT_TRUE(renderer->init()) << renderer->error();
    anim::registerModule();
    render::registerModule();
    physics::registerModule();
    audio::registerModule();
    RenderSettings::reset();
    Physics::resetSettings();
    PhysicsSystem::interpolate = false;
    Assets::clear();
    Assets::load(PRECINCT_CONTENT_DIR);
    anim::AnimLibrary::setRoot(std::string(PRECINCT_CONTENT_DIR) + "/anims");
    AnimationSystem::reset();
    engine->addSystem(&physicsSystem, PhysicsSystem::kOrder);
    engine->addSystem(&animSystem, AnimationSystem::kOrder);
  }
  void TearDown() override {
    // The engine goes first because it was given pointers to the two systems held in this fixture.
    // The renderer goes before the window, whose GL context it draws with.
    engine.reset();
    PhysicsWorld::shutDown();
    renderer.reset();
    window.reset();
    Assets::clear();
  }

  std::vector<uint8_t> draw() {
    renderer->render(width, height);
    return renderer->readPixels(width, height);
  }
  void keep(const std::vector<uint8_t>& px, const std::string& name) {
    if (const char* dir = std::getenv("PRECINCT_FIGURE_SHOTS")) writePng(std::string(dir) + "/" + name + ".png", width, height, px);
  }
  // The colour where `world` lands on the screen.
  vec3 colourAt(const std::vector<uint8_t>& px, vec3 world) const {
    // Screen points count y up from the bottom while pixel rows run from the top, hence the flip.
    // At 1280 by 480, a point at (640, 100) is row 379, and its four bytes start at (379 * 1280 +
    // 640) * 4 = 1943040. A point off the screen is clamped and gives the colour of the nearest
    // edge pixel.
    vec3 s = Camera::main()->worldToScreenPoint(world);
    int x = std::clamp(static_cast<int>(s.x), 0, width - 1), y = std::clamp(height - 1 - static_cast<int>(s.y), 0, height - 1);
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return vec3(px[i], px[i + 1], px[i + 2]) / 255.0f;
  }
  // The same colour as the cameras' backgroundColour in these scenes; change both together. The
  // 0.06 is a distance over all three channels, wide enough for rounding to bytes.
  bool isSky(vec3 c) const { return glm::distance(c, vec3(0.55f, 0.62f, 0.7f)) < 0.06f; }

  std::unique_ptr<window::GlWindow> window;
  std::unique_ptr<GlRenderer> renderer;
  PhysicsSystem physicsSystem;
  AnimationSystem animSystem;
  int width = kWidth, height = kHeight;
};

// Ends inside the objects list, so tests add entries by appending text indented by two spaces.
// Ground is only drawn and Floor only collides: its box is 1 m thick and centred at -0.5, which
// puts its top at y = 0, level with the plane.
const char* kStage = R"(
objects:
  - name: Cam
    tag: MainCamera
    position: [0, 1.3, -9.5]
    rotation: [5, 0, 0]
    components: [{type: Camera, fieldOfView: 40, clearFlags: SolidColour, backgroundColour: [0.55, 0.62, 0.7]}]
  - name: Sun
    rotation: [40, -30, 0]
    components: [{type: Light, intensity: 1.1}]
  - name: Ground
    scale: [3, 1, 2]
    components: [{type: MeshRenderer, mesh: Plane, materials: ["material:asphalt"]}]
  - name: Floor
    position: [0, -0.5, 0]
    components: [{type: BoxCollider, size: [40, 1, 40]}]
)";

// Everyone on foot, facing the camera: police blue and white, the gang in red and black, the
// bystanders in muted colours. The chests show whose side each is on.
TEST_F(CastRender, TheCastLinedUp) {
  // The order matters: the colour checks below pick figures by index, 0 the officer, 2 and 3 the
  // gangsters, 5 the prisoner.
  const char* cast[] = {"police_officer", "bomb_squad_officer", "gangster", "gangster_2", "thug", "prisoner", "zombie",
                        "civilian_man_1", "civilian_man_2", "civilian_man_3", "civilian_woman_1", "civilian_woman_2",
                        "civilian_woman_3"};
  std::string yaml = kStage;
  // Centres the row: x0 is -4.92, figure 6 stands at 0 and figure 12 at 4.92.
  const float spacing = 0.82f, x0 = -spacing * 6;
  for (int i = 0; i < 13; ++i)
    yaml += "  - {template: " + std::string(cast[i]) + ", name: C" + std::to_string(i) + ", position: [" +
            std::to_string(x0 + spacing * static_cast<float>(i)) + ", 0, 0], rotation: [0, 180, 0]}\n";
  scene_file::buildFromString(yaml);
  // Templates without an Animator are passed over.
  for (int i = 0; i < 13; ++i)
    if (auto* a = GameObject::find("C" + std::to_string(i))->getComponent<Animator>()) a->setFloat("speed", 0);
  // Moves the stage camera closer; its 5 degree pitch is kept.
  Camera::main()->transform().setPosition({0, 1.05f, -7.0f});
  frames(30);
  auto px = draw();
  keep(px, "cast_lineup");
  // Figure i stands at x0 + spacing i, the officer on the left of the picture.
  auto chest = [&](int i) { return colourAt(px, {x0 + spacing * static_cast<float>(i), 1.3f, 0}); };
  for (int i = 0; i < 13; ++i) EXPECT_FALSE(isSky(chest(i))) << cast[i] << " drawn";
  vec3 officer = chest(0), gangster = chest(2), prisoner = chest(5);
  // Channels are compared with each other rather than with fixed values, so the checks depend less
  // on how brightly a figure is lit.
  EXPECT_GT(officer.b, officer.r + 0.1f) << "police blue";
  EXPECT_GT(gangster.r, gangster.b + 0.15f) << "gang red";
  EXPECT_GT(prisoner.r, prisoner.b + 0.3f) << "prisoner orange";
  // Figure 3 stands at -4.92 + 2.46 = -2.46; the extra 0.1 puts the sample on a leg at x = -2.36.
  vec3 legs = colourAt(px, {x0 + spacing * 3 + 0.1f, 0.5f, 0});  // one leg, not the gap
  EXPECT_GT(legs.r, legs.b + 0.08f) << "the second gangster's red trousers";
}

TEST_F(CastRender, TheFiveBigCats) {
  std::string yaml = kStage;
  // Templates count from 1 and names from 0, so big_cat_1 is Cat0 at x = -4 and big_cat_5 is Cat4
  // at x = 4. The 90 degree turn shows their sides to the camera.
  for (int i = 0; i < 5; ++i)
    yaml += "  - {template: big_cat_" + std::to_string(i + 1) + ", name: Cat" + std::to_string(i) + ", position: [" +
            std::to_string(-4.0f + 2.0f * static_cast<float>(i)) + ", 0, 0], rotation: [0, 90, 0]}\n";
  scene_file::buildFromString(yaml);
  frames(30);
  auto px = draw();
  keep(px, "big_cats");
  std::vector<vec3> coat;
  // Index i holds bike i + 1, sampled at 0.8 m on the flank.
  for (int i = 0; i < 5; ++i) coat.push_back(colourAt(px, {-4.0f + 2.0f * static_cast<float>(i), 0.8f, 0}));
  EXPECT_LT(coat[2].r + coat[2].g + coat[2].b, 0.5f) << "bike 3: black panther";
  EXPECT_GT(coat[1].b, coat[0].b + 0.15f) << "bike 2: the snow cat is whiter than the tawny one";
  for (int a = 0; a < 5; ++a)
    for (int b = a + 1; b < 5; ++b) EXPECT_GT(glm::distance(coat[a], coat[b]), 0.02f) << a + 1 << " and " << b + 1;
}

// The first-person arms hold the pistol low on the right of the view, the sleeves police blue.
TEST_F(CastRender, TheFirstPersonArms) {
  // The stage is left out, so with no ground in view every pixel that is not sky belongs to the
  // arms or what they hold. The near plane of 0.05 keeps parts close to the eye from being cut
  // away.
  scene_file::buildFromString(R"(
objects:
  - name: Cam
    tag: MainCamera
    components: [{type: Camera, fieldOfView: 60, nearClipPlane: 0.05, clearFlags: SolidColour, backgroundColour: [0.55, 0.62, 0.7]}]
  - name: Sun
    rotation: [40, -30, 0]
    components: [{type: Light, intensity: 1.1}]
  - {template: fp_arms, name: Arms}
)");
  frames(2);
  auto px = draw();
  keep(px, "fp_arms");
  // Counts grid samples, one in every 8 pixels each way, not pixels. At 1280 by 480 the lower
  // right quarter has 79 * 29 = 2291 of them, so more than 40 is a low bar that still shows
  // something is drawn there.
  int lowerRight = 0, upperLeft = 0;
  for (int y = 0; y < height; y += 8)
    for (int x = 0; x < width; x += 8) {
      std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
      bool sky = isSky(vec3(px[i], px[i + 1], px[i + 2]) / 255.0f);
      // Rows run top first.
      if (!sky && x > width / 2 && y > height / 2) ++lowerRight;
      if (!sky && x < width / 3 && y < height / 3) ++upperLeft;
    }
  EXPECT_GT(lowerRight, 40) << "arm and gun in the lower right";
  EXPECT_EQ(upperLeft, 0) << "the view above stays clear";
}

// A gangster shoved off a 3 m ledge lies on the ground where it fell, limbs spread.
TEST_F(CastRender, ARagdollAfterAFall) {
  // The ledge is 3 m tall and centred at 1.5, so its top is at y = 3, where the victim starts. It
  // spans x from -2.4 to -1.2, leaving the victim 0.3 m from the edge it is pushed over.
  std::string yaml = kStage;
  yaml += R"(  - name: Ledge
    position: [-1.8, 1.5, 0.6]
    scale: [1.2, 3, 1.2]
    components: [{type: MeshRenderer, mesh: Box, materials: ["material:police_white"]}, {type: BoxCollider}]
  - {template: gangster, name: Victim, position: [-1.5, 3, 0.6], rotation: [0, 90, 0]}
)";
  scene_file::buildFromString(yaml);
  GameObject* victim = GameObject::find("Victim");
  frames(5);
  auto* ragdoll = victim->getComponent<Ragdoll>();
  auto* figure = victim->getComponent<Figure>();
  // Pushed along +X with a little lift, applied at the chest rather than the hips.
  ragdoll->activate(vec3(160, 40, 0), figure->bone("Chest")->position());
  frames(240);
  // The camera moves only after the fall, to look at where the body ends up.
  Camera::main()->transform().setPosition({0.6f, 1.6f, -4.5f});
  Camera::main()->transform().setEulerAngles({14, -6, 0});
  auto px = draw();
  keep(px, "ragdoll_fall");
  // No frame has run since the draw, so the bone's position still matches the picture.
  vec3 hips = figure->bone("Hips")->position();
  EXPECT_GT(hips.x, -0.6f) << "it left the ledge";
  EXPECT_LT(hips.y, 0.4f) << "lying on the ground";
  EXPECT_FALSE(isSky(colourAt(px, hips))) << "drawn where it lies";
  // Nothing of it stands up: above its hips at standing chest height is sky or ground.
  vec3 above = colourAt(px, hips + vec3(0, 1.3f, 0));
  // Sky passes, its red of 0.55 being under its blue of 0.7; a red jacket would not.
  EXPECT_LT(above.r, above.b + 0.05f) << "no red jacket standing there";
}

}  // namespace

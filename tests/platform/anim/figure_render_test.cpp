// The shipped figures drawn in their clips. Set PRECINCT_FIGURE_SHOTS=DIR to keep the pictures
// (one PNG per row of clips) for looking at them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/anim_data.h"
#include "platform/anim/animation.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/figure.h"
#include "platform/anim/module.h"
#include "platform/app/app.h"
#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/module.h"
#include "platform/render/render_settings.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/window/gl_window.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

class FigureRender : public precinct_test::EngineTest {
 protected:
  static constexpr int kWidth = 960, kHeight = 400;

  void SetUp() override {
    EngineTest::SetUp();
    window = std::make_unique<window::GlWindow>();
    window::GlWindow::Options o;
    o.width = kWidth;
    o.height = kHeight;
    o.hidden = true;
    o.vsync = false;
    if (!window->open(o)) GTEST_SKIP() << "no display for GL tests: " << window->error();
    window->drawableSize(width, height);
    App::setScreen({width, height, 96});
    renderer = std::make_unique<GlRenderer>();
    ASSERT_TRUE(renderer->init()) << renderer->error();
    anim::registerModule();
    render::registerModule();
    RenderSettings::reset();
    Assets::clear();
    Assets::load(PRECINCT_CONTENT_DIR);
    anim::AnimLibrary::setRoot(std::string(PRECINCT_CONTENT_DIR) + "/anims");
    AnimationSystem::reset();
    engine->addSystem(&system, AnimationSystem::kOrder);
  }
  void TearDown() override {
    engine.reset();
    renderer.reset();
    window.reset();
  }

  // A row of figures, side on to a camera 6 m away, each playing one clip, drawn after `seconds`.
  std::vector<uint8_t> row(const std::string& rig, const std::string& set, const std::vector<std::string>& clips,
                           float seconds, float yaw = 90, float spacing = 1.5f) {
    std::string yaml = R"(
objects:
  - name: Cam
    tag: MainCamera
    position: [0, 1.0, -6.5]
    rotation: [4, 0, 0]
    components: [{type: Camera, fieldOfView: 40, clearFlags: SolidColour, backgroundColour: [0.55, 0.62, 0.7]}]
  - name: Sun
    rotation: [45, -35, 0]
    components: [{type: Light, intensity: 1.1}]
  - name: Ground
    scale: [3, 1, 2]
    components: [{type: MeshRenderer, mesh: Plane, materials: ["material:asphalt"]}]
)";
    float x0 = -spacing * static_cast<float>(clips.size() - 1) / 2;
    for (std::size_t i = 0; i < clips.size(); ++i) {
      yaml += "  - name: Figure" + std::to_string(i) + "\n    position: [" + std::to_string(x0 + spacing * static_cast<float>(i)) +
              ", 0, 0]\n    rotation: [0, " + std::to_string(yaw) + ", 0]\n    components:\n      - {type: Figure, rig: " + rig + "}\n      - {type: Animation, clipSet: " + set + ", clip: " + clips[i] + "}\n";
    }
    built = scene_file::buildFromString(yaml);
    frames(static_cast<int>(seconds * 60));
    renderer->render(width, height);
    return renderer->readPixels(width, height);
  }

  void keep(const std::vector<uint8_t>& px, const std::string& name) {
    if (const char* dir = std::getenv("PRECINCT_FIGURE_SHOTS")) writePng(std::string(dir) + "/" + name + ".png", width, height, px);
  }

  // True when the pixel where `world` lands differs from the sky colour.
  bool covered(const std::vector<uint8_t>& px, vec3 world) const {
    vec3 s = Camera::main()->worldToScreenPoint(world);
    int x = static_cast<int>(s.x), y = height - 1 - static_cast<int>(s.y);
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    int sky[3] = {140, 158, 178};
    int diff = std::abs(px[i] - sky[0]) + std::abs(px[i + 1] - sky[1]) + std::abs(px[i + 2] - sky[2]);
    return diff > 24;
  }

  std::unique_ptr<window::GlWindow> window;
  std::unique_ptr<GlRenderer> renderer;
  AnimationSystem system;
  std::vector<GameObject*> built;
  int width = kWidth, height = kHeight;
};

// Facing +X, an officer aiming holds the arms out at shoulder height in front of the chest; the
// same officer idling has nothing there. A crouch brings the head down below standing height.
TEST_F(FigureRender, ClipsChangeTheSilhouette) {
  auto px = row("humanoid", "humanoid", {"Idle01", "aim", "crouch", "death"}, 1.5f);
  keep(px, "humanoid_poses");
  float x0 = -2.25f;
  vec3 inFront{0.5f, 1.38f, 0};  // half a metre ahead of the shoulders
  EXPECT_FALSE(covered(px, vec3{x0, 0, 0} + inFront)) << "idle: arms down";
  EXPECT_TRUE(covered(px, vec3{x0 + 1.5f, 0, 0} + inFront)) << "aim: arms out";
  vec3 standingHead{0, 1.7f, 0};
  EXPECT_TRUE(covered(px, vec3{x0, 0, 0} + standingHead));
  EXPECT_FALSE(covered(px, vec3{x0 + 3, 0, 0} + standingHead)) << "crouched below head height";
  EXPECT_FALSE(covered(px, vec3{x0 + 4.5f, 0, 0} + vec3{0, 1.0f, 0})) << "the dead lie on the ground";
}

// The cast templates run their graphs: the officer runs while aiming (the upper-body layer), the
// zombie shambles with its arms out, the cat walks.
TEST_F(FigureRender, TemplatesRunTheirGraphs) {
  built = scene_file::buildFromString(R"(
objects:
  - name: Cam
    tag: MainCamera
    position: [0, 1.0, -6.5]
    rotation: [4, 0, 0]
    components: [{type: Camera, fieldOfView: 40, clearFlags: SolidColour, backgroundColour: [0.55, 0.62, 0.7]}]
  - name: Sun
    rotation: [45, -35, 0]
    components: [{type: Light, intensity: 1.1}]
  - {template: figure_police_officer, name: Officer, position: [-2.5, 0, 0], rotation: [0, 90, 0]}
  - {template: figure_zombie, name: Zombie, position: [-0.5, 0, 0], rotation: [0, 90, 0]}
  - {template: figure_big_cat, name: Cat, position: [2.2, 0, 0], rotation: [0, 90, 0]}
)");
  auto* officer = GameObject::find("Officer")->getComponent<Animator>();
  auto* zombie = GameObject::find("Zombie")->getComponent<Animator>();
  ASSERT_TRUE(officer->hasGraph());
  ASSERT_TRUE(zombie->hasGraph());
  officer->setFloat("speed", 4.2f);
  officer->setBool("Aim", true);
  zombie->setFloat("speed", 0.6f);
  GameObject::find("Cat")->getComponent<Animation>()->crossFade("Walk", 0.2f);
  frames(40);
  EXPECT_TRUE(officer->isInState("Locomotion", 0));
  EXPECT_TRUE(officer->isInState("Aim", 1));
  renderer->render(width, height);
  auto px = renderer->readPixels(width, height);
  keep(px, "templates");
  // A third of a metre ahead of the body at chest height only arms can be.
  auto armsAhead = [&](float x) {
    for (float y = 1.15f; y < 1.5f; y += 0.025f)
      if (covered(px, {x + 0.35f, y, 0})) return true;
    return false;
  };
  EXPECT_TRUE(armsAhead(-2.5f)) << "arms out in front while running";
  EXPECT_TRUE(armsAhead(-0.5f)) << "the zombie's arms reach forward";
  EXPECT_TRUE(covered(px, {2.2f, 0.85f, 0})) << "the cat's body";
}

// Every shipped clip drawn, for looking at (the pictures are the point; the checks only say
// each figure drew somewhere near its place).
TEST_F(FigureRender, Gallery) {
  struct Row {
    std::string name, rig, set;
    std::vector<std::string> clips;
    float seconds;
    float yaw;
    float spacing = 1.5f;
  } rows[] = {
      {"humanoid_move", "humanoid", "humanoid", {"Walk", "run", "crouch_walk", "flee", "zombie_shamble"}, 0.4f, 90},
      {"humanoid_action", "humanoid", "humanoid", {"fire", "reload", "melee", "hit", "zombie_attack"}, 0.25f, 90},
      {"humanoid_rest", "humanoid", "humanoid", {"jump", "fall", "sit", "ride", "cower"}, 0.3f, 90},
      {"humanoid_front", "humanoid", "humanoid", {"Idle01", "aim", "Walk", "death_backwards", "run"}, 1.4f, 180},
      {"big_cat_move", "big_cat", "big_cat", {"Idle01", "Walk", "run"}, 0.45f, 90, 2.6f},
      {"big_cat_action", "big_cat", "big_cat", {"jump", "roar", "attack"}, 0.3f, 90, 2.6f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto px = row(r.rig, r.set, r.clips, r.seconds, r.yaw, r.spacing);
    keep(px, r.name);
    float x0 = -r.spacing * static_cast<float>(r.clips.size() - 1) / 2;
    for (std::size_t i = 0; i < r.clips.size(); ++i) {
      bool any = false;
      for (float y = 0.2f; y < 1.8f && !any; y += 0.1f)
        for (float dx = -0.4f; dx <= 0.4f && !any; dx += 0.1f) any = covered(px, {x0 + r.spacing * static_cast<float>(i) + dx, y, 0});
      EXPECT_TRUE(any) << r.clips[i];
    }
    for (GameObject* go : built) destroy(go);
    frames(1);
  }
}

}  // namespace

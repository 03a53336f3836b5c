/*
 * Renders a scene holding just a camera and a trigger box, and counts pixels of the trigger colour
 * with the physics debug view off and then on. The box has no renderer of its own, so yellow can
 * only come from the debug view.
 */
#include <gtest/gtest.h>

#include "platform/physics/module.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "platform/render/module.h"
#include "platform/render/render_settings.h"
#include "platform/scene_file/scene_loader.h"
#include "tests/platform/render/gl_fixture.h"

using namespace platform;

namespace {

class DebugView : public precinct_test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // A skip raised in the base SetUp returns from that function only, so this one has to stop by
    // itself before using the renderer.
    if (IsSkipped()) return;
    render::registerModule();
    physics::registerModule();
    RenderSettings::reset();
    scene_file::buildFromString(R"(
objects:
  - name: Cam
    components: [{type: Camera, fieldOfView: 60, clearFlags: SolidColour, backgroundColour: [0, 0, 0]}]
  - name: Zone
    position: [0, 0, 6]
    components: [{type: BoxCollider, isTrigger: true, size: [2, 2, 2]}]
)");
  }
  void TearDown() override {
    // The flag is static and would stay on for tests that run later in the same process.
    PhysicsSystem::debugView = false;
    GlTest::TearDown();
    PhysicsWorld::shutDown();
  }
  // Pixels of the trigger's colour (yellow) in one drawn frame.
  int yellowPixels() {
    // The debug drawing is submitted before draw() produces the pixels, and the frame is closed
    // only after they have been taken.
    system.render();
    auto px = draw();
    system.endOfFrame();
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (precinct_test::near(pixel(px, x, y), {255, 204, 25}, 40)) ++n;
    return n;
  }
  PhysicsSystem system;
};

TEST_F(DebugView, TheDebugViewDrawsTriggersOverTheSceneOnlyWhenOn) {
  PhysicsSystem::debugView = false;
  EXPECT_EQ(yellowPixels(), 0);
  PhysicsSystem::debugView = true;
  // The box's edges: twelve lines, several hundred pixels at this size.
  EXPECT_GT(yellowPixels(), 200);
}

}  // namespace

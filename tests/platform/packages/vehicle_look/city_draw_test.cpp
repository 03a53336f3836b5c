// The shipped city loads whole and draws in few calls: its static pieces merge into batches per
// area and material, and its vehicles draw instanced.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/nav/module.h"
#include "platform/packages/roads/module.h"
#include "platform/packages/vehicle_look/module.h"
#include "platform/packages/vehicle_look/vehicle_look.h"
#include "platform/physics/module.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/module.h"
#include "platform/render/render_settings.h"
#include "tests/platform/render/gl_fixture.h"

using namespace platform;

namespace {

class CityDraw : public precinct_test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    render::registerModule();
    vehicle_look::registerModule();
    roads::registerModule();  // the road pieces mark their lanes
    physics::registerModule();  // the city carries its colliders and navmesh surface
    nav::registerModule();
    RenderSettings::reset();
    Assets::clear();
    Assets::load(PRECINCT_CONTENT_DIR);
    SceneManager::setBuildList({{"city", std::string(PRECINCT_CONTENT_DIR) + "/scenes/city.yaml", {}}});
  }
};

TEST_F(CityDraw, TheCityLoadsWholeAndDrawsInFewCallsThanksToBatching) {
  ASSERT_TRUE(SceneManager::loadSceneImmediately(0));
  frames(2);
  for (const std::string& line : logs.lines())
    EXPECT_TRUE(line.find("error") == std::string::npos && line.find("warning") == std::string::npos) << line;
  int staticRenderers = 0, dynamicRenderers = 0;
  for (MeshRenderer* r : findObjectsOfType<MeshRenderer>()) (r->isStatic ? staticRenderers : dynamicRenderers)++;
  ASSERT_GT(staticRenderers, 800) << "the city is its pieces";
  EXPECT_GE(findObjectsOfType<VehicleLook>().size(), 14u) << "the line-up and the traffic";

  draw();
  const FrameStats batched = renderer->stats();
  EXPECT_EQ(batched.staticPieces, staticRenderers) << "every static piece is merged";
  EXPECT_GT(batched.batchesCulled, 0) << "batches behind the street camera are skipped";
  renderer->setStaticBatching(false);
  draw();
  const FrameStats single = renderer->stats();
  renderer->setStaticBatching(true);
  // Merged, the street view is a few dozen calls (the sun's shadow map included), and only the
  // vehicles are drawn piece by piece; unmerged, every static piece in view is handled one by
  // one, each frame.
  EXPECT_LT(batched.drawCalls, 120);
  EXPECT_LE(batched.meshes, 2 * dynamicRenderers) << "the world and the shadow pass draw only the vehicles one by one";
  EXPECT_GT(single.meshes, batched.meshes + 500);
  std::printf("city: %d static and %d other meshes; street view: %d draw calls (%d for the shadow), %d batches drawn, %d culled, %d held, %d meshes one by one; "
              "unbatched: %d draw calls, %d meshes one by one\n",
              staticRenderers, dynamicRenderers, batched.drawCalls, batched.shadowDrawCalls, batched.batchesDrawn, batched.batchesCulled, batched.staticBatches,
              batched.meshes, single.drawCalls, single.meshes);
}

}  // namespace

#pragma once
// A gameplay scene in miniature: the level controller with its interface, a few chapters of
// levels, the rigs as plain objects, the typewriter and the sound manager, on the simulated
// clock with the advertising service running and analytics held back (so only the controller
// writes the time scale).
#include <gtest/gtest.h>

#include <string>

#include "game/frontend/module.h"
#include "game/mission/level_manager.h"
#include "game/mission/module.h"
#include "game/services/admob_mediation_manager.h"
#include "game/services/custom_analytics.h"
#include "game/services/module.h"
#include "game/state/game_data.h"
#include "game/state/game_manager.h"
#include "game/state/level_data.h"
#include "game/state/module.h"
#include "platform/anim/module.h"
#include "platform/app/settings.h"
#include "platform/audio/module.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/input/module.h"
#include "platform/packages/minimap/module.h"
#include "platform/packages/npc/module.h"
#include "platform/packages/shooter/module.h"
#include "platform/physics/module.h"
#include "platform/render/module.h"
#include "platform/services/ads/ad_service.h"
#include "platform/store/module.h"
#include "platform/store/store.h"
#include "platform/tween/module.h"
#include "platform/ui/module.h"
#include "platform/ui/text.h"
#include "tests/support/app_test.h"

namespace game::testing {

struct LevelSpec {
  std::string modes = "[RFPS]";
  int objective = 2;
  int kills = 2;
  float levelTime = 0;
  float cutSceneTime = 0;
  bool cutScene = false;
  bool unlimitedKills = false;
  bool sniper = false;
  std::string objectiveText = "GO";
};

class MissionTest : public precinct_test::AppTest {
 protected:
  MissionTest() : AppTest("precinct-mission") {}
  void SetUp() override {
    AppTest::SetUp();
    platform::store::registerModule();
    platform::ui::registerModule();
    platform::tween::registerModule();
    platform::audio::registerModule();
    platform::input::registerModule();
    platform::anim::registerModule();
    platform::render::registerModule();
    platform::physics::registerModule();
    platform::shooter::registerModule();
    platform::npc::registerModule();
    platform::minimap::registerModule();
    game::state::registerModule();
    game::services::registerModule();
    game::frontend::registerModule();
    game::mission::registerModule();
    platform::Settings::set("ads.load_latency", "0");
    platform::Assets::clear();
    for (const char* name : {"click", "coin_tick", "tick", "fail", "win"}) platform::Assets::addClip({name, 0.1f});
    boot();
    CustomAnalytics::isAnalyticsAvailable = false;
  }
  void TearDown() override {
    AppTest::TearDown();
    platform::Assets::clear();
  }

  // Builds the scene for chapter `chapter`, level `level`; `levels` describes chapter 0's levels
  // (the other chapters get plain ones), `timer` sets isTimerEnabled.
  LevelManager& play(int chapter, int level, std::vector<LevelSpec> levels = {LevelSpec{}}, bool timer = false);

  LevelManager& lm() { return *LevelManager::Instance(); }
  platform::GameObject* object(std::string_view id);
  std::string text(std::string_view id);
  bool shown(std::string_view id);
  // The design events logged (analytics is held back, so they are the "not sent" lines).
  bool logged(std::string_view event) const { return logs.contains("event not sent: " + std::string(event)); }
  int interstitials() { return platform::ads::Service::current()->shownCount(platform::ads::Format::Interstitial); }
  void realSeconds(double s) { seconds(s); }

  platform::log::Capture logs;
};

}  // namespace game::testing

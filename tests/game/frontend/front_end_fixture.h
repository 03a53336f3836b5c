#pragma once
// A headless game process for front-end tests: every module the screens use, a data directory
// of its own, the wall clock set, and scenes built from YAML text in the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "game/frontend/module.h"
#include "game/services/module.h"
#include "game/state/game_manager.h"
#include "game/state/module.h"
#include "platform/app/app.h"
#include "platform/app/settings.h"
#include "platform/anim/module.h"
#include "platform/audio/module.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/input/module.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/store/module.h"
#include "platform/store/store.h"
#include "platform/tween/module.h"
#include "platform/ui/module.h"
#include "tests/support/app_test.h"

namespace game::testing {

class FrontEndTest : public precinct_test::AppTest {
 protected:
  FrontEndTest() : AppTest("precinct-frontend") {}
  void SetUp() override {
    AppTest::SetUp();
    platform::store::registerModule();
    platform::ui::registerModule();
    platform::tween::registerModule();
    platform::audio::registerModule();
    platform::input::registerModule();
    platform::anim::registerModule();
    platform::render::registerModule();
    game::state::registerModule();
    game::services::registerModule();
    game::frontend::registerModule();
    platform::WallClock::set(*platform::WallClock::parse("2026-12-22T10:00:00Z"));
    clips();
    platform::App::setAddressOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    boot();
  }
  void TearDown() override {
    AppTest::TearDown();
    platform::App::setAddressOpener(nullptr);
    platform::Assets::clear();
  }
  static void clips() {
    platform::Assets::clear();
    for (const char* name : {"click", "whoosh", "coin_tick", "unlock", "bark"}) platform::Assets::addClip({name, 0.1f});
    platform::Assets::addClip({"menu_music", 30.0f});
    platform::Assets::addSprite({"coin"});
    platform::Assets::addSprite({"card", {300, 380}});
  }
  std::vector<platform::GameObject*> build(const std::string& yaml) { return platform::scene_file::buildFromString(yaml, "fixture.yaml"); }
  // A scene of the build list made from YAML text (loaded by index like the real ones).
  static platform::BuildEntry sceneOf(std::string name, std::string yaml) {
    return {std::move(name), "", [yaml] { platform::scene_file::buildFromString(yaml, "fixture.yaml"); }};
  }
  template <class T>
  T* find() { return platform::findObjectOfType<T>(true); }
  // An object by its path ("/Canvas/Dialog"), hidden ones included; fails the test when missing.
  platform::GameObject* object(std::string_view path) {
    platform::GameObject* found = nullptr;
    platform::detail::forEachObject(true, [&](platform::GameObject& o) {
      if (o.path() == path) found = &o;
      return found == nullptr;
    });
    EXPECT_NE(found, nullptr) << "no object " << path;
    return found;
  }
  static GameManager& gm() { return GameManager::Instance(); }

  platform::log::Capture logs;
  std::vector<std::string> opened;  // addresses handed to the browser
};

// The sound manager the screens reach for their clicks, with one source per sound.
inline const char* kSoundManagerYaml = R"(
  - name: SoundManager
    id: sm
    components:
      - {type: AudioSource, clip: "clip:menu_music", loop: true, playOnAwake: false}
      - {type: SoundManager, MM: "clip:menu_music", clickSound: "@sm_click:AudioSource", MyaudioSource: "@sm:AudioSource",
         barksource: "@sm_bark:AudioSource", whooshSource: "@sm_whoosh:AudioSource", coinAddSource: "@sm_coins:AudioSource",
         whooshSound: "clip:whoosh", coinAddSound: "clip:coin_tick", unlockSound: "clip:unlock"}
    children:
      - {name: Click, id: sm_click, components: [{type: AudioSource, clip: "clip:click", playOnAwake: false}]}
      - {name: Whoosh, id: sm_whoosh, components: [{type: AudioSource, playOnAwake: false}]}
      - {name: Coins, id: sm_coins, components: [{type: AudioSource, playOnAwake: false}]}
      - {name: Bark, id: sm_bark, components: [{type: AudioSource, clip: "clip:bark", playOnAwake: false, volume: 0.8}]}
)";

}  // namespace game::testing

/*
 * Loads a small menu scene and checks what the menu handler does to coins, stored flags, scene
 * requests, music and global engine state. Each test prepares state such as the balance or
 * settings, opens the menu, calls handler methods directly in place of button clicks, then reads
 * the effects back. Time passes only through the fixture's frame and second helpers, so timing
 * checks are bounded by whole frames. The handler is reached through its static instance, which
 * makes opening the menu the first step before any call on it.
 */
#include "front_end_fixture.h"
#include "game/frontend/main_menu/main_menu_handler.h"
#include "game/frontend/settings/sound_manager.h"
#include "game/state/game_data.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/text.h"

namespace game::testing {
namespace {

using platform::SceneManager;
using platform::Store;

// Both dialogs start inactive, so finding one active later proves that the handler opened it.
std::string menuScene() {
  return std::string("objects:") + kSoundManagerYaml + R"(
  - name: Menu
    components:
      - {type: MainMenuHandler, txtCoins: "@coins:Text", settingsDialog: "@settings", notEnoughCoinsDialog: "@less"}
  - {name: Coins, id: coins, components: [{type: Text}]}
  - {name: Settings, id: settings, active: false}
  - {name: Less, id: less, active: false}
)";
}

class MainMenuTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    // Index 0 is the menu and index 1 a scene without one, which gives a test somewhere to go
    // before coming back to the menu.
    SceneManager::setBuildList({sceneOf("main_menu", menuScene()), sceneOf("elsewhere", "objects:\n  - {name: Elsewhere}\n")});
  }
  void openMenu() {
    SceneManager::loadSceneImmediately(0);
    frames(1);
  }
  MainMenuHandler& menu() { return *MainMenuHandler::instance; }
  std::string coinsText() { return object("/Coins")->getComponent<platform::ui::Text>()->text(); }
};

TEST_F(MainMenuTest, TheCountUpHoldsForASecondRisesDuringTheNextAndPlaysSixCoinSounds) {
  GameData::Coins(1000);
  openMenu();
  platform::AudioSource& coins = *SoundManager::Instance()->coinAddSource;
  menu().AddCoins(250);
  const double t0 = platform::Time::unscaledTime();
  // Holds the time of each new sound, in seconds since AddCoins was called.
  std::vector<double> sounds;
  std::vector<int> during;
  int sounding = 0;
  while (platform::Time::unscaledTime() - t0 < 2.2) {
    frames(1);
    double t = platform::Time::unscaledTime() - t0;
    // A rise over the previous frame's count marks a new sound. The count is saved even when it
    // falls, so the next rise is still noticed.
    if (coins.oneShotCount() > sounding) sounds.push_back(t);
    sounding = coins.oneShotCount();
    if (t < 0.95) {
      EXPECT_EQ(GameData::Coins(), 1000) << "at " << t;
    }
    // The window stays 0.1 s inside the expected rise from 1 s to 2 s, so frame rounding at either
    // end cannot add a settled value.
    if (t > 1.1 && t < 1.9) during.push_back(GameData::Coins());
  }
  EXPECT_EQ(GameData::Coins(), 1250);
  EXPECT_EQ(coinsText(), "1250");
  // Stops the test here if no sample was taken, since front() and back() on an empty vector are
  // undefined.
  ASSERT_FALSE(during.empty());
  EXPECT_GT(during.front(), 1000);
  EXPECT_LT(during.back(), 1250);
  EXPECT_TRUE(std::is_sorted(during.begin(), during.end()));
  // 0.12 s apart, each wait ending on the first frame at or after its moment.
  ASSERT_EQ(sounds.size(), 6u);
  EXPECT_NEAR(sounds.front(), 1.0, 1.0 / 30);
  for (std::size_t i = 1; i < sounds.size(); ++i) {
    // With frames of 1/60 s, 0.12 s is 7.2 frames, so a wait ends on the eighth, about 0.133 s
    // later, inside both bounds.
    EXPECT_GE(sounds[i] - sounds[i - 1], 0.12 - 1e-6);
    EXPECT_LE(sounds[i] - sounds[i - 1], 0.12 + 1.0 / 60 + 1e-6);
  }
}

TEST_F(MainMenuTest, TheRewardedVideoGivesAHundredCoinsAtOnceAndClosesTheDialog) {
  GameData::Coins(30);
  openMenu();
  menu().NotEnoughCoinsDialog();
  EXPECT_TRUE(object("/Less")->activeSelf());
  menu().RewardedVideoComplete();
  EXPECT_EQ(GameData::Coins(), 130);
  EXPECT_FALSE(object("/Less")->activeSelf());
  // The balance and the dialog are checked before this frame, so both must change within the call
  // itself; the label is given one frame to follow.
  frames(1);
  EXPECT_EQ(coinsText(), "130");
}

TEST_F(MainMenuTest, TheRoutesWriteIsDirectBeforeTheirSceneLoads) {
  struct Case {
    const char* name;
    void (MainMenuHandler::*button)();
    int isDirect;  // -1: left as it was
    int scene;
  } cases[] = {
      {"play", &MainMenuHandler::PlayBtn, 0, 2},
      {"weapons", &MainMenuHandler::GoToWeaponSelection, 1, 5},
      {"bikes", &MainMenuHandler::GoToBikeSelection, -1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openMenu();
    // 7 is neither value a route writes, so finding it afterwards shows that the button left the
    // key alone. It is set after the menu opens, so nothing done while opening can disturb it.
    Store::setInt("IS_DIRECT", 7);
    (menu().*c.button)();
    EXPECT_EQ(Store::getInt("IS_DIRECT"), c.isDirect < 0 ? 7 : c.isDirect);
    // The indices lie beyond the two-scene build list, so the request is read without running a
    // frame to carry it out.
    EXPECT_EQ(SceneManager::requestedIndex(), c.scene);
  }
}

TEST_F(MainMenuTest, OnlyLaterMenusOfARunRestartTheMusic) {
  openMenu();
  // This reference is used across two more scene loads, so the test relies on the first sound
  // manager outliving its scene.
  platform::AudioSource& music = *SoundManager::Instance()->MyaudioSource;
  seconds(2);
  EXPECT_FALSE(gm().isFirsttime);
  EXPECT_GT(music.time(), 1.5f) << "the first menu leaves the music the sound manager started";
  SceneManager::loadSceneImmediately(1);
  seconds(1);
  float before = music.time();
  openMenu();
  EXPECT_LT(music.time(), before) << "a later menu starts the music from the beginning";
  EXPECT_LT(music.time(), 0.1f);
}

TEST_F(MainMenuTest, TheMenuRestoresTimeAudioAndTheFrameRate) {
  // All three start at values the menu must change, so the checks cannot pass on defaults.
  platform::Time::setTimeScale(0);
  platform::AudioListener::pause = true;
  platform::App::setTargetFrameRate(30);
  openMenu();
  EXPECT_FLOAT_EQ(platform::Time::timeScale(), 1.0f);
  EXPECT_FALSE(platform::AudioListener::pause);
  EXPECT_EQ(platform::App::targetFrameRate(), 60);
}

TEST_F(MainMenuTest, PagesAndExit) {
  platform::Settings::set("pages.privacy", "https://example.org/one");
  platform::Settings::set("pages.privacy2", "https://example.org/two");
  platform::Settings::set("pages.more_games", "https://example.org/more");
  openMenu();
  menu().openPrivacyPolicy();
  menu().OnShowLeaderBoard();
  menu().MoreFunBtn();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/one", "https://example.org/two", "https://example.org/more"}));
  menu().Exit();
  EXPECT_TRUE(platform::App::quitRequested());
  // The quit request is static state and would otherwise still be set for later tests in the same
  // process.
  platform::App::clearQuit();
}

}  // namespace
}  // namespace game::testing

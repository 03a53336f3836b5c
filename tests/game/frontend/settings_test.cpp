/*
 * Checks that the settings dialog, the stored volumes and the SoundManager stay in step. load()
 * boots a scene holding the dialog and a manager; moving a slider calls back into the dialog,
 * which stores the value and passes it on to the manager's sources. The dialog starts inactive, so
 * tests activate it before they use settings(). A restart() followed by load() stands for a new
 * launch with the same Store.
 */
#include "front_end_fixture.h"
#include "game/frontend/settings/settings.h"
#include "game/frontend/settings/sound_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

namespace game::testing {
namespace {

using platform::AudioSource;
using platform::Store;

// The sliders are wired to the dialog through onValueChanged, so setValue() in a test runs the
// same callback as a player's drag. The joystick image starts enabled and the buttons image
// disabled.
const std::string kSettingsDialog = R"(
  - name: Dialog
    id: dialog
    active: false
    components:
      - {type: Settings, settingsDialogue: "@dialog", joystickImage: "@joy:Image", buttonsImage: "@btn:Image",
         musicSlider: "@music:Slider", soundSlider: "@sound:Slider"}
    children:
      - name: Music
        id: music
        components: [{type: Slider, onValueChanged: [{target: "@dialog", method: MusicSliderValueChanged}]}]
      - name: Sound
        id: sound
        components: [{type: Slider, onValueChanged: [{target: "@dialog", method: SoundSliderValueChanged}]}]
      - {name: Joystick, id: joy, components: [{type: Image}]}
      - {name: Buttons, id: btn, components: [{type: Image, enabled: false}]}
)";

class SettingsTest : public FrontEndTest {
 protected:
  // Both scenes contain a sound manager, so going on to scene 1 creates a duplicate.
  void load() {
    platform::SceneManager::setBuildList({sceneOf("boot", std::string("objects:") + kSoundManagerYaml + kSettingsDialog),
                                          sceneOf("other", std::string("objects:") + kSoundManagerYaml)});
    platform::SceneManager::loadSceneImmediately(0);
    frames(1);
  }
  // Dereferences the instance unchecked, so it is for use after load() only; the test without a
  // manager compares Instance() itself with null.
  SoundManager& sm() { return *SoundManager::Instance(); }
  Settings& settings() { return *find<Settings>(); }
};

TEST_F(SettingsTest, AFreshInstallPlaysMusicAtFullVolumeAndClicksAtPointFour) {
  load();
  EXPECT_TRUE(sm().MyaudioSource->isPlaying());
  EXPECT_FLOAT_EQ(sm().MyaudioSource->volume, 1.0f);
  // The list holds the addresses of the manager's fields, hence the double dereference.
  for (auto* s : {&sm().clickSound, &sm().whooshSource, &sm().coinAddSource}) EXPECT_FLOAT_EQ((*s)->volume, 0.4f);
  EXPECT_FLOAT_EQ(sm().barksource->volume, 0.8f) << "the volume settings do not reach the bark";
  object("/Dialog")->setActive(true);
  EXPECT_FLOAT_EQ(settings().musicSlider->value(), 1.0f);
  EXPECT_FLOAT_EQ(settings().soundSlider->value(), 0.4f);
}

TEST_F(SettingsTest, TheSoundSliderSilencesInterfaceSoundsAtOnceAndSurvivesARestart) {
  load();
  object("/Dialog")->setActive(true);
  settings().soundSlider->setValue(0);
  // The fallback of -1 tells a stored 0 from a missing key.
  EXPECT_FLOAT_EQ(Store::getFloat("SoundVolume", -1), 0.0f);
  for (auto* s : {&sm().clickSound, &sm().whooshSource, &sm().coinAddSource}) EXPECT_FLOAT_EQ((*s)->volume, 0.0f);
  EXPECT_FLOAT_EQ(sm().MyaudioSource->volume, 1.0f);
  settings().musicSlider->setValue(0.25f);
  EXPECT_FLOAT_EQ(sm().MyaudioSource->volume, 0.25f);

  // The Store outlives the restart. A volume of 0 must come back as 0 and not be taken for unset,
  // which would give 0.4.
  restart();
  load();
  EXPECT_FLOAT_EQ(sm().clickSound->volume, 0.0f);
  EXPECT_FLOAT_EQ(sm().MyaudioSource->volume, 0.25f);
  object("/Dialog")->setActive(true);
  EXPECT_FLOAT_EQ(settings().soundSlider->value(), 0.0f);
}

TEST_F(SettingsTest, SlidersStoreTheirValuesWithoutASoundManager) {
  // This scene holds the dialog alone, so the slider's callback must store its value with no
  // manager to pass it to.
  platform::SceneManager::setBuildList({sceneOf("menu", std::string("objects:") + kSettingsDialog)});
  platform::SceneManager::loadSceneImmediately(0);
  object("/Dialog")->setActive(true);
  settings().musicSlider->setValue(0.5f);
  EXPECT_FLOAT_EQ(Store::getFloat("MusicVolume", -1), 0.5f);
  EXPECT_EQ(SoundManager::Instance(), nullptr);
}

TEST_F(SettingsTest, ASecondSoundManagerRemovesItselfAndTheMusicPlaysOn) {
  load();
  SoundManager* first = &sm();
  seconds(1.0);
  // Taken after a full second of play: a track started anew would be far below this after two
  // frames.
  float before = first->MyaudioSource->time();
  platform::SceneManager::loadScene(1);
  frames(2);
  EXPECT_EQ(platform::findObjectsOfType<SoundManager>(true).size(), 1u);
  EXPECT_EQ(SoundManager::Instance(), first);
  EXPECT_GT(first->MyaudioSource->time(), before) << "the music was not restarted";
}

TEST_F(SettingsTest, TheJoystickButtonPlaysNoClickTheButtonsButtonDoes) {
  load();
  object("/Dialog")->setActive(true);
  // Silences a click that may still be sounding, so the checks below see only what the two buttons
  // trigger.
  sm().clickSound->stop();
  settings().JoystickButtonClicked();
  EXPECT_FALSE(sm().clickSound->isPlaying());
  EXPECT_TRUE(settings().joystickImage->enabled());
  EXPECT_FALSE(settings().buttonsImage->enabled());
  settings().ButtonsButtonClicked();
  EXPECT_TRUE(sm().clickSound->isPlaying());
  EXPECT_TRUE(settings().buttonsImage->enabled());
  EXPECT_FALSE(settings().joystickImage->enabled());
}

TEST_F(SettingsTest, ThePrivacyButtonOpensTheSecondPrivacyPage) {
  platform::Settings::set("pages.privacy2", "https://example.org/ads-privacy");
  load();
  object("/Dialog")->setActive(true);
  settings().PrivacyClicked();
  // Compares the whole list, so the button must open that one page and open it once.
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/ads-privacy"});
  settings().CrossButtonClicked();
  EXPECT_FALSE(object("/Dialog")->activeSelf());
}

}  // namespace
}  // namespace game::testing

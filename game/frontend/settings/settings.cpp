/*
 * Connects the settings dialog to the store and the sound manager. Opening it loads the stored
 * volumes into the sliders; moving a slider stores its value, then asks the sound manager to read
 * the store again. The remaining handlers switch the control-mode marks, open the privacy page or
 * hide a dialog object.
 */
#include "game/frontend/settings/settings.h"

#include "game/frontend/front_end.h"
#include "game/frontend/settings/sound_manager.h"
#include "platform/store/store.h"

namespace game {

using platform::Store;

// The fallbacks 1.0 and 0.4 match those in SoundManager::UpdateComponents, so the sliders and the
// audible volumes agree before anything is stored.
void Settings::onEnable() {
  // Setting a slider fires its change binding, which stores the same value and re-applies it.
  if (musicSlider) musicSlider->setValue(Store::getFloat("MusicVolume", 1.0f));
  if (soundSlider) soundSlider->setValue(Store::getFloat("SoundVolume", 0.4f));
}

// The store must be written first, because UpdateComponents takes the volume from there and not
// from the slider. Without a sound manager the value is still stored.
void Settings::MusicSliderValueChanged() {
  Store::setFloat("MusicVolume", musicSlider->value());
  if (SoundManager* s = SoundManager::Instance()) s->UpdateComponents();
}

void Settings::SoundSliderValueChanged() {
  Store::setFloat("SoundVolume", soundSlider->value());
  if (SoundManager* s = SoundManager::Instance()) s->UpdateComponents();
}

// Switches the two marks only; this method stores no control mode.
void Settings::JoystickButtonClicked() {
  joystickImage->setEnabled(true);
  buttonsImage->setEnabled(false);
}

void Settings::ButtonsButtonClicked() {
  frontend::click();
  buttonsImage->setEnabled(true);
  joystickImage->setEnabled(false);
}

void Settings::PrivacyClicked() {
  frontend::click();
  frontend::openPage(frontend::pages::kPrivacy2Key);
}

// Hides the object that carries this component, while HideSettingDialogue hides the one referenced
// by settingsDialogue.
void Settings::CrossButtonClicked() {
  frontend::click();
  gameObject().setActive(false);
}

void Settings::HideSettingDialogue() { settingsDialogue->setActive(false); }

void Settings::describe(platform::Describe<Settings>& d) {
  d.field("settingsDialogue", &Settings::settingsDialogue)
      .field("joystickImage", &Settings::joystickImage)
      .field("buttonsImage", &Settings::buttonsImage)
      .field("musicSlider", &Settings::musicSlider)
      .field("soundSlider", &Settings::soundSlider)
      .method("MusicSliderValueChanged", &Settings::MusicSliderValueChanged)
      .method("SoundSliderValueChanged", &Settings::SoundSliderValueChanged)
      .method("JoystickButtonClicked", &Settings::JoystickButtonClicked)
      .method("ButtonsButtonClicked", &Settings::ButtonsButtonClicked)
      .method("PrivacyClicked", &Settings::PrivacyClicked)
      .method("CrossButtonClicked", &Settings::CrossButtonClicked)
      .method("HideSettingDialogue", &Settings::HideSettingDialogue);
}

}  // namespace game

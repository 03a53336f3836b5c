#pragma once
// The settings dialog: music and sound sliders stored as they move and applied to the sound
// manager at once, the control-mode marks, the privacy page and the close buttons.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

namespace game {

class Settings : public platform::Behaviour {
 public:
  platform::Ref<platform::GameObject> settingsDialogue;
  platform::Ref<platform::ui::Image> joystickImage;
  platform::Ref<platform::ui::Image> buttonsImage;
  platform::Ref<platform::ui::Slider> musicSlider;
  platform::Ref<platform::ui::Slider> soundSlider;

  void MusicSliderValueChanged();
  void SoundSliderValueChanged();
  void JoystickButtonClicked();
  void ButtonsButtonClicked();
  void PrivacyClicked();
  void CrossButtonClicked();
  void HideSettingDialogue();

  void onEnable() override;

  static void describe(platform::Describe<Settings>& d);
};

}  // namespace game

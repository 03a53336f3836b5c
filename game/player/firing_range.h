#pragma once
// The firing range scene's own rules: the back key (Escape, the gamepad's Back) or the on-screen
// back button returns to the main menu; the character's health and grenades are shown. A fallen
// character stays down (its dead body carries the view) until the player goes back.
//
// Scene data:
//   - type: FiringRange
//     player: "@player:playercontroller"
//     healthText: "@health:Text"
//     grenadeText: "@grenades:Text"
//     menuScene: main_menu
#include <string>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {
class Transform;
namespace ui {
class Text;
}
}  // namespace platform

namespace game {

class playercontroller;

class FiringRange final : public platform::Behaviour {
 public:
  platform::Ref<playercontroller> player;
  platform::Ref<platform::ui::Text> healthText;
  platform::Ref<platform::ui::Text> grenadeText;
  std::string menuScene = "main_menu";

  void BackToMenu();

  void start() override;
  void update() override;
  static void describe(platform::Describe<FiringRange>& d);

 private:
  int shownHealth_ = -1;
  int shownGrenades_ = -1;
  bool leaving_ = false;
};

}  // namespace game

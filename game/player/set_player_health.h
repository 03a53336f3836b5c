#pragma once
// Watches the player's health bar: full when the level starts, `Isdead` once it is empty.
//
// Scene data:
//   - {type: SetPlayerHealth, healthbar: "@healthBar:Image"}
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform::ui {
class Image;
class Text;
}  // namespace platform::ui

namespace game {

class SetPlayerHealth final : public platform::Behaviour {
 public:
  platform::Ref<platform::ui::Image> healthbar;
  platform::Ref<platform::ui::Text> ht;  // the character's health text, kept for the scene
  bool Isdead = false;

  void start() override;
  void update() override;
  static void describe(platform::Describe<SetPlayerHealth>& d);
};

}  // namespace game

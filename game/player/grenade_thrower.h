#pragma once
// The on-foot officer's hand grenades. A press of "Throw Grenade" (the G key, a gamepad's
// shoulder button or the touch layout's G) lobs one from the view along where the player looks,
// a little upwards, while any are left; the grenade itself bounces and goes off after its fuse.
// The count is full again each time the rig is shown (each level start) and shows on the
// button's label; nothing is thrown while dead or paused.
//
// Scene data (on the on-foot player's object, beside ShooterPlayer):
//   - type: GrenadeThrower
//     projectile: "template:range_grenade"
//     from: "@fps_view"            # where it leaves the hand: the eyes
//     grenades: 3
//     throwSpeed: 14               # m/s along the view
//     lift: 4                      # m/s upwards on top
//     countText: "@grenade_count:Text"
#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {
class ShooterPlayer;
class Transform;
namespace ui {
class Text;
}
}  // namespace platform

namespace game {

class GrenadeThrower final : public platform::Behaviour {
 public:
  platform::Asset<platform::Template> projectile;
  platform::Ref<platform::Transform> from;
  platform::Ref<platform::ui::Text> countText;
  int grenades = 3;
  float throwSpeed = 14;
  float lift = 4;
  // Seconds between two throws, so a held button does not empty the belt.
  float throwInterval = 0.8f;

  int left() const { return left_; }
  // Throws one now if any are left; true if one went.
  bool ThrowGrenade();

  void onEnable() override;
  void update() override;
  static void describe(platform::Describe<GrenadeThrower>& d);

 private:
  void showCount();
  int left_ = 0;
  bool wasHeld_ = false;
  float nextThrowAt_ = 0;
};

}  // namespace game

#pragma once
// A pump firearm: each shot is followed by a pump (unless it was the last shell), and a reload
// feeds shells one by one, keeping those already in the tube.
//
// Scene data: as genericShooter (without fireAnimSpeed), plus
//     handshell: "@shotgun_hand_shell"
//     pumpSound: "clip:..."
//     pumpAnim: pump
//     toreloadAnim: reload_start
//     reloadonceAnim: reload_shell
//     reloadonceSound: "clip:..."
//     reloadlastAnim: reload_end
//     reloadlastSound: "clip:..."
#include "game/player/generic_shooter.h"

namespace game {

class shotgun final : public genericShooter {
 public:
  platform::Ref<platform::Transform> handshell;
  platform::Asset<platform::AudioClip> pumpSound;
  std::string pumpAnim = "pump";
  std::string toreloadAnim = "reload_start";
  std::string reloadonceAnim = "reload_shell";
  platform::Asset<platform::AudioClip> reloadonceSound;
  std::string reloadlastAnim = "reload_end";
  platform::Asset<platform::AudioClip> reloadlastSound;

  void fire() override;
  void reload() override;
  static void describe(platform::Describe<shotgun>& d);

 private:
  platform::Routine fireSequence();
  platform::Routine shellByShell();
  // A shot's fire and pump run as one: the gap between the two clips is not a chance to fire.
  // Cleared by onEnable too, since hiding the gun stops the sequence half-way.
  bool cycling_ = false;

 public:
  void onEnable() override { cycling_ = false; }
};

}  // namespace game

#pragma once
// The hand that throws: on "throwstuff" (from the shown firearm) it takes one grenade from the
// weapon selector, plays its throw sound and the clip "throwAnim", and launches the grenade
// `ejectdelay` seconds later with a forward push of `throwforce` (and a quarter of it upwards).
//
// Scene data (on the thrower object, beside an Animation with a "throwAnim" clip):
//   - type: throwgrenade
//     throwforce: 600
//     ejectdelay: 0.3
//     projectile: "template:hand_grenade"
//     throwSound: "clip:whoosh"
//     myAudioSource: "@thrower:AudioSource"
//     player: "@player"                # the object named "playerController" when empty
#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {
class Animation;
class AudioSource;
class GameObject;
}  // namespace platform

namespace game {

class weaponselector;

class throwgrenade final : public platform::Behaviour {
 public:
  float throwforce = 0;
  float ejectdelay = 0;
  platform::Asset<platform::Template> projectile;
  platform::Asset<platform::AudioClip> throwSound;
  platform::Ref<platform::AudioSource> myAudioSource;
  platform::Ref<platform::GameObject> player;
  platform::Ref<weaponselector> inventory;
  platform::Ref<platform::Animation> myanimation;
  // Grenades launched since the scene started.
  int thrown = 0;

  void throwstuff();
  void awake() override;
  void onEnable() override;
  static void describe(platform::Describe<throwgrenade>& d);

 private:
  platform::Routine launch();
};

}  // namespace game

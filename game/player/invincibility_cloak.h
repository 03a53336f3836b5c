#pragma once
// The look of a tactical-AI character's invincibility and its death blink. The character's
// health (TacticalHealth) sends "SetShader" when an invincible phase starts (false) and ends
// (true), and "SetBlinkingDeath" when it dies: 1.15 s before the body goes, the body blinks for
// a second, shown and hidden at most every 0.05 s.
//
// Scene data:
//   - type: InvincibilityCloak
//     targetRenderer: "@body:MeshRenderer"
//     materialIndex: 0
//     normalMaterial: "material:gang_red"
//     invincibilityMaterial: "material:shield"
#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {
class Material;
class MeshRenderer;
}  // namespace platform

namespace game {

class InvincibilityCloak final : public platform::Behaviour {
 public:
  platform::Ref<platform::MeshRenderer> targetRenderer;
  int materialIndex = 0;
  platform::Asset<platform::Material> normalMaterial;
  platform::Asset<platform::Material> invincibilityMaterial;

  // true: the normal look; false: the invincible one.
  void SetShader(bool isNormal);
  void SetBlinkingDeath();
  platform::Routine blinkingDeath();

  void onEnable() override;
  static void describe(platform::Describe<InvincibilityCloak>& d);
};

}  // namespace game

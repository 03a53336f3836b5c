/*
 * Swaps one material slot to show invincibility and flickers the body shortly before it is
 * removed. SetShader does the swap, both on request and from onEnable; SetBlinkingDeath starts a
 * coroutine that waits out most of the body's remaining time and then toggles the renderer's
 * object.
 */
#include "game/player/invincibility_cloak.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/packages/tactical/tactical_agent.h"
#include "platform/packages/tactical/tactical_health.h"
#include "platform/render/mesh_renderer.h"

using namespace platform;

namespace game {

void InvincibilityCloak::onEnable() {
  // Matches the look to the current state, so a character enabled during an invincible phase need
  // not wait for the next message.
  if (auto* health = getComponent<TacticalHealth>()) SetShader(!health->isInvincible());
}

void InvincibilityCloak::SetShader(bool isNormal) {
  if (!targetRenderer || materialIndex < 0) return;
  // This is a copy, so the changed list has to be assigned back as a whole.
  std::vector<Asset<Material>> list = targetRenderer->materials;
  if (materialIndex >= static_cast<int>(list.size())) return;
  list[materialIndex] = isNormal ? normalMaterial : invincibilityMaterial;
  targetRenderer->materials = std::move(list);
}

void InvincibilityCloak::SetBlinkingDeath() { startRoutine(blinkingDeath()); }

Routine InvincibilityCloak::blinkingDeath() {
  auto* agent = getComponent<TacticalAgent>();
  float stay = agent ? agent->bodyDestroyTime : 3;
  // With the fallback of 3 s the blinking starts after 1.85 s. This wait is in real time, while
  // the loop below counts Time::deltaTime.
  co_await realSeconds(stay - 1.15);
  // A flip whenever more than 0.05 s of frame time have gone by since the last one (a microsecond
  // spared for rounding): at 60 frames a second, every fourth frame, 15 flips in the second.
  double elapsed = 0, lastFlip = 0;
  while (elapsed < 1) {
    co_await nextFrame();
    elapsed += Time::deltaTime();
    if (elapsed - lastFlip > 0.05 + 1e-6 && targetRenderer) {
      lastFlip = elapsed;
      GameObject& body = targetRenderer->gameObject();
      body.setActive(!body.activeSelf());
    }
  }
}

void InvincibilityCloak::describe(Describe<InvincibilityCloak>& d) {
  d.field("targetRenderer", &InvincibilityCloak::targetRenderer)
      .field("materialIndex", &InvincibilityCloak::materialIndex)
      .field("normalMaterial", &InvincibilityCloak::normalMaterial)
      .field("invincibilityMaterial", &InvincibilityCloak::invincibilityMaterial)
      .method("SetShader", &InvincibilityCloak::SetShader)
      .method("SetBlinkingDeath", &InvincibilityCloak::SetBlinkingDeath);
}

}  // namespace game

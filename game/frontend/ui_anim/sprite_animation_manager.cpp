/*
 * Each enable looks up the Image on the same object and starts a routine that cycles it through
 * the sprites.
 */
#include "game/frontend/ui_anim/sprite_animation_manager.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace game {

void SpriteAnimationManager::onEnable() {
  targetImage = getComponent<platform::ui::Image>();
  startRoutine(Animate());
}

platform::Routine SpriteAnimationManager::Animate() {
  // This test also keeps the modulo below from dividing by zero.
  if (sprites.empty() || !targetImage) {
    co_await platform::nextFrame();
    co_return;
  }
  std::size_t i = 0;
  for (;;) {
    if (targetImage) targetImage->sprite = sprites[i];
    i = (i + 1) % sprites.size();
    // The wait follows the frame time: a 0.02 s frame gives 0.023 s.
    co_await platform::realSeconds(platform::Time::deltaTime() * 1.15);
  }
}

void SpriteAnimationManager::describe(platform::Describe<SpriteAnimationManager>& d) {
  d.field("sprites", &SpriteAnimationManager::sprites).field("targetImage", &SpriteAnimationManager::targetImage);
}

}  // namespace game

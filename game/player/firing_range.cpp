/*
 * Polls the player each frame and rewrites a label only when its number differs from the one last
 * shown. The shown values start at -1, so a first count of zero or more is written too.
 */
#include "game/player/firing_range.h"

#include <cmath>

#include "game/player/playercontroller.h"
#include "game/player/weaponselector.h"
#include "platform/core/transform.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/ui/text.h"

namespace game {

using namespace platform;

// The time scale is global, so a slowed or paused value from before would otherwise carry on here.
void FiringRange::start() { Time::setTimeScale(1); }

void FiringRange::BackToMenu() {
  // The key and the on-screen button can both ask to leave; only the first request loads the menu.
  if (leaving_) return;
  leaving_ = true;
  Input::setCursorLocked(false);
  SceneManager::loadScene(menuScene);
}

void FiringRange::update() {
  if (Input::getButtonDown("Back")) BackToMenu();
  if (!player) return;
  // Rounded up, so 0.3 hit points still reads as 1 and not as 0.
  const int health = static_cast<int>(std::ceil(player->hitpoints));
  if (healthText && health != shownHealth_) {
    shownHealth_ = health;
    healthText->setText("+ " + std::to_string(health));
  }
  if (auto* inv = player->getComponent<weaponselector>(); inv && grenadeText && inv->grenade != shownGrenades_) {
    shownGrenades_ = inv->grenade;
    grenadeText->setText("grenades " + std::to_string(inv->grenade));
  }
}

void FiringRange::describe(Describe<FiringRange>& d) {
  d.field("player", &FiringRange::player)
      .field("healthText", &FiringRange::healthText)
      .field("grenadeText", &FiringRange::grenadeText)
      .field("menuScene", &FiringRange::menuScene)
      .method("BackToMenu", &FiringRange::BackToMenu);
}

}  // namespace game

/*
 * Each late update sets the icon active exactly when the button is not interactable, touching it
 * only on a difference; without a button or icon nothing happens.
 */
#include "game/frontend/level_select/locked_mark.h"

#include "platform/ui/button.h"

namespace game {

void LockedMark::lateUpdate() {
  auto* button = getComponent<platform::ui::Button>();
  platform::GameObject* icon = lockIcon.get();
  if (!button || !icon) return;
  bool locked = !button->interactable();
  if (icon->activeSelf() != locked) icon->setActive(locked);
}

void LockedMark::describe(platform::Describe<LockedMark>& d) { d.field("lockIcon", &LockedMark::lockIcon); }

}  // namespace game

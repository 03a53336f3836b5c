/*
 * Resolves which link the level helpers talk through and gives them a quiet fallback (null, no
 * action or false) when there is no link or no such object.
 */
#include "game/objectives/level_link.h"

#include "game/objectives/level_manager_link.h"

#include "game/state/level_data.h"
#include "platform/core/game_object.h"

namespace game {

namespace {
LevelLink* installed = nullptr;
}

LevelLink::~LevelLink() {
  // A destroyed link removes itself, but only while it is still the installed one, so a later
  // replacement stays in place.
  if (installed == this) installed = nullptr;
}

LevelLink* LevelLink::current() { return installed ? installed : LevelManagerLink::ofScene(); }

void LevelLink::install(LevelLink* link) { installed = link; }

platform::GameObject* levelElement(LevelLink::Element e) {
  LevelLink* link = LevelLink::current();
  return link ? link->element(e) : nullptr;
}

void showLevelElement(LevelLink::Element e, bool show) {
  if (platform::GameObject* o = levelElement(e)) o->setActive(show);
}

bool isDogLevel(int index) {
  LevelLink* link = LevelLink::current();
  LevelData* level = link ? link->levelAt(index) : nullptr;
  return level && level->isdog;
}

}  // namespace game

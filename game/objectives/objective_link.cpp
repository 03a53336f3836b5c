/*
 * Holds the one installed link and resolves it again at each helper call, so installing or
 * removing a link takes effect at once for the components.
 */
#include "game/objectives/objective_link.h"

#include "game/objectives/level_manager_link.h"

#include "game/state/level_data.h"
#include "platform/core/game_object.h"

namespace game {

namespace {
ObjectiveLink* installed = nullptr;
}

ObjectiveLink::~ObjectiveLink() {
  if (installed == this) installed = nullptr;
}

ObjectiveLink* ObjectiveLink::current() { return installed ? installed : LevelManagerLink::ofScene(); }

void ObjectiveLink::install(ObjectiveLink* link) { installed = link; }

platform::GameObject* levelElement(ObjectiveLink::Element e) {
  ObjectiveLink* link = ObjectiveLink::current();
  return link ? link->element(e) : nullptr;
}

void showLevelElement(ObjectiveLink::Element e, bool show) {
  if (platform::GameObject* o = levelElement(e)) o->setActive(show);
}

bool isDogLevel(int index) {
  ObjectiveLink* link = ObjectiveLink::current();
  // A missing link and an index outside the chapter both end in false, so callers may pass an
  // unchecked index such as -1.
  LevelData* level = link ? link->levelAt(index) : nullptr;
  return level && level->isdog;
}

}  // namespace game

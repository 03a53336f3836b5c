/*
 * Makes LevelManager, TypeWriter and CutsceneTweener known to the platform by name; a static flag
 * turns every later call into a no-op.
 */
#include "game/mission/module.h"

#include "game/mission/cutscene_tweener.h"
#include "game/mission/level_manager.h"
#include "game/mission/type_writer.h"

namespace game::mission {

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  platform::registerType<LevelManager>("LevelManager");
  platform::registerType<TypeWriter>("TypeWriter");
  platform::registerType<CutsceneTweener>("CutsceneTweener");
}

}  // namespace game::mission

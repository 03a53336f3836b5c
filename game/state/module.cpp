/*
 * Registers two scene components by name and publishes the run state as read-only scenario values.
 * A static flag makes repeated calls do nothing.
 */
#include "game/state/module.h"

#include "game/state/chapter_script.h"
#include "game/state/game_manager.h"
#include "game/state/level_data.h"
#include "platform/app/scenario.h"

namespace game::state {

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  platform::registerType<ChapterScript>("ChapterScript");
  platform::registerType<LevelData>("LevelData");

  using platform::Value;
  namespace scenario = platform::scenario;
  // A static member, which GameManager::describe does not list, so it needs a root of its own.
  scenario::addRoot("GameManager.currentChapter", 0, [](scenario::Context&, const scenario::Args&) {
    return Value::of(static_cast<double>(GameManager::currentChapter), true);
  });
  for (const platform::FieldInfo& f : platform::typeInfoOf<GameManager>().fields) {
    // Instance() is looked up at each read, so a run state recreated after an engine reset is the
    // one reported.
    scenario::addRoot("GameManager." + f.name, 0, [get = f.get](scenario::Context&, const scenario::Args&) {
      return get(&GameManager::Instance());
    });
  }
}

}  // namespace game::state

/*
 * Exposes the chapter's two fields by name to the platform's reflection.
 */
#include "game/state/chapter_script.h"

namespace game {

void ChapterScript::describe(platform::Describe<ChapterScript>& d) {
  d.field("isFreeMode", &ChapterScript::isFreeMode).field("levelArray", &ChapterScript::levelArray);
}

}  // namespace game

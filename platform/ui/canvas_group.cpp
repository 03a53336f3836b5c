/*
 * Works out how the canvas groups above an object combine, by one walk up the parents that all
 * three queries share and that each can end early.
 */
#include "platform/ui/canvas_group.h"

#include "platform/core/game_object.h"

namespace platform::ui {

namespace {
// Walks the groups that apply to `object`, nearest first, until one ignores its parents.
template <class F>
void forGroups(const GameObject& object, F&& f) {
  for (const GameObject* o = &object; o; o = o->parentObject()) {
    bool stop = false;
    for (CanvasGroup* g : o->getComponents<CanvasGroup>()) {
      // A disabled group counts for nothing, not even its ignoreParentGroups.
      if (!g->enabled()) continue;
      if (!f(*g)) return;
      // The stop waits until the object's remaining groups have been seen, so ignoreParentGroups
      // cuts off parents but not siblings on the same object.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) return;
  }
}
}  // namespace

float CanvasGroup::groupAlpha(const GameObject& object) {
  float a = 1;
  forGroups(object, [&](CanvasGroup& g) {
    a *= g.alpha;
    return true;
  });
  return a;
}

bool CanvasGroup::groupsAllowInteraction(const GameObject& object) {
  bool ok = true;
  // The assignment doubles as the walk's continue flag: the first group that says no ends it with
  // ok false.
  forGroups(object, [&](CanvasGroup& g) { return ok = g.interactable; });
  return ok;
}

bool CanvasGroup::groupsBlockRaycasts(const GameObject& object) {
  bool ok = true;
  forGroups(object, [&](CanvasGroup& g) { return ok = g.blocksRaycasts; });
  return ok;
}

void CanvasGroup::describe(Describe<CanvasGroup>& d) {
  d.field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace platform::ui

#pragma once
// One chapter of a gameplay scene: its levels in order (entry i is level i + 1).
#include <vector>

#include "platform/core/game_object.h"

namespace game {

class ChapterScript : public platform::Behaviour {
 public:
  bool isFreeMode = false;  // the open-ended chapter: free mode and zombie mode
  std::vector<platform::Ref<platform::GameObject>> levelArray;

  static void describe(platform::Describe<ChapterScript>& d);
};

}  // namespace game

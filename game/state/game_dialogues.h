/*
 * Groups references to four panel objects so that they can be held and described as one value.
 */
#pragma once
// The level controller's four panels (its field Game_Elements).
#include "platform/core/game_object.h"

namespace game {

struct Game_Dialogues {
  platform::Ref<platform::GameObject> objectiveDialog;
  platform::Ref<platform::GameObject> LevelComplete;
  platform::Ref<platform::GameObject> LevelFailed;
  platform::Ref<platform::GameObject> LoadingScreen;

  // The strings are the names reflection knows the fields by; they are separate from the C++ names
  // and must be kept in step by hand.
  static void describe(platform::Describe<Game_Dialogues>& d) {
    d.field("objectiveDialog", &Game_Dialogues::objectiveDialog)
        .field("LevelComplete", &Game_Dialogues::LevelComplete)
        .field("LevelFailed", &Game_Dialogues::LevelFailed)
        .field("LoadingScreen", &Game_Dialogues::LoadingScreen);
  }
};

}  // namespace game

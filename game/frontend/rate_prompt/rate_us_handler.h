#pragma once
// The rate prompt: counts the starts of its object in this run and asks at a count that
// depends on the last answer; the answers are stored and "yes" opens the store page.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class RateUsHandler : public platform::Behaviour {
 public:
  static constexpr const char* PREF_RATING_RESPONSE = "RATING_RESPONSE";
  static constexpr const char* PREF_NO_OF_TIMES_PLAYED = "NO_OF_TIMES_PLAYED";
  static constexpr int RATING_RESPONSE_RATEUS = 1;
  static constexpr int RATING_RESPONSE_LATER = 2;
  static constexpr int RATING_RESPONSE_NO = 3;

  platform::Ref<platform::GameObject> RateUsDilog;
  std::vector<platform::Ref<platform::GameObject>> stars;
  int starsCount = 0;

  void showDilaog();
  void HideDilaog();
  void eventHandler(std::string tag);
  void StarsButton(int index);

  void start() override;

  static void describe(platform::Describe<RateUsHandler>& d);
};

}  // namespace game

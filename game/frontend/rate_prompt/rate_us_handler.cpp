/*
 * Decides at each start whether to ask for a rating, using a stored count and the stored last
 * answer. Showing the prompt sets the count back to 0, so the next wait is measured from there.
 * eventHandler() stores the answer that picks the wait, while StarsButton() changes only the stars
 * and starsCount.
 */
#include "game/frontend/rate_prompt/rate_us_handler.h"

#include "game/frontend/front_end.h"
#include "game/state/game_manager.h"
#include "platform/store/store.h"

namespace game {

using platform::Store;

void RateUsHandler::start() {
  HideDilaog();
  GameManager& gm = frontend::runState();
  // Only the starts of this run count: the first start of a run clears the stored count.
  if (!gm.IsGameStart) {
    gm.IsGameStart = true;
    Store::setInt(PREF_NO_OF_TIMES_PLAYED, 0);
  }
  int count = Store::getInt(PREF_NO_OF_TIMES_PLAYED, 0) + 1;
  Store::setInt(PREF_NO_OF_TIMES_PLAYED, count);
  // With no answer stored yet the default is "later", so the first prompt comes at the third
  // start. After "no" it takes six starts and after "yes" ten, all within one run.
  int response = Store::getInt(PREF_RATING_RESPONSE, RATING_RESPONSE_LATER);
  if ((count == 3 && response == RATING_RESPONSE_LATER) || (count == 6 && response == RATING_RESPONSE_NO) ||
      (count == 10 && response == RATING_RESPONSE_RATEUS)) {
    showDilaog();
    Store::setInt(PREF_NO_OF_TIMES_PLAYED, 0);
  }
}

void RateUsHandler::showDilaog() { RateUsDilog->setActive(true); }
void RateUsHandler::HideDilaog() { RateUsDilog->setActive(false); }

void RateUsHandler::eventHandler(std::string tag) {
  if (tag == "no") {
    Store::setInt(PREF_RATING_RESPONSE, RATING_RESPONSE_NO);
  } else if (tag == "yes") {
    Store::setInt(PREF_RATING_RESPONSE, RATING_RESPONSE_RATEUS);
    frontend::openPage(frontend::pages::kStoreKey);
  } else if (tag == "later") {
    Store::setInt(PREF_RATING_RESPONSE, RATING_RESPONSE_LATER);
  } else {
    // An unknown tag leaves the stored answer alone and the dialog open.
    return;
  }
  HideDilaog();
}

void RateUsHandler::StarsButton(int index) {
  frontend::click();
  // All stars go dark first so that a lower choice also clears the higher ones: index 3 after 5
  // leaves stars 0, 1 and 2 lit.
  for (auto& s : stars)
    if (s) s->setActive(false);
  for (int i = 0; i < index && i < static_cast<int>(stars.size()); ++i)
    if (stars[static_cast<std::size_t>(i)]) stars[static_cast<std::size_t>(i)]->setActive(true);
  starsCount = index;
}

void RateUsHandler::describe(platform::Describe<RateUsHandler>& d) {
  d.field("RateUsDilog", &RateUsHandler::RateUsDilog)
      .field("stars", &RateUsHandler::stars)
      .field("starsCount", &RateUsHandler::starsCount)
      .method("showDilaog", &RateUsHandler::showDilaog)
      .method("HideDilaog", &RateUsHandler::HideDilaog)
      .method("eventHandler", &RateUsHandler::eventHandler)
      .method("StarsButton", &RateUsHandler::StarsButton);
}

}  // namespace game

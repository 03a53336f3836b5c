/*
 * Checks when the rating prompt appears, what each answer stores and how the stars light up. One
 * loading of the scene counts as one start, and the handler decides from the stored answer and a
 * stored start counter whether its dialog shows. The store outlives a simulated restart while the
 * run's own state does not, and the tests use that difference to tell starts within a run from
 * those of an earlier one.
 */
#include "front_end_fixture.h"
#include "game/frontend/rate_prompt/rate_us_handler.h"

namespace game::testing {
namespace {

using platform::Store;

// The dialog is not marked inactive here, so when a start reports it hidden, the handler has
// hidden it.
const char* kRateScene = R"(
objects:
  - name: Rate
    components: [{type: RateUsHandler, RateUsDilog: "@dialog", stars: ["@s0", "@s1", "@s2", "@s3", "@s4"]}]
  - name: Dialog
    id: dialog
    children: [{name: S0, id: s0}, {name: S1, id: s1}, {name: S2, id: s2}, {name: S3, id: s3}, {name: S4, id: s4}]
)";

class RatePromptTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    useScene();
  }
  // Called again after each restart(), before the next start, so that index 0 refers to this scene
  // in the new run.
  void useScene() { platform::SceneManager::setBuildList({sceneOf("menu", kRateScene)}); }
  // One start of the prompt's scene; whether the dialog is up afterwards.
  bool start() {
    platform::SceneManager::loadSceneImmediately(0);
    frames(1);
    return object("/Dialog")->activeSelf();
  }
};

// Without an answer or after "later" the prompt shows on every third start, after "no" on every
// sixth, and after "yes" on the tenth. Twelve starts are enough to see the shorter intervals
// repeat, which proves that counting begins again after a showing.
TEST_F(RatePromptTest, TheStartThatShowsThePromptDependsOnTheLastAnswer) {
  struct Case {
    const char* name;
    int response;  // 0: never answered
    std::vector<int> shownAt;
  } cases[] = {
      {"never answered", 0, {3, 6, 9, 12}},
      {"later", RateUsHandler::RATING_RESPONSE_LATER, {3, 6, 9, 12}},
      {"no", RateUsHandler::RATING_RESPONSE_NO, {6, 12}},
      {"yes", RateUsHandler::RATING_RESPONSE_RATEUS, {10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store::deleteAll();
    // Zero writes nothing, so the handler meets a missing key, not a stored 0.
    if (c.response) Store::setInt("RATING_RESPONSE", c.response);
    restart();
    useScene();
    std::vector<int> shown;
    for (int s = 1; s <= 12; ++s)
      if (start()) {
        shown.push_back(s);
        EXPECT_EQ(Store::getInt("NO_OF_TIMES_PLAYED"), 0) << "showing the prompt restarts the count";
      }
    EXPECT_EQ(shown, c.shownAt);
  }
}

TEST_F(RatePromptTest, OnlyStartsWithinOneRunCount) {
  EXPECT_FALSE(start());
  EXPECT_FALSE(start());
  EXPECT_EQ(Store::getInt("NO_OF_TIMES_PLAYED"), 2);
  // Two starts are already counted, so if the count carried over, the next start would be the
  // third and would show the prompt. It is cleared first and ends at 1.
  restart();
  useScene();
  EXPECT_FALSE(start()) << "the first start of a run clears the count left by the last run";
  EXPECT_EQ(Store::getInt("NO_OF_TIMES_PLAYED"), 1);
  EXPECT_TRUE(gm().IsGameStart);
}

TEST_F(RatePromptTest, AnswersAreStoredAndCloseTheDialogUnknownTagsDoNothing) {
  struct Case {
    const char* tag;
    int stored;  // -1: nothing stored
    bool closes;
    bool opensStore;
  } cases[] = {
      {"yes", 1, true, true}, {"no", 3, true, false}, {"later", 2, true, false}, {"maybe", -1, false, false}, {"", -1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // Removes the previous case's answer, so an unknown tag can be seen to store nothing.
    Store::deleteKey("RATING_RESPONSE");
    platform::Settings::set("pages.store", "https://store.example.org/details?id=precinct.test");
    start();
    auto* rate = find<RateUsHandler>();
    // Opens the dialog directly, because a single start is not enough to bring it up.
    rate->showDilaog();
    // Drops pages recorded by earlier cases, leaving only what this answer opens.
    opened.clear();
    rate->eventHandler(c.tag);
    EXPECT_EQ(Store::hasKey("RATING_RESPONSE") ? Store::getInt("RATING_RESPONSE") : -1, c.stored);
    EXPECT_EQ(object("/Dialog")->activeSelf(), !c.closes);
    EXPECT_EQ(opened, c.opensStore ? std::vector<std::string>{"https://store.example.org/details?id=precinct.test"}
                                   : std::vector<std::string>{});
  }
}

TEST_F(RatePromptTest, StarsShowTheFirstIndexStars) {
  start();
  auto* rate = find<RateUsHandler>();
  // Draws the five stars as text, '*' for active and '.' for hidden, so a failure shows the whole
  // row.
  auto shown = [&] {
    std::string s;
    for (int i = 0; i < 5; ++i) s += object("/Dialog/S" + std::to_string(i))->activeSelf() ? '*' : '.';
    return s;
  };
  // The argument is a number of stars, not a zero-based position: 3 lights S0 to S2, and 0 lights
  // none.
  rate->StarsButton(3);
  EXPECT_EQ(shown(), "***..");
  EXPECT_EQ(rate->starsCount, 3);
  rate->StarsButton(0);
  EXPECT_EQ(shown(), ".....");
  rate->StarsButton(9);
  EXPECT_EQ(shown(), "*****") << "the stars bound a rating beyond them";
}

}  // namespace
}  // namespace game::testing

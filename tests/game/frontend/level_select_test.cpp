/*
 * Drives the level selection screen from choosing a chapter to loading a level, along with the
 * level catalogue and the timed unlock that serve it. Scenes are built from YAML text, and
 * progress is put into GameData or the store before the screen opens. SelectChapter records the
 * chapter in GameManager::currentChapter and sets up that chapter's cards; PlayLevel later
 * combines that chapter with a level number to pick the scene, bike and car. LevelCatalogue counts
 * levels from a gameplay scene's text, and the screen shows cards to match.
 */
#include <fstream>

#include "front_end_fixture.h"
#include "game/frontend/level_select/level_catalogue.h"
#include "game/frontend/level_select/levels_handler.h"
#include "game/frontend/level_select/timed_unlock.h"
#include "game/state/game_data.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace game::testing {
namespace {

using platform::SceneManager;
using platform::Store;

// Seven chapter panels; chapter 3 has the two open-mode cards, the others `cards` each.
std::string levelScene(int cards) {
  // The level screen and its chapters start hidden, so what a test finds shown has been opened by
  // the handler. fireSound points at the audio source on the Levels object itself, whose clip
  // lasts 0.1 s.
  std::string s = R"(
objects:
  - name: Levels
    id: levels
    components:
      - {type: AudioSource, clip: "clip:coin_tick", playOnAwake: false}
      - {type: LevelsHandler, Load_Screen: "@load", modeSelectionScreen: "@modes", levelSelectionScreen: "@level_screen",
         loadingSlider: "@slider:Slider", unlockLevels: ["@offer1", "@offer2"], fireSound: "@levels:AudioSource",
         modes: ["@ch0", "@ch1", "@ch2", "@ch3", "@ch4", "@ch5", "@ch6"]}
  - {name: Modes, id: modes}
  - {name: Load, id: load, active: false}
  - {name: Slider, id: slider, components: [{type: Slider}]}
  - name: LevelScreen
    id: level_screen
    active: false
    children:
      - {name: Offer1, id: offer1}
      - {name: Offer2, id: offer2}
)";
  // Each chapter continues LevelScreen's list of children, so the indentation has to match the
  // offers above. The path in "content" repeats the object names, and card() walks the same path:
  // renaming an object here means changing both.
  for (int ch = 0; ch < 7; ++ch) {
    std::string c = std::to_string(ch);
    s += "      - name: Chapter" + c + "\n        id: ch" + c + "\n        active: false\n        children:\n"
         "          - name: Scroll\n            rect: {sizeDelta: [1000, 400]}\n"
         "            components: [{type: ScrollRect, content: \"/LevelScreen/Chapter" + c + "/Scroll/Viewport/Content:RectTransform\"}]\n"
         "            children:\n              - name: Viewport\n                rect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}\n"
         "                children:\n                  - name: Content\n                    rect: {sizeDelta: [3000, 400]}\n                    children:\n";
    int n = ch == 3 ? 2 : cards;
    for (int i = 0; i < n; ++i) {
      // Chapter 3's buttons are enabled by the scene. All others start disabled, so an enabled one
      // there is the handler's work.
      std::string interact = ch == 3 ? "true" : "false";
      // The order of the children matters: cards() reads child 0 as the completion marks and child
      // 1 as the newest marker.
      s += "                      - name: Card" + std::to_string(i + 1) + "\n"
           "                        rect: {sizeDelta: [10, 10]}\n"
           "                        components: [{type: Image, sprite: \"sprite:card\"}, {type: Button, interactable: " + interact + "}]\n"
           "                        children:\n"
           "                          - {name: Marks, active: false, children: [{name: M1}, {name: M2}, {name: M3}]}\n"
           "                          - {name: Newest, active: false}\n";
    }
  }
  return s;
}

class LevelSelectTest : public FrontEndTest {
 protected:
  // The menu at index 0 is the scene that Back returns to; the level screen is index 1. The one
  // frame lets the components start before a test calls them.
  void open(int cards = 10) {
    SceneManager::setBuildList({sceneOf("menu", "objects:\n  - {name: Menu}\n"), sceneOf("level_selection", levelScene(cards))});
    SceneManager::loadSceneImmediately(1);
    frames(1);
  }
  LevelsHandler& levels() { return *find<LevelsHandler>(); }
  platform::GameObject* card(int ch, int n) {
    return object("/LevelScreen/Chapter" + std::to_string(ch) + "/Scroll/Viewport/Content/Card" + std::to_string(n));
  }
  // Per card: interactable 'i' or '-', then 'm' when its completion marks show, 'n' for its newest marker.
  std::string cards(int ch, int n = 10) {
    std::string s;
    // Each card takes four characters with its space, so card n begins at 4 * (n - 1): card 8 at
    // 28, card 9 at 32.
    for (int i = 1; i <= n; ++i) {
      auto* c = card(ch, i);
      s += c->getComponent<platform::ui::Button>()->interactable() ? 'i' : '-';
      s += c->transform().child(0)->gameObject().activeSelf() ? 'm' : '.';
      s += c->transform().child(1)->gameObject().activeSelf() ? 'n' : '.';
      s += ' ';
    }
    return s;
  }
};

TEST_F(LevelSelectTest, AFreshChapterOffersOnlyItsFirstLevel) {
  open();
  levels().SelectChapter(0);
  EXPECT_EQ(GameManager::currentChapter, 0);
  // "i.n" is a level that can be played, is not completed and is the newest one open.
  EXPECT_EQ(cards(0), "i.n -.. -.. -.. -.. -.. -.. -.. -.. -.. ");
  EXPECT_FLOAT_EQ(levels().scrollrect->horizontalNormalizedPosition(), 0.0f);
  EXPECT_FALSE(object("/Modes")->activeSelf());
  EXPECT_TRUE(object("/LevelScreen")->activeSelf());
  EXPECT_TRUE(object("/LevelScreen/Chapter0")->activeSelf());
  EXPECT_FALSE(object("/LevelScreen/Chapter1")->activeSelf());
  EXPECT_TRUE(object("/LevelScreen/Offer1")->activeSelf());
  levels().BackToModeSelection();
  EXPECT_TRUE(object("/Modes")->activeSelf());
}

TEST_F(LevelSelectTest, TheJustCompletedCardsMarksPopInOneByOneOnce) {
  // Four levels open means three completed, so card 3 is the one just finished and card 4 carries
  // the newest marker.
  GameData::UnlockLevel(2, 4);
  // Asks for the marks to be animated. SelectChapter sets it back to 0, which is why the animation
  // plays a single time.
  Store::setInt("LEVEL_CARD_ANIMATION", 1);
  open();
  levels().SelectChapter(2);
  EXPECT_EQ(cards(2, 5), "im. im. im. i.n -.. ");
  EXPECT_EQ(Store::getInt("LEVEL_CARD_ANIMATION"), 0);
  // Three completed levels on a strip of ten cards: 3 / 10. With one level open the position is 0,
  // as in the fresh chapter.
  EXPECT_NEAR(levels().scrollrect->horizontalNormalizedPosition(), 0.3f, 1e-4);
  platform::Transform& marks = card(2, 3)->transform().child(0)->gameObject().transform();
  // The marks at full size, which must be the first ones.
  auto scales = [&] {
    std::string s;
    for (auto* m : marks.children()) s += m->localScale().x >= 0.999f ? '1' : '0';
    return s;
  };
  platform::AudioSource& fire = *levels().fireSound;
  EXPECT_EQ(scales(), "000");
  platform::Time::setTimeScale(0);  // the marks play on real time
  // No mark is full just before 0.75 s. The later moments lie just after 1.0, 1.25 and 1.5 s, so
  // the marks reach full size a quarter of a second apart.
  struct Step {
    double at;
    const char* scales;
  } steps[] = {{0.74, "000"}, {1.01, "100"}, {1.26, "110"}, {1.51, "111"}};
  double t0 = platform::Time::unscaledTime();
  int plays = 0;
  bool wasPlaying = false;
  for (const Step& s : steps) {
    // Frames are stepped one at a time because a sound lasts for several of them.
    while (platform::Time::unscaledTime() - t0 < s.at) {
      frames(1);
      // Counts the frames on which the sound begins, not those on which it is heard. The 0.1 s
      // clip is over before the next mark's sound, 0.25 s later, so every play has a beginning of
      // its own.
      if (fire.isPlaying() && !wasPlaying) ++plays;
      wasPlaying = fire.isPlaying();
    }
    EXPECT_EQ(scales(), s.scales) << "at " << s.at;
  }
  EXPECT_EQ(plays, 3);
  EXPECT_EQ(scales(), "111");
  EXPECT_EQ(cards(2, 3), "im. im. im. ") << "other cards keep their marks as they are";
  // A second pass over the cards finds the request already used up, so the marks must stay at full
  // size and not start again from nothing.
  levels().LevelStatus();
  EXPECT_EQ(scales(), "111") << "the animation plays once";
}

TEST_F(LevelSelectTest, ARewardedVideoUnlocksExactlyOneMoreLevelUntilTen) {
  // Two short of the ten levels, so the first video still leaves something to offer and the second
  // does not.
  GameData::UnlockLevel(1, 8);
  open();
  levels().SelectChapter(1);
  levels().RewardedVideoComplete();
  EXPECT_EQ(GameData::GetUnlockedLevels(1), 9);
  // From offset 32 on are cards 9 and 10: the ninth is now open and newest, the tenth still
  // locked.
  EXPECT_EQ(cards(1, 10).substr(32), "i.n -.. ");
  EXPECT_EQ(cards(1, 10).substr(28, 4), "imn ") << "the marker shown earlier stays while the screen is open";
  EXPECT_TRUE(object("/LevelScreen/Offer1")->activeSelf());
  levels().RewardedVideoComplete();
  EXPECT_EQ(GameData::GetUnlockedLevels(1), 10);
  // With all ten levels open there is nothing left to unlock, so both offers go.
  EXPECT_FALSE(object("/LevelScreen/Offer1")->activeSelf());
  EXPECT_FALSE(object("/LevelScreen/Offer2")->activeSelf());
}

TEST_F(LevelSelectTest, TheUnlockOffersComeBackForAChapterWithLevelsLeftToUnlock) {
  GameData::UnlockLevel(1, 10);
  open();
  object("/LevelScreen/Offer2")->setActive(false);  // one the scene keeps hidden stays hidden
  // The order of the steps is the point. Chapter 3 has no levels to unlock and hides the offer,
  // chapter 0 must bring it back, chapter 1 is fully open and hides it, and chapter 2 is chosen
  // twice to show that a repeated choice changes nothing.
  struct Step {
    int chapter;
    bool offered;
  } steps[] = {{3, false}, {0, true}, {1, false}, {2, true}, {2, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE("chapter " + std::to_string(s.chapter));
    levels().SelectChapter(s.chapter);
    EXPECT_EQ(object("/LevelScreen/Offer1")->activeSelf(), s.offered);
    EXPECT_FALSE(object("/LevelScreen/Offer2")->activeSelf());
    levels().BackToModeSelection();
  }
}

TEST_F(LevelSelectTest, MoreUnlockedLevelsThanCardsEnableEveryCard) {
  // Seven open levels on four cards: the cards stand for levels completed, and the newest level
  // has no card to carry its marker. Going by the unlocked count alone would run past the last
  // card.
  GameData::UnlockLevel(0, 7);
  open(4);
  levels().SelectChapter(0);
  EXPECT_EQ(cards(0, 4), "im. im. im. im. ");
}

TEST_F(LevelSelectTest, TheOpenModesAreLeftAsTheSceneSetThem) {
  open();
  levels().SelectChapter(3);
  // Neither marks nor a newest marker appear, and the buttons keep the enabled state the scene
  // gave them.
  EXPECT_EQ(cards(3, 2), "i.. i.. ");
  EXPECT_FALSE(object("/LevelScreen/Offer1")->activeSelf());
  EXPECT_FALSE(object("/LevelScreen/Offer2")->activeSelf());
}

TEST_F(LevelSelectTest, EveryChapterAndLevelRoutesToItsScreen) {
  struct Case {
    int chapter, level;
    int scene;  // -1: nothing loads
    int bike, car;  // what the run state holds afterwards (it starts at 0 and 0)
  } cases[] = {
      {0, 1, 3, 0, 0}, {0, 7, 3, 0, 0}, {1, 2, 4, 1, 0}, {2, 5, 5, 1, 1}, {3, 1, 3, 0, 0}, {3, 2, 4, 1, 0},
      {3, 3, -1, 0, 0}, {4, 1, 6, 1, 0}, {5, 3, 3, 1, 0}, {6, 10, 3, 1, 0}, {7, 1, -1, 0, 0}, {-1, 1, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("chapter " + std::to_string(c.chapter) + " level " + std::to_string(c.level));
    // Run state such as the bike and car would otherwise carry over from the case before.
    restart();
    open();
    // Set directly and not through SelectChapter, so that chapters without a panel can be tried
    // too.
    GameManager::currentChapter = c.chapter;
    levels().PlayLevel(c.level);
    // The level is recorded even when the chapter has no scene to go to.
    EXPECT_EQ(gm().CurrentLevel, c.level);
    frames(4);
    // The build list here ends at index 1, so the test looks at which scene was asked for and not
    // at which one became active. When nothing loads, the last request is still the level screen's
    // own 1.
    EXPECT_EQ(SceneManager::requestedIndex(), c.scene < 0 ? 1 : c.scene);
    EXPECT_EQ(object("/Load")->activeSelf(), c.scene >= 0);
    EXPECT_EQ(gm().CurrentBike, c.bike);
    EXPECT_EQ(gm().CurrentCar, c.car);
  }
}

// Into a level the loading bar follows the gameplay scene's load, slice by slice, up to built;
// then the level's scene replaces the level screen.
TEST_F(LevelSelectTest, TheLoadingBarShowsTheLevelsSceneBeingBuilt) {
  // Three thousand small objects make the scene too large to build in one frame, so the bar has
  // steps to show.
  std::string file = ::testing::TempDir() + "/gameplay-fixture.yaml";
  {
    std::ofstream out(file);
    out << "objects:\n";
    for (int i = 0; i < 3000; ++i) out << "  - {name: Piece" << i << "}\n";
  }
  std::vector<platform::BuildEntry> build{sceneOf("menu", "objects:\n  - {name: Menu}\n"), sceneOf("level_selection", levelScene(10))};
  // Fills indices 2 to 5 so that the gameplay scene lands on 6, where chapter 4's levels are sent.
  for (int i = 2; i < 6; ++i) build.push_back(sceneOf("screen" + std::to_string(i), "objects: []\n"));
  // This entry has a file path and no build function, unlike the ones from sceneOf, so the scene
  // is read from the file written above.
  build.push_back({"gameplay", file, {}});
  SceneManager::setBuildList(build);
  SceneManager::loadSceneImmediately(1);
  frames(1);
  GameManager::currentChapter = 4;  // its levels go straight into the level
  levels().PlayLevel(1);
  platform::ui::Slider* bar = object("/Slider")->getComponent<platform::ui::Slider>();
  std::vector<float> shown;
  // The scene check must come before the bar is read: the slider belongs to the level screen and
  // goes with it when the level's scene takes over. The count of 60 ends the loop if the load
  // never finishes.
  for (int i = 0; i < 60 && SceneManager::activeSceneIndex() == 1; ++i) {
    // Repeated values are skipped, so the strict comparison below asks only that the bar never
    // moves back, not that it moves on every frame.
    if (shown.empty() || bar->value() != shown.back()) shown.push_back(bar->value());
    frames(1);
  }
  EXPECT_EQ(SceneManager::activeSceneIndex(), 6);
  ASSERT_GE(shown.size(), 8u) << "the bar moved in steps as the scene was built";
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]);
  EXPECT_FLOAT_EQ(shown.front(), 0.0f);
  // The level screen is replaced when the scene is built, so the last value seen on the bar is the
  // progress for "built".
  EXPECT_FLOAT_EQ(shown.back(), platform::kSceneBuiltProgress);
}

// The chapters' levels as the gameplay scene lists them: in the level controller's order, by the
// chapters' ids; without a controller list, in the order the chapters stand.
TEST(LevelCatalogue, CountsEachChaptersLevelsFromTheGameplayScene) {
  // In the first case chapter B, with two levels, stands before A, with three, but the controller
  // lists A first: the result is {3, 2}. Without a controller the standing order counts, and a
  // chapter without a levelArray gives 0. Levels are counted from the list entries, so the ids
  // they name need not exist in the text. In the failing cases the counts are empty and the
  // message says why.
  struct Case {
    const char* yaml;
    std::vector<int> counts;
    const char* error;  // part of the message, or empty
  } cases[] = {
      {R"(objects:
  - name: Chapters
    children:
      - {name: B, id: ch_b, components: [{type: ChapterScript, levelArray: ['@b1', '@b2']}]}
      - name: A
        id: ch_a
        components: [{type: ChapterScript, isFreeMode: true, levelArray: ['@a1', '@a2', '@a3']}]
        children: [{include: levels/a1.yaml}]
  - {name: LevelManager, components: [{type: LevelManager, chapters: ['@ch_a:ChapterScript', '@ch_b:ChapterScript']}]}
)",
       {3, 2}, ""},
      {"objects:\n  - {name: A, components: [{type: ChapterScript, levelArray: ['@x']}]}\n  - {name: B, components: [{type: ChapterScript}]}\n",
       {1, 0}, ""},
      {"objects:\n  - {name: LevelManager, components: [{type: LevelManager, chapters: ['@gone:ChapterScript']}]}\n", {},
       "chapter 'gone' is no ChapterScript"},
      {"objects:\n  - {name: City}\n", {}, "no chapter lists its levels"},
      {"objects:\n  - {name: [\n", {}, "scene.yaml:"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(LevelCatalogue::parse(c.yaml, "scene.yaml", error), c.counts) << c.yaml;
    // Part of the message is enough, which leaves the YAML parser's own wording open. Where no
    // error is expected, the text must stay empty.
    if (*c.error) EXPECT_NE(error.find(c.error), std::string::npos) << error;
    else EXPECT_EQ(error, "") << c.yaml;
  }
}

// A chapter of four levels on a screen made for ten cards, laid out as the level screen is: 300
// wide cards 340 apart in a content strip anchored at the left of an 1800-wide view.
std::string fourLevelChapterScene() {
  // The content strip starts out 3440 wide, enough for ten cards. Its anchor and pivot are both on
  // the left, so a change of width moves its right edge while the cards stay where they are. The
  // canvas uses constant pixel size, which lets the test compare screen rectangles with these
  // numbers.
  std::string s = R"(
objects:
  - name: Levels
    components:
      - {type: LevelsHandler, Load_Screen: "@load", modeSelectionScreen: "@modes", levelSelectionScreen: "@level_screen",
         loadingSlider: "@slider:Slider", modes: ["@ch0", "@ch1", "@ch2", "@ch3", "@ch4"]}
  - {name: Modes, id: modes}
  - {name: Load, id: load, active: false}
  - {name: Slider, id: slider, components: [{type: Slider}]}
  - name: Canvas
    components: [{type: Canvas, uiScaleMode: ConstantPixelSize}]
    children:
      - name: LevelScreen
        id: level_screen
        active: false
        rect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
        children:
          - {name: Chapter0, id: ch0}
          - {name: Chapter1, id: ch1}
          - {name: Chapter2, id: ch2}
          - {name: Chapter3, id: ch3}
          - name: Chapter4
            id: ch4
            rect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
            children:
              - name: Scroll
                rect: {sizeDelta: [1800, 440]}
                components: [{type: Image}, {type: ScrollRect, content: "/Canvas/LevelScreen/Chapter4/Scroll/Viewport/Content:RectTransform", horizontal: true, vertical: false}]
                children:
                  - name: Viewport
                    rect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
                    children:
                      - name: Content
                        rect: {anchorMin: [0, 0.5], anchorMax: [0, 0.5], pivot: [0, 0.5], sizeDelta: [3440, 400]}
                        children:
)";
  // Card centres are at 170 + 340 * i and a card is 300 wide, so the first one spans 20 to 320 and
  // leaves a margin of 20. The fourth is centred on 1190 and ends at 1340.
  for (int i = 0; i < 10; ++i)
    s += "                          - name: Card" + std::to_string(i + 1) + "\n"
         "                            rect: {anchorMin: [0, 0.5], anchorMax: [0, 0.5], anchoredPosition: [" + std::to_string(170 + 340 * i) +
         ", 0], sizeDelta: [300, 380]}\n"
         "                            components: [{type: Image}, {type: Button, interactable: false}]\n"
         "                            children: [{name: Marks, active: false}, {name: Newest, active: false}]\n";
  return s;
}

// Cards only for the levels the gameplay scene has; the strip fits them, so with every level
// open the first card is still on the screen (it scrolled out of reach).
TEST_F(LevelSelectTest, OnlyTheChaptersLevelsHaveCardsAndEveryOneStaysInReach) {
  const std::string file = ::testing::TempDir() + "/catalogue-gameplay.yaml";
  {
    std::ofstream out(file);
    out << "objects:\n";
    // Chapter 4 gets four levels and the others three, so a count taken from the wrong chapter
    // shows up as a wrong number of cards.
    for (int ch = 0; ch < 5; ++ch) {
      out << "  - {name: Chapter" << ch << ", components: [{type: ChapterScript, levelArray: [";
      for (int l = 0; l < (ch == 4 ? 4 : 3); ++l) out << (l ? ", " : "") << "'@l" << l << "'";
      out << "]}]}\n";
    }
  }
  // Read once before the loop; the counts have to last through the restart() in each round.
  LevelCatalogue::readFrom(file);
  // One open level leaves the strip at its start and four scroll it furthest, so both ends are
  // tried. The loop variable hides the fixture's open(), and the scene is loaded by hand anyway
  // because it is a different one.
  for (int open : {1, 4}) {
    SCOPED_TRACE(std::to_string(open) + " open");
    restart();
    GameData::UnlockLevel(4, open);
    SceneManager::setBuildList({sceneOf("menu", "objects:\n  - {name: Menu}\n"), sceneOf("level_selection", fourLevelChapterScene())});
    SceneManager::loadSceneImmediately(1);
    frames(1);
    levels().SelectChapter(4);
    // Gives the layout and the scroll position time to settle before rectangles are measured.
    frames(2);
    ASSERT_EQ(levels().LevelButtons.size(), 4u);
    const std::string content = "/Canvas/LevelScreen/Chapter4/Scroll/Viewport/Content";
    // The scene has ten cards whatever the catalogue says: the first four stay and the other six
    // are hidden.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(object(content + "/Card" + std::to_string(i))->activeSelf(), i <= 4) << "card " << i;
    EXPECT_EQ(levels().LevelButtons[static_cast<std::size_t>(open - 1)]->interactable(), true);
    auto rectOf = [&](const std::string& path) { return object(path)->getComponent<platform::ui::RectTransform>()->screenRect(); };
    const auto view = rectOf("/Canvas/LevelScreen/Chapter4/Scroll");
    // The view is 1800 wide and the fitted strip 1360, so all four cards fit at once and each must
    // lie wholly inside, whichever level is the newest.
    for (int i = 1; i <= 4; ++i) {
      const auto card = rectOf(content + "/Card" + std::to_string(i));
      EXPECT_GE(card.min.x, view.min.x) << "card " << i << " is off the view's left";
      EXPECT_LE(card.max.x, view.max.x) << "card " << i << " is off the view's right";
    }
    // The fourth card ends at 1340, and the first card's margin of 20 is added: 1360.
    EXPECT_FLOAT_EQ(rectOf(content).width(), 1360) << "the last card's right edge and the first card's margin";
  }
  LevelCatalogue::readFrom("");
}

TEST_F(LevelSelectTest, BackGoesToThePreviousSceneAndOpeningClearsBackFromGameplay) {
  // Both values are what a paused level would leave behind. They are set before the screen opens,
  // so the checks after open() show that opening resets them.
  Store::setInt("BackFromGP", 1);
  platform::Time::setTimeScale(0);
  open();
  EXPECT_EQ(Store::getInt("BackFromGP"), 0);
  EXPECT_FLOAT_EQ(platform::Time::timeScale(), 1.0f);
  levels().BackBtn();
  frames(1);
  EXPECT_EQ(SceneManager::activeSceneIndex(), 0);
}

// The component sits on the overlay it hides, while the button it unlocks is a separate object and
// so stays visible when the overlay goes.
const char* kTimedUnlock = R"(
objects:
  - {name: Chapter6, id: button, components: [{type: Button}]}
  - name: Overlay
    components: [{type: TimedUnlock, timerTextComponent: "@timer:Text", normalButton: "@button:Button"}]
    children: [{name: Timer, id: timer, components: [{type: Text}]}]
)";

TEST_F(LevelSelectTest, ATimedUnlockCountsDownOnceThenStaysOpen) {
  SceneManager::setBuildList({sceneOf("levels", kTimedUnlock)});
  SceneManager::loadSceneImmediately(0);
  auto* button = object("/Chapter6")->getComponent<platform::ui::Button>();
  auto* timer = object("/Overlay/Timer")->getComponent<platform::ui::Text>();
  EXPECT_FALSE(button->interactable());
  // The unlock moment is a whole minute from the moment it is stored, and the first text is
  // written in that same frame of the simulated clock: a full minute, then one step a second.
  EXPECT_EQ(timer->text(), "UNLOCKS IN\n00:01:00");
  std::vector<std::string> texts{timer->text()};
  // Three seconds of frames, keeping a text only when it differs from the last one. The four texts
  // expected show that the countdown neither skips nor repeats a second.
  for (int i = 0; i < 3 * 60; ++i) {
    frames(1);
    if (timer->text() != texts.back()) texts.push_back(timer->text());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"UNLOCKS IN\n00:01:00", "UNLOCKS IN\n00:00:59", "UNLOCKS IN\n00:00:58",
                                             "UNLOCKS IN\n00:00:57"}));
  EXPECT_TRUE(Store::hasKey("TIMED_UNLOCK_"));
  // 3 s and 27 s make 30, half of the minute.
  seconds(27);
  EXPECT_EQ(timer->text(), "UNLOCKS IN\n00:00:30");
  EXPECT_TRUE(object("/Overlay")->activeSelf());
  // Brings the total to 62 s, two past the unlock moment.
  seconds(32);
  EXPECT_TRUE(button->interactable());
  EXPECT_FALSE(object("/Overlay")->activeSelf());
  EXPECT_EQ(timer->text(), "");
  EXPECT_EQ(Store::getInt("UNLOCK_STATUS_"), 1);

  restart();
  SceneManager::setBuildList({sceneOf("levels", kTimedUnlock)});
  SceneManager::loadSceneImmediately(0);
  EXPECT_FALSE(object("/Overlay")->activeSelf()) << "once unlocked, later showings hide the overlay at once";
  EXPECT_TRUE(object("/Chapter6")->getComponent<platform::ui::Button>()->interactable());
}

TEST_F(LevelSelectTest, ATimedUnlockKeepsItsMomentAcrossARelaunch) {
  SceneManager::setBuildList({sceneOf("levels", kTimedUnlock)});
  SceneManager::loadSceneImmediately(0);
  // Leaves 40 of the 60 seconds to run when the game is restarted.
  seconds(20);
  restart();
  SceneManager::setBuildList({sceneOf("levels", kTimedUnlock)});
  SceneManager::loadSceneImmediately(0);
  auto* timer = object("/Overlay/Timer")->getComponent<platform::ui::Text>();
  // The 17 characters are the 11 of the first line with its line break and "00:00:". A countdown
  // begun anew would read 00:01:00 and fail.
  EXPECT_EQ(timer->text().substr(0, 17), "UNLOCKS IN\n00:00:") << "the countdown goes on from the stored moment";
  // 20 s and 45 s pass the stored minute. Had the restart begun a new one, 15 s would be left and
  // the overlay would still be up.
  seconds(45);
  EXPECT_FALSE(object("/Overlay")->activeSelf());
}

}  // namespace
}  // namespace game::testing

/*
 * Drives the weapon, bike and car selection screens through their shared base, SelectionScreen,
 * and checks what they show, store and load. screenScene() writes the YAML of one screen, open()
 * puts it at that screen's index in a seven-entry build list and runs a frame, and shownModel()
 * and display() read the result back from the active objects. The Store, GameData and the game
 * manager outlive a single screen, so loops call restart() before each case, and some also empty
 * the Store. Scene changes are mostly judged by the index requested from SceneManager.
 */
#include "front_end_fixture.h"
#include "game/frontend/selection/bike_selection_handler.h"
#include "game/frontend/selection/car_selection_handler.h"
#include "game/frontend/selection/gun_selection_handler.h"
#include "game/state/game_data.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace game::testing {
namespace {

using platform::SceneManager;
using platform::Store;

// A side panel that slides in whenever it is shown, as the screens' panels do.
std::string sidePanel(const std::string& name, const std::string& id) {
  // The panel's resting x is 300 and its tween runs from -300 to 300 in 0.35 s. A test that reads
  // -300 therefore knows the slide has just restarted, and one that reads 300 after half a second
  // knows it has finished.
  return "  - {name: " + name + ", id: " + id + ", rect: {anchoredPosition: [300, 0]}, components: [{type: TweenManager, "
         "isPosition: true, isX: true, isY: false, startX: -300, endX: 300, duration: 0.35}]}\n";
}

// One screen of the family with `n` items priced 0, 500, 800, 1500, ...
std::string screenScene(const std::string& type, int n) {
  // The loop below indexes this array with i, so n must not exceed 6.
  const int prices[] = {0, 500, 800, 1500, 2500, 4000};
  // The field for the models differs by screen: the weapon screen receives them as `buses`, the
  // bike and car screens as `guns`.
  std::string models = type == "GunSelectionHandler" ? "buses" : "guns";
  std::string list, specs, pricesText, objects, weaponIndex;
  for (int i = 0; i < n; ++i) {
    std::string k = std::to_string(i);
    // Each list puts its comma before an entry and skips it for the first, so n = 2 gives "@m0",
    // "@m1" here and 0, 500 in pricesText.
    list += (i ? ", " : "") + std::string("\"@m") + k + "\"";
    specs += (i ? ", " : "") + std::string("\"@s") + k + "\"";
    pricesText += (i ? ", " : "") + std::to_string(prices[i]);
    // Weapon indices are one-based while the object names count from 0: n = 3 gives 1, 2, 3 for
    // M0, M1, M2.
    weaponIndex += (i ? ", " : "") + std::to_string(i + 1);
    // Models and specs are top-level objects, which is why tests can reach them by the paths /M0
    // and /S0.
    objects += "  - {name: M" + k + ", id: m" + k + "}\n  - {name: S" + k + ", id: s" + k + "}\n";
  }
  // The weapon screen has its Text on Price itself, while the other two have an Image there and
  // the Text on a child. display() has to cope with both layouts.
  std::string price = type == "GunSelectionHandler"
                          ? "  - {name: Price, id: price, components: [{type: Text}]}\n"
                          : "  - {name: Price, id: price, components: [{type: Image}], children: [{name: Amount, components: [{type: Text}]}]}\n";
  std::string sides = type == "CarSelectionHandler" ? "leftHandSideObject: \"@left\", rightHandSideObject: \"@right\""
                                                    : "leftHandSideData: \"@left\", rightHandSideData: \"@right\"";
  std::string extra = type == "GunSelectionHandler" ? ", Loading: \"@loading\", playerWeaponsIndex: [" + weaponIndex + "]" : "";
  // Bought, Less and Loading start inactive, so a test that finds one active knows the screen
  // switched it on.
  return "objects:\n" + objects + price +
         "  - {name: Buy, id: buy}\n  - {name: Select, id: select}\n  - {name: Coins, id: coins, components: [{type: Text}]}\n"
         "  - {name: Bought, id: bought, active: false}\n  - {name: Less, id: less, active: false}\n"
         "  - {name: Loading, id: loading, active: false}\n" + sidePanel("Left", "left") + sidePanel("Right", "right") +
         "  - name: Screen\n    components:\n      - {type: " + type + ", " + models + ": [" + list + "], specs: [" + specs +
         "], prices: [" + pricesText + "], price: \"@price\", buyButton: \"@buy\", totalEarning: \"@coins:Text\", "
         "itemPurechesed: \"@bought\", lessCoins: \"@less\", btnSelect: \"@select\", " + sides + extra + "}\n";
}

// One fixture serves all three screens because open() hands out the base type. Tests cast down
// only for what belongs to one handler, such as SelectVehicle().
class SelectionTest : public FrontEndTest {
 protected:
  // Opens the screen of `type` with `n` items as build index `index` (the others are empty scenes).
  SelectionScreen& open(const std::string& type, int n = 5) {
    std::vector<platform::BuildEntry> list;
    // Seven entries give build indices 0 to 6, which covers every scene index the tests here
    // expect a screen to ask for.
    for (int i = 0; i < 7; ++i) list.push_back(sceneOf("scene" + std::to_string(i), "objects:\n  - {name: Empty}\n"));
    // A type that is neither the bike nor the car screen falls through to 5, the weapon screen's
    // index.
    int index = type == "BikeSelectionHandler" ? 3 : type == "CarSelectionHandler" ? 4 : 5;
    list[static_cast<std::size_t>(index)] = sceneOf("screen", screenScene(type, n));
    SceneManager::setBuildList(std::move(list));
    SceneManager::loadSceneImmediately(index);
    // The screen gets one frame before it is handed out, so a test never reads it ahead of its
    // first update.
    frames(1);
    return *find<SelectionScreen>();
  }
  // Keeps the index of the one active model in `shown`, and -2 once a second one turns up. With M1
  // and M2 active it goes -1, 1, -2 and the result is -1; with none active the result is 0.
  // Neither can equal an item number a test expects.
  int shownModel() {
    int shown = -1;
    // Six is the most items screenScene() can price; with fewer items the surplus names are simply
    // not found.
    for (int i = 0; i < 6; ++i)
      if (platform::GameObject::find("/M" + std::to_string(i)))
        shown = shown == -1 ? i : -2;
    return shown + 1;  // 1-based item number; 0 when none or several
  }
  // Condenses the button and price state into one string to compare. Buy and Price active with the
  // text 500 give "buy 500"; Select alone gives "select". Both buttons active would give
  // "buyselect" and fail the comparison.
  std::string display() {
    std::string s = object("/Buy")->activeSelf() ? "buy" : "";
    s += object("/Select")->activeSelf() ? "select" : "";
    if (object("/Price")->activeSelf()) {
      // The search starts at Price and goes on to its children, so it finds the text in the weapon
      // screen's layout and in the other one.
      auto* text = object("/Price")->getComponentInChildren<platform::ui::Text>(true);
      s += " " + text->text();
    }
    return s;
  }
  const char* kinds[3] = {"GunSelectionHandler", "BikeSelectionHandler", "CarSelectionHandler"};
};

TEST_F(SelectionTest, AFreshInstallShowsItemOneToSelectAndPricesForTheRest) {
  for (const char* type : kinds) {
    SCOPED_TRACE(type);
    restart();
    SelectionScreen& s = open(type);
    EXPECT_EQ(shownModel(), 1);
    EXPECT_EQ(display(), "select");
    EXPECT_TRUE(object("/S0")->activeSelf());
    EXPECT_FALSE(object("/S1")->activeSelf());
    s.RightFun();
    EXPECT_EQ(shownModel(), 2);
    EXPECT_EQ(display(), "buy 500");
    s.RightFun();
    s.RightFun();
    // Three steps right from item 1 reach item 4, priced 1500. The weapon screen prints the plain
    // number, the other two group the thousands.
    EXPECT_EQ(display(), std::string(type) == "GunSelectionHandler" ? "buy 1500" : "buy 1,500");
  }
}

TEST_F(SelectionTest, BuyingNeedsEnoughCoins) {
  for (const char* type : kinds) {
    SCOPED_TRACE(type);
    for (int coins : {1000, 700}) {
      // The purchase of the 1000-coin round would otherwise still be stored in the 700-coin round.
      // The balance is set only after the restart and before the screen opens, so the screen
      // starts with it.
      Store::deleteAll();
      restart();
      GameData::Coins(coins);
      SelectionScreen& s = open(type);
      // Two steps reach item 3, priced 800. Its status is stored under the zero-based index 2,
      // which the lookups below use.
      s.RightFun();
      s.RightFun();
      s.BuyButton();
      std::string kind = type;
      int status = kind == "GunSelectionHandler" ? GameData::GetWeaponStatus(2)
                   : kind == "BikeSelectionHandler" ? GameData::GetBikeStatus(2) : GameData::GetCarStatus(2);
      // 1000 - 800 leaves 200, and the item turns from buy to select without reopening the screen.
      // 700 is too little, so balance and status must stay as they were.
      if (coins == 1000) {
        EXPECT_EQ(GameData::Coins(), 200);
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(object("/Bought")->activeSelf());
        EXPECT_FALSE(object("/Less")->activeSelf());
        EXPECT_EQ(display(), "select");
        EXPECT_EQ(object("/Coins")->getComponent<platform::ui::Text>()->text(), "200");
      } else {
        EXPECT_EQ(GameData::Coins(), 700);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(object("/Less")->activeSelf());
        EXPECT_FALSE(object("/Bought")->activeSelf());
      }
      // The same call has to close whichever of the two notices the purchase attempt opened.
      s.hideItemPurchesed();
      EXPECT_FALSE(object("/Less")->activeSelf());
      EXPECT_FALSE(object("/Bought")->activeSelf());
    }
  }
}

TEST_F(SelectionTest, BrowsingWrapsAtBothEndsAndSlidesTheSidePanelsInAgain) {
  SelectionScreen& s = open("BikeSelectionHandler", 5);
  auto panelX = [&](const char* path) { return object(path)->getComponent<platform::ui::RectTransform>()->anchoredPosition.x; };
  // Half a second outlasts the 0.35 s slide. The panels must be at rest before the step, or a
  // reading of -300 after it would not prove that the slide started over.
  seconds(0.5);
  ASSERT_FLOAT_EQ(panelX("/Left"), 300);
  s.LeftFun();
  EXPECT_EQ(shownModel(), 5);
  // The static number is one-based, like the result of shownModel().
  EXPECT_EQ(BikeSelectionHandler::vehcileNumber, 5);
  // Each step hides both panels and shows them again, so their slide-in starts over.
  EXPECT_FLOAT_EQ(panelX("/Left"), -300);
  EXPECT_FLOAT_EQ(panelX("/Right"), -300);
  seconds(0.5);
  EXPECT_FLOAT_EQ(panelX("/Left"), 300);
  EXPECT_FLOAT_EQ(panelX("/Right"), 300);
  s.RightFun();
  EXPECT_EQ(shownModel(), 1);
  EXPECT_TRUE(object("/Left")->activeSelf());
  EXPECT_TRUE(object("/Right")->activeSelf());
  EXPECT_FLOAT_EQ(panelX("/Left"), -300);
  EXPECT_FLOAT_EQ(panelX("/Right"), -300);
}

TEST_F(SelectionTest, TheWeaponScreenReopensOnTheWeaponLastConfirmed) {
  // Item 4 has a neighbour in a list of five and is the last in a list of four, so one step right
  // after reopening must give 5 in the first round and wrap to 1 in the second.
  for (int n : {5, 4}) {
    SCOPED_TRACE(n);
    Store::deleteAll();
    restart();
    // Index 3 is item 4, the one the three steps below arrive at; it is marked as owned before the
    // screen opens.
    GameData::SetWeaponStatus(3);
    auto& s = static_cast<GunSelectionHandler&>(open("GunSelectionHandler", n));
    for (int i = 0; i < 3; ++i) s.RightFun();
    // With IS_DIRECT at 1 the confirm leads to scene 1, which the check of the active scene
    // further down relies on.
    Store::setInt("IS_DIRECT", 1);
    s.SelectVehicle();
    EXPECT_EQ(Store::getInt("CurrentWeapon_Index"), 4);
    EXPECT_EQ(Store::getInt("CurrentWeapon_IndexWS"), 4);
    // The check below reads the active scene and not just the requested one, so the load needs a
    // frame to happen.
    frames(1);
    ASSERT_EQ(SceneManager::activeSceneIndex(), 1);
    // There is no restart here: the choice has to come back from what the confirm stored. The
    // first screen's scene has been left, so the reopened one needs its own reference.
    auto& again = static_cast<GunSelectionHandler&>(open("GunSelectionHandler", n));
    EXPECT_EQ(shownModel(), 4);
    again.RightFun();
    EXPECT_EQ(shownModel(), n == 5 ? 5 : 1);
  }
}

TEST_F(SelectionTest, ConfirmingAWeaponReturnsToTheMenuWhenOpenedFromItOtherwiseGoesOnIntoTheLevel) {
  // Maps the stored IS_DIRECT value to the scene expected after the confirm: 1 leads to scene 1, 0
  // to scene 6.
  struct Case {
    int isDirect;
    int scene;
  } cases[] = {{1, 1}, {0, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.isDirect);
    Store::deleteAll();
    restart();
    Store::setInt("IS_DIRECT", c.isDirect);
    auto& s = static_cast<GunSelectionHandler&>(open("GunSelectionHandler"));
    s.RightFun();
    // Index 1 is item 2, reached by the single step right. It has to be owned before the confirm,
    // which then stores the one-based 2 under both keys.
    GameData::SetWeaponStatus(1);
    s.SelectVehicle();
    frames(2);
    EXPECT_EQ(SceneManager::requestedIndex(), c.scene);
    EXPECT_EQ(Store::getInt("CurrentWeapon_Index"), 2);
    EXPECT_EQ(Store::getInt("CurrentWeapon_IndexWS"), 2);
  }
}

TEST_F(SelectionTest, TheBikeScreensConfirmRoutesByChapterAndLevel) {
  // Two steps right choose item 3, so a bike of 3 means the choice was kept. Chapter 1 level 4
  // expects bike 1 and car 1 instead, and chapters 5 and 6 keep bike 3 but set car 1. Chapter 3
  // shows that the level matters too: level 1 leads to scene 4, level 2 to scene 5.
  struct Case {
    int chapter, level;
    int scene, bike, car;
  } cases[] = {
      {0, 1, 5, 3, 0}, {1, 4, 5, 1, 1}, {3, 1, 4, 3, 0}, {3, 2, 5, 3, 0}, {5, 1, 4, 3, 1},
      {6, 2, 4, 3, 1}, {2, 1, 4, 3, 0}, {4, 1, 4, 3, 0}, {9, 1, 4, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("chapter " + std::to_string(c.chapter) + " level " + std::to_string(c.level));
    restart();
    SelectionScreen& s = open("BikeSelectionHandler");
    // Chapter and level are set after the screen has opened, so the route must follow the values
    // that hold when SelectVehicle() runs.
    GameManager::currentChapter = c.chapter;
    gm().CurrentLevel = c.level;
    s.RightFun();
    s.RightFun();
    static_cast<BikeSelectionHandler&>(s).SelectVehicle();
    EXPECT_EQ(SceneManager::requestedIndex(), c.scene);
    EXPECT_EQ(gm().CurrentBike, c.bike);
    EXPECT_EQ(gm().CurrentCar, c.car);
  }
}

TEST_F(SelectionTest, BackButtonsFollowTheirTables) {
  // For the weapon screen with IS_DIRECT at 0, chapter 3 alone has three answers: level 1 goes to
  // scene 4, level 2 to scene 2 and level 5 to scene 3.
  struct Case {
    const char* type;
    int isDirect, chapter, level;
    int scene;  // -1: nothing happens
  } cases[] = {
      {"GunSelectionHandler", 1, 2, 1, 1}, {"GunSelectionHandler", 0, 1, 1, 4}, {"GunSelectionHandler", 0, 2, 1, 2},
      {"GunSelectionHandler", 0, 3, 1, 4}, {"GunSelectionHandler", 0, 3, 2, 2}, {"GunSelectionHandler", 0, 3, 5, 3},
      {"GunSelectionHandler", 0, 0, 1, 3}, {"GunSelectionHandler", 0, 5, 1, 3}, {"GunSelectionHandler", 0, 6, 1, 3},
      {"GunSelectionHandler", 0, 4, 1, -1}, {"BikeSelectionHandler", 0, 4, 1, 2}, {"CarSelectionHandler", 0, 3, 1, 3},
      {"CarSelectionHandler", 0, 1, 1, 2}, {"CarSelectionHandler", 0, 3, 2, 2}, {"CarSelectionHandler", 0, 5, 1, 3},
      {"CarSelectionHandler", 0, 9, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " chapter " + std::to_string(c.chapter) + " level " + std::to_string(c.level));
    restart();
    Store::setInt("IS_DIRECT", c.isDirect);
    open(c.type);
    // Rows marked -1 must leave the request as it was, so the value from before the call is kept
    // for comparison.
    int before = SceneManager::requestedIndex();
    GameManager::currentChapter = c.chapter;
    gm().CurrentLevel = c.level;
    // find() yields the base type, so BackButton is looked up by name in the object's own type
    // information; one line then serves all three handlers.
    find<SelectionScreen>()->typeInfo().findMethod("BackButton")->call(find<SelectionScreen>(), {});
    EXPECT_EQ(SceneManager::requestedIndex(), c.scene < 0 ? before : c.scene);
  }
}

TEST_F(SelectionTest, TheCarScreenStoresTheCarAndGoesToTheWeapons) {
  SelectionScreen& s = open("CarSelectionHandler");
  // One step left from item 1 wraps to the last of the default five items. The two fives below
  // differ in meaning: the first is the car's number, the second the build index of the weapon
  // screen.
  s.LeftFun();
  static_cast<CarSelectionHandler&>(s).SelectVehicle();
  EXPECT_EQ(gm().CurrentCar, 5);
  EXPECT_EQ(SceneManager::requestedIndex(), 5);
}

TEST_F(SelectionTest, ARewardedVideoCountsTheBalanceUpAndStoresItOnceAtTheEnd) {
  GameData::Coins(300);
  SelectionScreen& s = open("CarSelectionHandler");
  // The notice is opened by hand so that there is something for the finished video to close.
  object("/Less")->setActive(true);
  s.RewardedVideoComplete();
  EXPECT_FALSE(object("/Less")->activeSelf());
  auto* coins = object("/Coins")->getComponent<platform::ui::Text>();
  seconds(1.5);
  EXPECT_EQ(GameData::Coins(), 300) << "the stored balance waits for the end of the count";
  int shown = std::stoi(coins->text());
  EXPECT_GT(shown, 300);
  EXPECT_LT(shown, 400);
  // The stored balance goes from 300 to 100 in mid-count. At the end the reward of 100 is added to
  // what is stored then, giving 200, while the label still finishes its own count at 400.
  GameData::Coins(GameData::Coins() - 200);  // a purchase during the count stays in effect
  seconds(0.7);
  EXPECT_EQ(GameData::Coins(), 200);
  EXPECT_EQ(coins->text(), "400");
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

TEST_F(SelectionTest, DraggingOnTheCarScreenZoomsTurnsTheViewAndFadesTheInterface) {
  open("CarSelectionHandler");
  // The camera hangs below Pivot, so the turn can be read from the pivot's y angle and the zoom
  // from the camera's field of view.
  build(R"(
objects:
  - name: Pivot
    children: [{name: Camera, tag: MainCamera, components: [{type: Camera, fieldOfView: 60}]}]
  - {name: UI, id: ui, components: [{type: CanvasGroup}]}
)");
  auto& car = *find<CarSelectionHandler>();
  // The scene from screenScene() has no canvas group, so the one to be faded is attached here.
  car.canvasGroup = object("/UI")->getComponent<platform::ui::CanvasGroup>();
  auto* cam = object("/Pivot/Camera")->getComponent<platform::Camera>();
  platform::Input::setMouseButton(0, true, platform::InputSource::Code);
  for (int i = 0; i < 60; ++i) {
    // The pointer moves 10 units every frame, from 100 to 690, so the drag never stands still
    // while the button is held.
    platform::Input::setPointerPosition({100.0f + 10.0f * static_cast<float>(i), 300});
    frames(1);
  }
  EXPECT_LT(cam->fieldOfView, 60.0f) << "held: the view zooms in towards 50";
  EXPECT_GE(cam->fieldOfView, 50.0f);
  EXPECT_TRUE(car.isUIFadeSet);
  EXPECT_LT(car.canvasGroup->getAlpha(), 1.0f) << "after half a second of dragging the interface fades";
  EXPECT_NE(object("/Pivot")->transform().localEulerAngles().y, 0.0f);
  platform::Input::setMouseButton(0, false, platform::InputSource::Code);
  // After five seconds the interface must be fully opaque again, while the field of view need only
  // have passed 59 on its way back to 60.
  seconds(5);
  EXPECT_NEAR(car.x, 0.015f, 1e-3) << "released, the view turns slowly on its own";
  EXPECT_FLOAT_EQ(car.canvasGroup->getAlpha(), 1.0f);
  EXPECT_GT(cam->fieldOfView, 59.0f);
}

}  // namespace
}  // namespace game::testing

/*
 * Loads small scenes from YAML strings and checks how widgets react to pointer input, direct calls
 * and scenario commands. A typical test builds its scene, sends pointer events through EventSystem
 * at pixel positions, and reads the outcome from a widget or from a Recorder whose methods the
 * scene's bindings call by name. EventSystem and Assets are reached through static calls, so the
 * fixture resets both before a test builds anything. The pixel positions in the tests rest on the
 * 1280x720 screen set there, whose centre is (640, 360).
 */
#include <gtest/gtest.h>

#include "platform/app/app.h"
#include "platform/app/scenario.h"
#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/input/module.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/module.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "tests/support/engine_test.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Records what the widgets call on it.
class Recorder : public Behaviour {
 public:
  // Kept in call order. Tests compare the whole vector, so a missing, extra or reordered call
  // fails them.
  std::vector<std::string> calls;
  void Clicked() { calls.push_back("Clicked"); }
  void Star(int n) { calls.push_back("Star " + std::to_string(n)); }
  // std::to_string prints a float with six decimals, so 0.5 is recorded as "Volume 0.500000" and
  // the expected strings must be written that way.
  void Volume(float v) { calls.push_back("Volume " + std::to_string(v)); }
  void Named(std::string s) { calls.push_back("Named " + s); }
  void Changed() { calls.push_back("Changed"); }
  // Records nothing before throwing; its trace is the logged message, which lets a test check that
  // the bindings listed after it still run.
  void Fails() { throw std::runtime_error("handler broke"); }
  // These strings are the names that scene data uses after "method:". Renaming one here means
  // changing the scenes below as well.
  static void describe(Describe<Recorder>& d) {
    d.method("Clicked", &Recorder::Clicked)
        .method("Star", &Recorder::Star)
        .method("Volume", &Recorder::Volume)
        .method("Named", &Recorder::Named)
        .method("Changed", &Recorder::Changed)
        .method("Fails", &Recorder::Fails);
  }
};

class Widgets : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, then the component types, because the scenes refer to types by
    // name and are built after SetUp.
    EngineTest::SetUp();
    render::registerModule();
    ui::registerModule();
    input::registerModule();  // tap and pointer
    registerType<Recorder>();
    // An element anchored at the middle with anchoredPosition (300, 0) on a constant-pixel canvas
    // sits at (640 + 300, 360) = (940, 360). Another screen size would shift the tap positions in
    // the tests.
    App::setScreen({1280, 720, 96});
    Assets::clear();
    // The sprite that scenes name as "sprite:coin". Its 48 x 32 size is what the native-size test
    // expects.
    Assets::addSprite({"coin", {48, 32}});
    // A test may end with pointers still down, as the two-pointer test does, so the reset belongs
    // at the start of each test.
    EventSystem::reset();
  }
  // Fetches the component of type T on the object at path. The object must exist and carry a T,
  // because the result is dereferenced; for an unknown path the expectation reports which one it
  // was.
  template <class T>
  T& at(const char* path) {
    GameObject* o = find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o->getComponent<T>();
  }
  // Finds hidden objects too.
  static GameObject* find(std::string_view path) {
    GameObject* found = nullptr;
    // The callback returns false as soon as a match is stored, which asks the walk to stop there.
    // With no match the result stays null.
    detail::forEachObject(true, [&](GameObject& o) {
      if (o.path() == path) found = &o;
      return found == nullptr;
    });
    return found;
  }
  // Returns the recorder's own vector, so calls().clear() starts a new round of recording. The
  // scene must have a Recorder on /Rec.
  std::vector<std::string>& calls() { return at<Recorder>("/Rec").calls; }
  // Down and up at one point with no frame in between. No pointer id is given, so this is pointer
  // 0.
  void tap(vec2 p) {
    EventSystem::pointerDown(p);
    EventSystem::pointerUp(p);
  }
};

// Two overlay canvases: the later sortingOrder is on top whatever the scene order.
// Pixel space: the canvases use constant pixel size, so canvas units are pixels.
const char* kOverlap = R"(
objects:
  - name: Rec
    components: [{type: Recorder}]
  - name: Top
    components: [{type: Canvas, sortingOrder: 5, uiScaleMode: ConstantPixelSize}]
    children:
      - name: Shade
        rect: {anchoredPosition: [0, 0], sizeDelta: [200, 200]}
        components: [{type: CanvasGroup, blocksRaycasts: false}, {type: Image}]
      - name: Popup
        rect: {anchoredPosition: [300, 0], sizeDelta: [100, 100]}
        components:
          - {type: Image}
          - {type: Button, onClick: [{target: "@rec", method: Named, argument: popup}]}
        children:
          - name: Label
            rect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
            components: [{type: Text, text: OK, raycastTarget: true}]
  - name: Bottom
    components: [{type: Canvas, sortingOrder: 0, uiScaleMode: ConstantPixelSize}]
    children:
      - name: Under
        rect: {anchoredPosition: [0, 0], sizeDelta: [100, 100]}
        components:
          - {type: Image}
          - {type: Button, onClick: [{target: "@rec", method: Named, argument: under}]}
      - name: Behind
        rect: {anchoredPosition: [300, 0], sizeDelta: [400, 400]}
        components:
          - {type: Image}
          - {type: Button, onClick: [{target: "@rec", method: Named, argument: behind}]}
      - name: Sibling1
        rect: {anchoredPosition: [-300, 0], sizeDelta: [100, 100]}
        components: [{type: Image}, {type: Button, onClick: [{target: "@rec", method: Named, argument: first}]}]
      - name: Sibling2
        rect: {anchoredPosition: [-300, 0], sizeDelta: [100, 100]}
        components: [{type: Image}, {type: Button, onClick: [{target: "@rec", method: Named, argument: second}]}]
)";

// Works on its own copy of the text, so the shared scene is left as it was. The text must contain
// "- name: Rec".
std::string withIds(std::string yaml) {
  // The recorder is referenced as @rec.
  auto at = yaml.find("- name: Rec");
  // The four spaces put "id" in the same column as "name", making it another key of the same YAML
  // object. With other indentation the entry would no longer parse as a sibling key.
  yaml.insert(at + std::string("- name: Rec").size(), "\n    id: rec");
  return yaml;
}

TEST_F(Widgets, HitTestingPicksTheTopMostTargetAcrossCanvasesGroupsAndSiblings) {
  // All three probe points lie where several elements overlap. At (940, 360), for example, the
  // popup spans x 890..990 and the button behind it spans x 740..1140.
  scene_file::buildFromString(withIds(kOverlap));
  const vec2 centre{640, 360}, right{940, 360}, left{340, 360};
  struct Case {
    const char* what;
    vec2 where;
    const char* hit;
  } cases[] = {
      {"a non-blocking group lets the pointer through to the canvas below", centre, "/Bottom/Under"},
      {"the higher canvas covers the lower one", right, "/Top/Popup/Label"},
      {"the later sibling covers the earlier", left, "/Bottom/Sibling2"},
      {"nothing there", {5, 5}, nullptr},
  };
  // A null hit and a null expectation both become "none", so empty space is compared in the same
  // way as a found object.
  for (const Case& c : cases) {
    Graphic* g = EventSystem::raycast(c.where);
    EXPECT_EQ(g ? g->gameObject().path() : std::string("none"), c.hit ? c.hit : "none") << c.what;
  }
  // The label is inside the popup button: tapping it clicks the button.
  tap(right);
  // The shade covers the centre but does not block the pointer, so this tap goes on to "under" on
  // the lower canvas.
  tap(centre);
  tap(left);
  EXPECT_EQ(calls(), (std::vector<std::string>{"Named popup", "Named under", "Named second"}));

  // Hiding the popup uncovers the big button behind it; blocking the shade covers "under".
  find("/Top/Popup")->setActive(false);
  // Only the flag changes; the shade has an image and no button, so it now swallows the centre tap
  // without anything being recorded.
  at<CanvasGroup>("/Top/Shade").blocksRaycasts = true;
  // Drops the three calls of the first round so that the next comparison covers the new taps
  // alone.
  calls().clear();
  tap(right);
  tap(centre);
  // One entry for two taps: the right one reaches the big button, and the centre one ends on the
  // shade.
  EXPECT_EQ(calls(), (std::vector<std::string>{"Named behind"}));
}

TEST_F(Widgets, ClicksNeedAnInteractableShownButtonAndDownAndUpOnIt) {
  scene_file::buildFromString(withIds(kOverlap));
  const vec2 centre{640, 360}, left{340, 360};
  Button& under = at<Button>("/Bottom/Under");

  // The flag has to stop both ways of clicking: the pointer tap and the direct click(), which
  // reports the refusal by returning false.
  under.setInteractable(false);
  tap(centre);
  EXPECT_FALSE(under.click());
  under.setInteractable(true);
  at<CanvasGroup>("/Top/Shade").interactable = false;  // not above "under": no effect on it
  // A group on an ancestor switches the button off although the button's own flag is true again.
  // isInteractable() therefore reports the combined state, not just the flag.
  find("/Bottom")->addComponent<CanvasGroup>()->interactable = false;
  tap(centre);
  EXPECT_FALSE(under.isInteractable());
  find("/Bottom")->getComponent<CanvasGroup>()->interactable = true;
  // Group and flag allow clicks again at this point, so the disabled component alone must be what
  // stops the next tap.
  under.setEnabled(false);
  tap(centre);
  under.setEnabled(true);
  // Covers the three refused taps and the refused click() together. The streamed calls().front()
  // is evaluated only when the expectation fails, so it does not run on an empty vector.
  EXPECT_TRUE(calls().empty()) << calls().front();

  // Down on one button, up on another: no click on either.
  EventSystem::pointerDown(centre);
  // The release lands on Sibling2, a button that was not pressed; neither it nor "under" may
  // record a call.
  EventSystem::pointerUp(left);
  // Down, drag off and back on: still a click.
  EventSystem::pointerDown(centre);
  // Nothing lies at (10, 10), so the pointer leaves the button entirely while still being held.
  EventSystem::pointerMove({10, 10});
  EventSystem::pointerUp(centre);
  // Exactly one entry, from the second sequence; the press released on the other button added
  // none.
  EXPECT_EQ(calls(), (std::vector<std::string>{"Named under"}));
}

// Two fingers at once: each press belongs to the pointer that made it.
TEST_F(Widgets, EachPointerClicksWithItsOwnDownAndUp) {
  scene_file::buildFromString(withIds(kOverlap));
  const vec2 under{640, 360}, second{340, 360};
  // Pointer a is 0, the one that calls without an id use, so the two forms can be mixed for it
  // below.
  const PointerId a = 0, b = 1;

  // Down of one pointer and up of another on the same button is no click.
  EventSystem::pointerDown(a, under);
  // Pointer b was not down. Its release must neither click the button nor end the hold of pointer
  // a.
  EventSystem::pointerUp(b, under);
  EXPECT_TRUE(EventSystem::pointerHeld(a));
  // A second finger on a button the first holds presses nothing, and its up clicks nothing.
  EventSystem::pointerDown(b, under);
  // A button has one owner at a time: b gets no pressed object, while a keeps the one it took
  // first.
  EXPECT_EQ(EventSystem::pressedObject(b), nullptr);
  EXPECT_EQ(EventSystem::pressedObject(a), find("/Bottom/Under"));
  EventSystem::pointerUp(b, under);
  EXPECT_TRUE(calls().empty()) << calls().front();
  // The button still belongs to a after b's down and up, so this release gives the first and only
  // click so far.
  EventSystem::pointerUp(a, under);
  EXPECT_EQ(calls(), (std::vector<std::string>{"Named under"}));

  // Two buttons held at once; each clicks on the up of its own pointer, in the order let go.
  EventSystem::pointerDown(a, under);
  EventSystem::pointerDown(b, second);
  // The held pointers are listed in the order a, b, both being down on different buttons.
  EXPECT_EQ(EventSystem::heldPointers(), (std::vector<PointerId>{a, b}));
  EventSystem::pointerMove(a, {10, 10});  // a drags off its button and back: b's is untouched
  EventSystem::pointerUp(b, second);
  EventSystem::pointerUp(a, under);
  // The first entry is left from the earlier click. Then b lets go first and gives "second", and a
  // follows with "under".
  EXPECT_EQ(calls(), (std::vector<std::string>{"Named under", "Named second", "Named under"}));
  // The position of a pointer can still be read after its release and is the place where it was
  // let go.
  EXPECT_EQ(EventSystem::pointerPosition(b), second);
  EXPECT_EQ(EventSystem::pointerPosition(), under) << "the calls without an id are pointer 0";

  // Listeners: the id-less form hears pointer 0 only; the other form hears every pointer.
  std::vector<PointerId> all;
  int primaryOnly = 0;
  // The parameter list of the lambda decides which form is registered: with a PointerId it hears
  // both pointers, without one it hears pointer 0 only.
  int t1 = EventSystem::addListener([&](PointerPhase, vec2, PointerId id) { all.push_back(id); });
  int t2 = EventSystem::addListener([&](PointerPhase, vec2) { ++primaryOnly; });
  // The point is empty, so the downs press nothing and only the listeners notice them. Pointer b
  // goes first to show that the ids arrive in event order.
  EventSystem::pointerDown(b, {5, 5});
  EventSystem::pointerDown(a, {5, 5});
  // The lambdas hold references to the locals above, so they must be removed before this test
  // returns; a later event would otherwise reach dead variables.
  EventSystem::removeListener(t1);
  EventSystem::removeListener(t2);
  EXPECT_EQ(all, (std::vector<PointerId>{b, a}));
  EXPECT_EQ(primaryOnly, 1);
}

TEST_F(Widgets, ButtonBindingsConvertArgumentsAndSurviveAFailingHandler) {
  // The bindings name their target in three ways: by id, by id plus component type, and by path.
  // Three of the six are meant to fail, each for its own reason: a throwing handler, an argument
  // that is no int, and an unknown method. The scene has to load in spite of them.
  scene_file::buildFromString(R"(
objects:
  - name: Rec
    id: rec
    components: [{type: Recorder}]
  - name: Canvas
    components: [{type: Canvas}]
    children:
      - name: B
        rect: {sizeDelta: [100, 100]}
        components:
          - type: Button
            onClick:
              - {target: "@rec", method: Star, argument: 3}
              - {target: "@rec:Recorder", method: Fails}
              - {target: "/Rec", method: Volume, argument: 0.5}
              - {target: "@rec", method: Clicked}
              - {target: "@rec", method: Star, argument: three}
              - {target: "@rec", method: NoSuchMethod}
)");
  Button& b = at<Button>("/Canvas/B");
  int fromCode = 0;
  // A listener added in code has to run as well, even though some of the scene's bindings fail
  // during the same click.
  b.onClick.addListener([&] { ++fromCode; });
  // The return value says that the click was accepted, not that the handlers succeeded, so it is
  // true here.
  EXPECT_TRUE(b.click());
  // "Volume" and "Clicked" stand after the throwing binding in the scene, so their presence shows
  // that the failure did not end the round.
  EXPECT_EQ(calls(), (std::vector<std::string>{"Star 3", "Volume 0.500000", "Clicked"}));
  EXPECT_EQ(fromCode, 1);
  EXPECT_TRUE(logs.contains("handler broke"));
  // The argument arrives as text and is converted to the parameter type of the method. "3" becomes
  // an int for Star; "three" cannot, so Star is not called a second time.
  EXPECT_TRUE(logs.contains("argument 'three' is not a int"));
  EXPECT_TRUE(logs.contains("has a method NoSuchMethod"));
}

// The pause button opens its panel and the resume button closes it, both as scene data.
TEST_F(Widgets, SetActiveBindingsShowAndHideObjects) {
  auto roots = scene_file::buildFromString(R"(
objects:
  - {name: Panel, id: panel, active: false}
  - name: Canvas
    components: [{type: Canvas}]
    children:
      - {name: Open, rect: {sizeDelta: [10, 10]}, components: [{type: Button, onClick: [{target: "@panel", method: SetActive, argument: true}]}]}
      - {name: Close, rect: {sizeDelta: [10, 10]}, components: [{type: Button, onClick: [{target: "@panel", method: SetActive, argument: false}]}]}
      - {name: Broken, rect: {sizeDelta: [10, 10]}, components: [{type: Button, onClick: [{target: "@panel", method: SetActive, argument: yes}]}]}
)");
  // The roots come back in scene order, and Panel is the first object listed.
  GameObject* panel = roots[0];
  // The three buttons lie on the same spot in the middle of the canvas, so they are clicked
  // directly; a tap would reach only one of them.
  EXPECT_TRUE(at<Button>("/Canvas/Open").click());
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(at<Button>("/Canvas/Broken").click());
  // The panel was opened just before, so still being active shows that the rejected "yes" did not
  // hide it. The log line below shows that it was refused rather than read as true.
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(logs.contains("argument must be true or false"));
  EXPECT_TRUE(at<Button>("/Canvas/Close").click());
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(Widgets, FillAmountIsClampedAndNativeSizeComesFromTheSprite) {
  scene_file::buildFromString(R"(
objects:
  - name: Canvas
    components: [{type: Canvas}]
    children:
      - name: Bar
        rect: {sizeDelta: [10, 10]}
        components: [{type: Image, sprite: "sprite:coin", imageType: Filled, fillMethod: Horizontal, fillAmount: 1.7}]
      - name: Stretched
        rect: {anchorMin: [0, 0], anchorMax: [1, 0], sizeDelta: [0, 10]}
        components: [{type: Image, sprite: "sprite:coin"}]
      - name: Plain
        rect: {sizeDelta: [10, 10]}
        components: [{type: Image}]
)");
  Image& bar = at<Image>("/Canvas/Bar");
  // The scene asks for 1.7, so the clamp has to apply to loaded values as well as to the setter.
  EXPECT_EQ(bar.fillAmount(), 1);
  // The first element spells out std::pair because the braced ones after it cannot supply a type
  // for the list.
  for (auto [set, expected] : {std::pair{-0.5f, 0.0f}, {0.25f, 0.25f}, {2.0f, 1.0f}}) {
    bar.setFillAmount(set);
    EXPECT_EQ(bar.fillAmount(), expected);
  }
  bar.setNativeSize();
  // The bar's anchors coincide, so its size is its sizeDelta and must equal the sprite's 48 x 32.
  EXPECT_EQ(at<RectTransform>("/Canvas/Bar").sizeDelta, vec2(48, 32));
  at<Image>("/Canvas/Stretched").setNativeSize();
  // Here the anchors span the parent's width, which adds to sizeDelta. To end up 48 wide,
  // sizeDelta.x must become 48 minus the parent's width, so the test checks the resulting size
  // instead of the field.
  EXPECT_NEAR(at<RectTransform>("/Canvas/Stretched").size().x, 48, 1e-3f);
  at<Image>("/Canvas/Plain").setNativeSize();
  // Without a sprite there is no native size to take, and the 10 x 10 from the scene must stay.
  EXPECT_EQ(at<RectTransform>("/Canvas/Plain").sizeDelta, vec2(10, 10));
}

TEST_F(Widgets, SliderNotifiesOnEverySetAndClampsToItsRange) {
  scene_file::buildFromString(R"(
objects:
  - name: Rec
    id: rec
    components: [{type: Recorder}]
  - name: Canvas
    components: [{type: Canvas, uiScaleMode: ConstantPixelSize}]
    children:
      - name: S
        rect: {sizeDelta: [200, 20]}
        components:
          - {type: Slider, minValue: 0, maxValue: 1, value: 0.4, fillRect: "@fill",
             onValueChanged: [{target: "@rec", method: Changed}, {target: "@rec", method: Volume}]}
        children:
          - name: Fill
            id: fill
            rect: {anchorMin: [0, 0], anchorMax: [1, 1]}
            components: [{type: Image}]
)");
  Slider& s = at<Slider>("/Canvas/S");
  EXPECT_FLOAT_EQ(s.value(), 0.4f);
  EXPECT_TRUE(calls().empty());  // the scene's starting value notifies nobody
  // The fill is drawn by moving its right anchor: 0.4 on a range of 0..1 puts anchorMax.x at 0.4,
  // replacing the 1 written in the scene.
  EXPECT_FLOAT_EQ(at<RectTransform>("/Canvas/S/Fill").anchorMax.x, 0.4f);
  std::vector<float> heard;
  s.onValueChanged.addListener([&](float v) { heard.push_back(v); });
  s.setValue(1);
  s.setValue(1);  // same value: still notifies
  // Clamped to the maximum before anyone is told, so listeners hear 1 and not 7.
  s.setValue(7);
  s.setValueWithoutNotify(0.2f);
  // Three entries for the three setValue calls. The 0.2 was set without notifying and must not
  // appear.
  EXPECT_EQ(heard, (std::vector<float>{1, 1, 1}));
  // Each notification runs the bindings in scene order. Volume has no argument in the scene, so it
  // receives the slider's new value.
  EXPECT_EQ(calls(), (std::vector<std::string>{"Changed", "Volume 1.000000", "Changed", "Volume 1.000000", "Changed",
                                               "Volume 1.000000"}));
  s.wholeNumbers = true;
  // The range has to grow before the value is set; with the maximum still at 1, 3.6 would be
  // clamped to 1 instead of rounding to 4.
  s.maxValue = 10;
  s.setValue(3.6f);
  EXPECT_EQ(s.value(), 4);
  // Dragging along the bar: its left quarter.
  s.wholeNumbers = false;
  s.maxValue = 1;
  // The bar is 200 wide around x 640, so it runs from 540 to 740. A press at 590 gives (590 - 540)
  // / 200 = 0.25, without any movement.
  EventSystem::pointerDown({640 - 50, 360});
  EXPECT_NEAR(s.value(), 0.25f, 1e-4f);
  // x 740 is the right end of the bar, hence the value 1 after the release.
  EventSystem::pointerMove({640 + 100, 360});
  EventSystem::pointerUp({640 + 100, 360});
  EXPECT_NEAR(s.value(), 1, 1e-4f);
}

TEST_F(Widgets, ScrollRectNormalisedPositionMovesTheContent) {
  // The content is 1400 wide in a 400 wide viewport, so 1000 pixels are hidden. A position t from
  // 0 to 1 shifts the content left by t * 1000.
  scene_file::buildFromString(R"(
objects:
  - name: Canvas
    components: [{type: Canvas, uiScaleMode: ConstantPixelSize}]
    children:
      - name: Scroll
        rect: {sizeDelta: [400, 100]}
        components: [{type: Image}, {type: ScrollRect, content: "@content", vertical: false, horizontalNormalizedPosition: 0}]
        children:
          - name: Content
            id: content
            rect: {anchorMin: [0, 0], anchorMax: [0, 1], pivot: [0, 0.5], sizeDelta: [1400, 0]}
)");
  frames(1);
  ScrollRect& s = at<ScrollRect>("/Canvas/Scroll");
  RectTransform& content = at<RectTransform>("/Canvas/Scroll/Content");
  // The viewport is centred, so its left edge is at 640 - 200 = 440.
  EXPECT_NEAR(content.screenRect().min.x, 440, 1e-3f);  // left edges together
  // The positions go down and up again, so an implementation that added each shift to the previous
  // one would fail.
  for (float t : {1.0f, 0.5f, 0.0f, 0.3f}) {
    s.setHorizontalNormalizedPosition(t);
    EXPECT_NEAR(s.horizontalNormalizedPosition(), t, 1e-4f);
    EXPECT_NEAR(content.screenRect().min.x, 440 - t * 1000, 1e-2f);
  }
  s.setHorizontalNormalizedPosition(3);
  EXPECT_NEAR(s.horizontalNormalizedPosition(), 1, 1e-4f);
  // Dragging left by 100 pixels scrolls a tenth further, and no further than the end.
  s.setHorizontalNormalizedPosition(0.5f);
  EventSystem::pointerDown({640, 360});
  // 100 pixels of the 1000 hidden ones make 0.1, taking the position from 0.5 to 0.6.
  EventSystem::pointerMove({540, 360});
  EXPECT_NEAR(s.horizontalNormalizedPosition(), 0.6f, 1e-4f);
  // Unclamped, this would be 0.5 + 2640 / 1000 = 3.14; the position must stop at 1.
  EventSystem::pointerMove({-2000, 360});
  EventSystem::pointerUp({-2000, 360});
  EXPECT_NEAR(s.horizontalNormalizedPosition(), 1, 1e-4f);
}

TEST_F(Widgets, AMaskKeepsTheCardsScrolledOutOfItsViewportFromThePointer) {
  // A 400 x 100 viewport in the middle of the screen (x 440..840); cards 200 wide side by side.
  scene_file::buildFromString(R"(
objects:
  - {name: Rec, components: [{type: Recorder}]}
  - name: Canvas
    components: [{type: Canvas, uiScaleMode: ConstantPixelSize}]
    children:
      - name: Behind
        rect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
        components: [{type: Image}, {type: Button, onClick: [{target: /Rec, method: Named, argument: behind}]}]
      - name: Scroll
        rect: {sizeDelta: [400, 100]}
        components: [{type: Image}, {type: RectMask}, {type: ScrollRect, content: "@content", vertical: false}]
        children:
          - name: Content
            id: content
            rect: {anchorMin: [0, 0], anchorMax: [0, 1], pivot: [0, 0.5], sizeDelta: [1400, 0]}
            children:
              - name: Card1
                rect: {anchorMin: [0, 0.5], anchorMax: [0, 0.5], pivot: [0, 0.5], anchoredPosition: [0, 0], sizeDelta: [200, 100]}
                components: [{type: Image}, {type: Button, onClick: [{target: /Rec, method: Star, argument: 1}]}]
              - name: Card4
                rect: {anchorMin: [0, 0.5], anchorMax: [0, 0.5], pivot: [0, 0.5], anchoredPosition: [600, 0], sizeDelta: [200, 100]}
                components: [{type: Image}, {type: Button, onClick: [{target: /Rec, method: Star, argument: 4}]}]
                children:
                  - name: Badge
                    rect: {anchorMin: [1, 1], anchorMax: [1, 1], sizeDelta: [60, 60]}
                    components: [{type: Image}, {type: RectMask}]
                    children:
                      - name: Dot
                        rect: {sizeDelta: [100, 100]}
                        components: [{type: Image}]
)");
  // "Behind" fills the whole screen, so a pointer that a mask turns away shows up as a hit on it
  // and the raycasts below have an object to return.
  frames(1);
  // Card 4 (x 1040..1240) lies outside the viewport: a tap there misses it and reaches what
  // is behind; card 1 inside takes its taps.
  EXPECT_EQ(&EventSystem::raycast({1100, 360})->gameObject(), find("/Canvas/Behind"));
  tap({1100, 360});
  tap({500, 360});
  EXPECT_EQ(calls(), (std::vector<std::string>{"Named behind", "Star 1"}));
  // Scrolled into view, card 4 takes the pointer where it is drawn now, card 1 no more.
  at<ScrollRect>("/Canvas/Scroll").setHorizontalNormalizedPosition(0.6f);  // content moved 600 left
  // Moving the content by 600 puts card 4 at x 440..640, where card 1 was, and card 1 at -160..40,
  // off the screen's left edge for the most part.
  calls().clear();
  tap({500, 360});
  tap({1100, 360});
  EXPECT_EQ(calls(), (std::vector<std::string>{"Star 4", "Named behind"}));
  // Nested masks: the dot shows only where the badge and the viewport overlap.
  RectTransform& badge = at<RectTransform>("/Canvas/Scroll/Content/Card4/Badge");
  // With card 4 scrolled in, this is (640, 410). The badge covers x 610..670 and y 380..440, the
  // larger dot x 590..690 and y 360..460, and the viewport ends at y 410.
  vec2 corner = badge.screenRect().centre();  // the card's top-right corner, on the viewport's top edge
  // The point (620, 390) is inside the dot, the badge and the viewport, so neither mask cuts it
  // off.
  EXPECT_EQ(&EventSystem::raycast(corner + vec2(-20, -20))->gameObject(), find("/Canvas/Scroll/Content/Card4/Badge/Dot"));
  EXPECT_EQ(&EventSystem::raycast(corner + vec2(-20, 20))->gameObject(), find("/Canvas/Behind"));   // above the viewport
  // The point (600, 370) is inside the dot's rectangle but left of and below the badge. The
  // badge's mask removes the dot there, and the card underneath takes the pointer.
  EXPECT_EQ(&EventSystem::raycast(corner + vec2(-40, -40))->gameObject(), find("/Canvas/Scroll/Content/Card4"));  // past the badge
  // A disabled mask clips nothing.
  at<RectMask>("/Canvas/Scroll").setEnabled(false);
  // Back at position 0, card 4 again lies at x 1040..1240, beyond the viewport. With the mask off
  // it must now be hit there.
  at<ScrollRect>("/Canvas/Scroll").setHorizontalNormalizedPosition(0);
  EXPECT_EQ(&EventSystem::raycast({1100, 360})->gameObject(), find("/Canvas/Scroll/Content/Card4"));
}

TEST_F(Widgets, ToggleFlipsAndShowsItsGraphic) {
  scene_file::buildFromString(R"(
objects:
  - name: Canvas
    components: [{type: Canvas}]
    children:
      - name: T
        rect: {sizeDelta: [50, 50]}
        components: [{type: Image}, {type: Toggle, isOn: false, graphic: "@check"}]
        children:
          - name: Check
            id: check
            components: [{type: Image}]
)");
  Toggle& t = at<Toggle>("/Canvas/T");
  Image& check = at<Image>("/Canvas/T/Check");
  // The toggle shows its state by enabling or disabling the graphic's component. The scene starts
  // it off, so the check mark must be disabled before any tap.
  EXPECT_FALSE(check.enabled());
  std::vector<bool> heard;
  t.onValueChanged.addListener([&](bool on) { heard.push_back(on); });
  tap({640, 360});
  EXPECT_TRUE(t.isOn());
  EXPECT_TRUE(check.enabled());
  // Unlike the slider, which notifies even for an unchanged value, the toggle stays silent here;
  // the list below would otherwise hold a third entry.
  t.setIsOn(true);  // no change, no call
  tap({640, 360});
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

// A minimal scenario context over the loaded objects.
class FakeContext : public scenario::Context {
 public:
  // Keeps a reference only, so the engine must outlive the context.
  explicit FakeContext(Engine& e) : engine(e) {}
  void runFrames(int n) override { engine.runFrames(n); }
  void runSeconds(double s) override { engine.runSeconds(s); }
  Value evaluatePath(std::string_view) override { return {}; }
  // Searches hidden objects too, so a command can find a hidden button and refuse it for being
  // hidden instead of reporting a missing object.
  GameObject& objectAt(std::string_view path) override {
    GameObject* found = nullptr;
    detail::forEachObject(true, [&](GameObject& o) {
      if (o.path() == path) found = &o;
      return found == nullptr;
    });
    // A missing object is raised as scenario::Failure, the same type the test expects when a click
    // is refused.
    if (!found) throw scenario::Failure("no object at " + std::string(path));
    return *found;
  }
  double parseSeconds(std::string_view) override { return 0; }
  const std::string& dataDir() const override { return dir; }
  Engine& engine;
  std::string dir;
};

TEST_F(Widgets, ScenarioClickTapAndPointerCommands) {
  scene_file::buildFromString(withIds(kOverlap));
  FakeContext ctx(*engine);
  // Looks the command up by name and calls it directly with ready-split words, so no scenario text
  // is parsed here.
  auto run = [&](const char* cmd, scenario::Args args) { scenario::findCommand(cmd)->fn(ctx, args); };
  run("click", {"/Bottom/Under"});
  EXPECT_EQ(calls(), (std::vector<std::string>{"Named under"}));

  at<Button>("/Bottom/Under").setInteractable(false);
  // Two kinds of error are told apart. A command that is well formed but cannot be carried out
  // now, such as clicking a disabled or hidden button, raises Failure. A command that is wrong in
  // itself raises ScriptError: an object without a button, a missing coordinate, an unknown word
  // or a coordinate that is no number.
  EXPECT_THROW(run("click", {"/Bottom/Under"}), scenario::Failure);
  find("/Top/Popup")->setActive(false);
  EXPECT_THROW(run("click", {"/Top/Popup"}), scenario::Failure);
  EXPECT_THROW(run("click", {"/Rec"}), scenario::ScriptError);
  EXPECT_THROW(run("tap", {"1"}), scenario::ScriptError);
  EXPECT_THROW(run("pointer", {"sideways", "1", "2"}), scenario::ScriptError);
  EXPECT_THROW(run("tap", {"x", "2"}), scenario::ScriptError);

  // Taken just before the tap, because the check below wants the tap to advance the engine by
  // exactly one frame.
  uint64_t before = engine->clock().frameCount;
  run("tap", {"340", "360"});
  EXPECT_EQ(engine->clock().frameCount, before + 1);
  // The popup was hidden above, so this press goes to the big button behind it, and its click
  // comes with the "up".
  run("pointer", {"down", "940", "360"});
  EXPECT_TRUE(EventSystem::pointerHeld());
  run("pointer", {"up", "940", "360"});
  EXPECT_FALSE(EventSystem::pointerHeld());
  EXPECT_EQ(EventSystem::pointerPosition(), vec2(940, 360));
  EXPECT_EQ(calls(), (std::vector<std::string>{"Named under", "Named second", "Named behind"}));

  // A fourth word is the pointer: a second finger holds while the first taps.
  run("pointer", {"down", "940", "360", "1"});
  EXPECT_TRUE(EventSystem::pointerHeld(1));
  // Without an id the question is about pointer 0, which is not down although pointer 1 is.
  EXPECT_FALSE(EventSystem::pointerHeld());
  run("tap", {"340", "360"});
  // The new point is still on the big button, so the release there counts as a click.
  run("pointer", {"move", "950", "350", "1"});
  run("pointer", {"up", "950", "350", "1"});
  // The tap of pointer 0 comes before the release of pointer 1, so "second" is recorded ahead of
  // "behind".
  EXPECT_EQ(calls(), (std::vector<std::string>{"Named under", "Named second", "Named behind", "Named second", "Named behind"}));
  // A pointer id must be a whole number that is not negative; a sign, a letter or a fraction is
  // refused.
  for (const char* bad : {"-1", "x", "1.5"}) EXPECT_THROW(run("pointer", {"down", "1", "2", bad}), scenario::ScriptError) << bad;
  EXPECT_THROW(run("pointer", {"down", "1", "2", "3", "4"}), scenario::ScriptError);
}

TEST_F(Widgets, EveryComponentLoadsEveryFieldFromSceneData) {
  scene_file::buildFromString(R"(
objects:
  - name: Cam
    id: cam
    components: [{type: Camera}]
  - name: Canvas
    components: [{type: Canvas, renderMode: WorldSpace, worldCamera: "@cam", planeDistance: 5, sortingOrder: 3,
                  uiScaleMode: ConstantPixelSize, referenceResolution: [800, 600], matchWidthOrHeight: 1, scaleFactor: 2}]
    children:
      - name: Group
        rect: {anchorMin: [0.1, 0.2], anchorMax: [0.3, 0.4], pivot: [0, 1], anchoredPosition: [5, 6], sizeDelta: [7, 8]}
        components: [{type: CanvasGroup, alpha: 0.5, interactable: false, blocksRaycasts: false, ignoreParentGroups: true}]
        children:
          - name: Img
            id: img_id
            components: [{type: Image, sprite: "sprite:coin", colour: [1, 0, 0, 0.5], raycastTarget: false, imageType: Filled,
                          fillMethod: Vertical, fillOrigin: 1, fillClockwise: false, fillAmount: 0.3, preserveAspect: true}]
          - name: Txt
            components: [{type: Text, text: "500", colour: "#ff0000", fontSize: 30, alignment: MiddleCenter, fontStyle: Bold,
                          lineSpacing: 1.5, raycastTarget: true}]
          - name: Btn
            components: [{type: Button, interactable: false, transition: None, targetGraphic: "@img_id:Image",
                          normalColour: [1, 1, 1], pressedColour: [0.5, 0.5, 0.5], disabledColour: [0, 0, 0, 0.5], onClick: []}]
          - name: Sld
            components: [{type: Slider, minValue: 1, maxValue: 5, wholeNumbers: true, value: 3, direction: TopToBottom,
                          fillRect: null, handleRect: null, onValueChanged: []}]
          - name: Tgl
            components: [{type: Toggle, isOn: false, graphic: null, onValueChanged: []}]
          - name: Scr
            components: [{type: ScrollRect, content: null, viewport: null, horizontal: false, vertical: false,
                          horizontalNormalizedPosition: 0.5, verticalNormalizedPosition: 0.25}]
)");
  auto& canvas = at<Canvas>("/Canvas");
  EXPECT_EQ(canvas.renderMode, RenderMode::WorldSpace);
  // The reference names the object by id, yet the field holds its Camera component.
  EXPECT_EQ(canvas.worldCamera.get(), find("/Cam")->getComponent<Camera>());
  EXPECT_EQ(canvas.planeDistance, 5);
  EXPECT_EQ(canvas.sortingOrder, 3);
  EXPECT_EQ(canvas.uiScaleMode, ScaleMode::ConstantPixelSize);
  EXPECT_EQ(canvas.referenceResolution, vec2(800, 600));
  EXPECT_EQ(canvas.matchWidthOrHeight, 1);
  EXPECT_EQ(canvas.scaleFactor, 2);
  auto& rt = at<RectTransform>("/Canvas/Group");
  EXPECT_EQ(rt.anchorMin, vec2(0.1f, 0.2f));
  EXPECT_EQ(rt.anchorMax, vec2(0.3f, 0.4f));
  EXPECT_EQ(rt.pivot, vec2(0, 1));
  EXPECT_EQ(rt.anchoredPosition, vec2(5, 6));
  EXPECT_EQ(rt.sizeDelta, vec2(7, 8));
  auto& group = at<CanvasGroup>("/Canvas/Group");
  EXPECT_EQ(group.getAlpha(), 0.5f);
  EXPECT_FALSE(group.interactable);
  EXPECT_FALSE(group.blocksRaycasts);
  EXPECT_TRUE(group.ignoreParentGroups);
  auto& img = at<Image>("/Canvas/Group/Img");
  // Compares pointers: the field must refer to the very sprite registered in SetUp, not to an
  // equal one.
  EXPECT_EQ(img.sprite.get(), Assets::sprite("coin"));
  EXPECT_EQ(img.colour, (Colour{1, 0, 0, 0.5f}));
  EXPECT_FALSE(img.raycastTarget);
  EXPECT_EQ(img.type, ImageType::Filled);
  EXPECT_EQ(img.fillMethod, FillMethod::Vertical);
  EXPECT_EQ(img.fillOrigin, 1);
  EXPECT_FALSE(img.fillClockwise);
  EXPECT_FLOAT_EQ(img.fillAmount(), 0.3f);
  EXPECT_TRUE(img.preserveAspect);
  // The image's own alpha of 0.5 times the group's 0.5 gives 0.25, while the colour field itself
  // keeps 0.5.
  EXPECT_NEAR(img.drawColour().a, 0.25f, 1e-6f);  // the group's alpha applies
  auto& txt = at<Text>("/Canvas/Group/Txt");
  EXPECT_EQ(txt.text(), "500");
  // A hex colour with six digits has no alpha part and must load as fully opaque.
  EXPECT_EQ(txt.colour, (Colour{1, 0, 0, 1}));
  EXPECT_EQ(txt.fontSize, 30);
  EXPECT_EQ(txt.alignment, TextAnchor::MiddleCenter);
  EXPECT_EQ(txt.fontStyle, FontStyle::Bold);
  EXPECT_EQ(txt.lineSpacing, 1.5f);
  EXPECT_TRUE(txt.raycastTarget);
  auto& btn = at<Button>("/Canvas/Group/Btn");
  EXPECT_FALSE(btn.interactable());
  EXPECT_EQ(btn.transition, Transition::None);
  // The ":Image" suffix picks the component on the referenced object, so the result is the same
  // Image that was checked above.
  EXPECT_EQ(btn.targetGraphic.get(), &img);
  // Three numbers are enough for a colour; the missing alpha becomes 1.
  EXPECT_EQ(btn.pressedColour, (Colour{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(btn.disabledColour, (Colour{0, 0, 0, 0.5f}));
  auto& sld = at<Slider>("/Canvas/Group/Sld");
  EXPECT_EQ(sld.minValue, 1);
  EXPECT_EQ(sld.maxValue, 5);
  EXPECT_TRUE(sld.wholeNumbers);
  EXPECT_EQ(sld.value(), 3);
  EXPECT_EQ(sld.direction, SliderDirection::TopToBottom);
  EXPECT_FALSE(at<Toggle>("/Canvas/Group/Tgl").isOn());
  auto& scr = at<ScrollRect>("/Canvas/Group/Scr");
  EXPECT_FALSE(scr.horizontal);
  EXPECT_FALSE(scr.vertical);
  // Reading fields through the registry, as scenario queries do.
  const TypeInfo& ti = txt.typeInfo();
  // The value read through the registry carries its content in a member that fits the field: text
  // for a string, number for a numeric field.
  EXPECT_EQ(ti.findField("text")->get(&txt).text, "500");
  EXPECT_EQ(img.typeInfo().findField("fillAmount")->get(&img).number, 0.3f);
}

TEST_F(Widgets, BadSceneDataNamesTheFieldAndWhatWasExpected) {
  try {
    // The second argument is the name that errors give for this text. The scene holds two separate
    // mistakes, and one exception has to report both, so loading may not stop at the first.
    scene_file::buildFromString(R"(
objects:
  - name: Canvas
    components: [{type: Canvas}]
    children:
      - name: B
        components: [{type: Button, onClick: [{target: "@nobody", method: X}]}]
      - name: I
        components: [{type: Image, fillAmount: lots}]
)", "bad.yaml");
    // Without this the test would pass silently if the bad scene loaded, since the checks are all
    // in the handler.
    FAIL() << "the scene loaded";
  } catch (const scene_file::SceneFileError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("bad.yaml:7"), std::string::npos) << what;
    EXPECT_NE(what.find("@nobody"), std::string::npos) << what;
    EXPECT_NE(what.find("fillAmount"), std::string::npos) << what;
    // The message must also say what kind of value belongs there, not only that "lots" was
    // refused.
    EXPECT_NE(what.find("a number"), std::string::npos) << what;
  }
}

}  // namespace

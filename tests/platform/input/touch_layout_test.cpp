/*
 * Plays fingers on a full touch layout and reads the result through Input, the interface
 * rectangles and the Store. Pointer events go to the control under the finger, which keeps that
 * pointer until it is lifted, and the axes and buttons show after the next frame. OnScreenLayout
 * applies size, opacity and handedness to the controls and keeps the choice in the Store, from
 * which a rebuilt scene or a separate settings page picks it up. The last two tests rely on that
 * shared store.
 */
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/input/module.h"
#include "platform/input/on_screen_joystick.h"
#include "platform/input/on_screen_layout.h"
#include "platform/store/memory_store.h"
#include "platform/store/store.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/module.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/scene_file/scene_loader.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

// A 1920×1080 layout at its reference size (canvas units are pixels): a floating move stick over
// the left half, a floating look stick over the right half, and a fire button drawn 100 units
// wide whose reach is 40 units more on every side.
class TouchLayout : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ui::registerModule();
    input::registerModule();
    Input::reset();
    ui::EventSystem::reset();
    // Each test starts with an empty store, put in place before build() so that the layout finds
    // no earlier choice and uses its defaults.
    Store::use(std::make_unique<MemoryStore>());
    engine->addSystem(&system, InputSystem::kOrder);
    build();
  }
  void TearDown() override {
    Input::reset();
    Store::use(nullptr);
    EngineTest::TearDown();
  }
  // Kept apart from SetUp so that a test can destroy the canvas and build the same layout again
  // over the store it has already changed.
  void build() {
    // Fire comes after LookArea among the children, so it lies on top and wins a press where the
    // two overlap. The stick areas are drawn fully transparent yet still take presses, and the
    // ring and knob are not raycast targets, so a press on them reaches the area behind.
    scene_file::buildFromString(R"(
- name: Canvas
  components: [{type: Canvas, referenceResolution: [1920, 1080]}]
  children:
    - name: Controls
      id: controls
      components:
        - {type: CanvasGroup}
        - {type: OnScreenLayout, controls: ["@move:RectTransform", "@look:RectTransform", "@fire:RectTransform"], group: "@controls:CanvasGroup"}
      rect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
      children:
        - name: MoveArea
          id: move
          rect: {anchorMin: [0, 0], anchorMax: [0.5, 1], pivot: [0, 0.5], sizeDelta: [0, 0]}
          components:
            - {type: Image, colour: [1, 1, 1, 0]}
            - {type: OnScreenJoystick, horizontalAxis: "Joystick Move X", verticalAxis: "Joystick Move Y",
               movementRange: 100, floating: true, base: "@ring:RectTransform", handle: "@knob:RectTransform"}
          children:
            - name: Ring
              id: ring
              rect: {anchoredPosition: [-280, -240], sizeDelta: [200, 200]}
              components: [{type: Image, raycastTarget: false}]
              children:
                - {name: Knob, id: knob, rect: {sizeDelta: [80, 80]}, components: [{type: Image, raycastTarget: false}]}
        - name: LookArea
          id: look
          rect: {anchorMin: [0.5, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
          components:
            - {type: Image, colour: [1, 1, 1, 0]}
            - {type: OnScreenJoystick, horizontalAxis: "Joystick Look X", verticalAxis: "Joystick Look Y",
               movementRange: 150, floating: true, storePressing: false}
        - name: Fire
          id: fire
          rect: {anchorMin: [1, 0], anchorMax: [1, 0], anchoredPosition: [-200, 200], sizeDelta: [100, 100]}
          components: [{type: Image, raycastPadding: 40}, {type: OnScreenButton, buttonName: Fire}]
)");
    // One frame runs before anything is read, so tests start from a scene that is already laid
    // out.
    frames(1);
  }
  InputSystem system;
};

TEST_F(TouchLayout, TheMoveStickFloatsToTheThumbAndKeepsTrackingItOffItsCircle) {
  auto* ring = GameObject::find("/Canvas/Controls/MoveArea/Ring")->getComponent<ui::RectTransform>();
  // With floating on, the stick is measured from the landing point (300, 700), not from the ring's
  // resting place. The later move to x = 350 is therefore 50 of the 100 units, or 0.5.
  ui::EventSystem::pointerDown(1, {300, 700});
  frames(1);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move X"), 0) << "where the thumb lands is the centre";
  EXPECT_EQ(ring->screenRect().centre(), vec2(300, 700)) << "the ring comes to the thumb";
  ui::EventSystem::pointerMove(1, {350, 700});
  frames(1);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move X"), 0.5f);
  // This is 1000 units from the landing point, ten times the range, and past x = 960 where the
  // look half begins. The pointer still belongs to the move stick, so the look stick must not pick
  // it up.
  ui::EventSystem::pointerMove(1, {1300, 700});  // far off the ring and off the left half
  frames(1);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move X"), 1) << "still held, clamped to the circle";
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Look X"), 0) << "the look half is not disturbed";
  ui::EventSystem::pointerUp(1, {1300, 700});
  frames(1);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move X"), 0);
  EXPECT_EQ(ring->anchoredPosition, vec2(-280, -240)) << "back where it rests";
}

TEST_F(TouchLayout, DraggingAnywhereOnTheRightHalfLooksWhileTheLeftThumbMoves) {
  // Both fingers land and move before a single frame runs. The left one travels 80 of 100 units
  // up, giving 0.8, and each stick must follow only its own pointer.
  ui::EventSystem::pointerDown(1, {300, 500});
  ui::EventSystem::pointerDown(2, {1200, 600});
  ui::EventSystem::pointerMove(1, {300, 580});
  ui::EventSystem::pointerMove(2, {1275, 600});
  frames(1);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move Y"), 0.8f);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Look X"), 0.5f) << "75 of its 150 units";
  ui::EventSystem::pointerUp(2, {1275, 600});
  frames(1);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Look X"), 0);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move Y"), 0.8f);
}

TEST_F(TouchLayout, AButtonTakesPressesBeyondItsDrawing) {
  // Drawn from (1670, 150) to (1770, 250); it answers 40 units further out.
  ui::EventSystem::pointerDown(1, {1800, 280});
  // The padding widens the reach to x from 1630 to 1810 and y from 110 to 290, so (1800, 280) is
  // inside it although it is off the drawing.
  frames(1);
  EXPECT_TRUE(Input::getButton("Fire"));
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Look X"), 0) << "the press went to the button, not the look half";
  ui::EventSystem::pointerUp(1, {1800, 280});
  // At x = 1820 the finger is 10 units past the padded edge. The first finger was lifted before
  // this press, so it cannot be what holds the button.
  ui::EventSystem::pointerDown(2, {1820, 200});
  frames(1);
  EXPECT_FALSE(Input::getButton("Fire")) << "beyond the padding";
}

TEST_F(TouchLayout, SizeOpacityAndTheLeftHandedMirrorAreKeptInTheStore) {
  auto* layout = GameObject::find("/Canvas/Controls")->getComponent<OnScreenLayout>();
  auto* fire = GameObject::find("/Canvas/Controls/Fire")->getComponent<ui::RectTransform>();
  auto* group = GameObject::find("/Canvas/Controls")->getComponent<ui::CanvasGroup>();
  EXPECT_FLOAT_EQ(group->getAlpha(), 0.85f);
  layout->setSize(1.3f);
  layout->setOpacity(0.05f);
  // Mirroring turns the right anchor into the left one and the offset of -200 into 200, so the
  // button's centre goes from x = 1720 to x = 200 at the same height.
  layout->setLeftHanded(true);
  frames(1);
  EXPECT_FLOAT_EQ(fire->transform().localScale().x, 1.3f);
  EXPECT_FLOAT_EQ(group->getAlpha(), 0.2f) << "never fainter than 0.2";
  EXPECT_EQ(fire->screenRect().centre(), vec2(200, 200)) << "the fire button under the left thumb";
  // The mirrored move area now covers this point. A floating stick reads 0 where the thumb lands,
  // so the axis alone cannot show which stick took the press, and held() settles it.
  ui::EventSystem::pointerDown(1, {1500, 600});
  frames(1);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move X"), 0) << "the move half is now the right one";
  EXPECT_TRUE(GameObject::find("/Canvas/Controls/MoveArea")->getComponent<OnScreenJoystick>()->held());
  ui::EventSystem::pointerUp(1, {1500, 600});

  // A new session reads the same choice.
  destroy(GameObject::find("/Canvas"));
  // The frame between destroy and build() lets the old canvas go, so that the lookups by path that
  // follow find the new one.
  frames(1);
  build();
  // The earlier pointer belonged to the destroyed canvas, so the button has to be looked up again.
  fire = GameObject::find("/Canvas/Controls/Fire")->getComponent<ui::RectTransform>();
  EXPECT_FLOAT_EQ(fire->transform().localScale().x, 1.3f);
  EXPECT_EQ(fire->screenRect().centre(), vec2(200, 200));
  GameObject::find("/Canvas/Controls")->getComponent<OnScreenLayout>()->setLeftHanded(false);
  // No frame runs after the change: the layout moves its controls inside the setter itself.
  EXPECT_EQ(fire->screenRect().centre(), vec2(1720, 200));
}

TEST_F(TouchLayout, TheSettingsPageShowsTheStoredChoiceAndItsWidgetsChangeIt) {
  // Size and handedness are written straight to the store and opacity is left out, so the page
  // must show two stored values and one default.
  Store::setFloat(OnScreenLayout::kSizeKey, 1.4f);
  Store::setInt(OnScreenLayout::kLeftHandedKey, 1);
  // The page starts inactive, and its widgets hold values that differ from the stored ones (1
  // against 1.4, off against on), so the checks pass only if opening the page fills them in. Its
  // OnScreenLayout lists no controls of its own: the widgets call its setters, and the layout on
  // the canvas has to follow.
  std::vector<GameObject*> built = scene_file::buildFromString(R"(
- name: Page
  id: page
  active: false
  components:
    - {type: Canvas, referenceResolution: [1920, 1080]}
    - {type: OnScreenLayout, sizeSlider: "@size:Slider", opacitySlider: "@opacity:Slider", leftHandedToggle: "@left:Toggle"}
  children:
    - name: Size
      id: size
      components:
        - {type: Image}
        - {type: Slider, minValue: 0.6, maxValue: 1.6, value: 1, onValueChanged: [{target: "@page", method: setSize}]}
    - name: Opacity
      id: opacity
      components:
        - {type: Image}
        - {type: Slider, minValue: 0.2, maxValue: 1, value: 1, onValueChanged: [{target: "@page", method: setOpacity}]}
    - name: Left
      id: left
      components:
        - {type: Image}
        - {type: Toggle, isOn: false, onValueChanged: [{target: "@page", method: setLeftHanded}]}
)", "page.yaml");
  // An ASSERT, because the next line indexes the result and an empty list must stop the test here.
  ASSERT_EQ(built.size(), 1u);
  built[0]->setActive(true);  // the page opens
  frames(1);
  auto* size = GameObject::find("/Page/Size")->getComponent<ui::Slider>();
  auto* left = GameObject::find("/Page/Left")->getComponent<ui::Toggle>();
  EXPECT_FLOAT_EQ(size->value(), 1.4f);
  // No opacity was stored, so the slider shows the default 0.85 and not the 1 written in the scene
  // text.
  EXPECT_FLOAT_EQ(GameObject::find("/Page/Opacity")->getComponent<ui::Slider>()->value(), 0.85f);
  EXPECT_TRUE(left->isOn());
  auto* fire = GameObject::find("/Canvas/Controls/Fire")->getComponent<ui::RectTransform>();
  // The slider's change event calls setSize on the page, which stores 0.8, and the canvas layout
  // rescales its button from that. The toggle takes the same route through setLeftHanded, and no
  // frame runs before the checks.
  size->setValue(0.8f);
  left->setIsOn(false);
  EXPECT_FLOAT_EQ(Store::getFloat(OnScreenLayout::kSizeKey), 0.8f);
  EXPECT_FLOAT_EQ(fire->transform().localScale().x, 0.8f) << "the shown controls follow at once";
  EXPECT_EQ(fire->screenRect().centre(), vec2(1720, 200));
}

}  // namespace


#pragma once
// The pointer for the interface: the input layer (touch, mouse) and scenario scripts feed it
// positions in screen pixels — bottom-left origin, y up, as RectTransform::screenRect — and
// it finds what is under the pointer and tells the widgets.
//
// Hit-testing picks the top-most raycast target: canvases in draw order (camera and world
// canvases first, overlays last; then ascending sortingOrder; then scene order), and inside a
// canvas later siblings and children over earlier ones. Hidden objects, disabled graphics,
// graphics with raycastTarget off and graphics under a canvas group that does not block
// raycasts are passed over. A press goes to the first pointer handler on the hit object or
// above it; a click is a press and a release on the same handler.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/pointer.h"

namespace platform {
class GameObject;
}

namespace platform::ui {

class Graphic;

enum class PointerPhase { Down, Move, Up };

class EventSystem {
 public:
  static void pointerDown(vec2 screen);
  static void pointerMove(vec2 screen);
  static void pointerUp(vec2 screen);

  // The state as last fed, for the input layer and game code.
  static vec2 pointerPosition();
  static bool pointerHeld();
  // Frame numbers (Time::frameCount) of the last press and release; 0 before the first.
  static uint64_t pointerDownFrame();
  static uint64_t pointerUpFrame();

  // The top-most raycast target at a screen point, or null.
  static Graphic* raycast(vec2 screen);
  // Every raycast target at the point, top-most first.
  static std::vector<Graphic*> raycastAll(vec2 screen);
  static bool isPointerOverGameObject();
  // The object whose handler took the current press, or null.
  static GameObject* pressedObject();

  // Sees every pointer event after the widgets have; returns a token for removeListener.
  static int addListener(std::function<void(PointerPhase, vec2)> fn);
  static void removeListener(int token);

  // Forgets the pointer (engine teardown, tests).
  static void reset();
};

}  // namespace platform::ui

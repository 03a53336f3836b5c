#pragma once
// The pointers for the interface: the input layer (touch, mouse) and scenario scripts feed it
// positions in screen pixels — bottom-left origin, y up, as RectTransform::screenRect — and
// it finds what is under each pointer and tells the widgets.
//
// Hit-testing picks the top-most raycast target: canvases in draw order (camera and world
// canvases first, overlays last; then ascending sortingOrder; then scene order), and inside a
// canvas later siblings and children over earlier ones. Hidden objects, disabled graphics,
// graphics with raycastTarget off, graphics under a canvas group that does not block
// raycasts and graphics at a point a mask above them clips away (RectMask) are passed over. A press goes to the first pointer handler on the hit object or
// above it; a click is a press and a release of the same pointer on the same handler.
//
// Pointers are told apart by id (PointerId, pointer.h). Each pointer holds at most one handler
// and a handler is held by at most one pointer: a second finger pressing a handler another
// finger holds presses nothing. The calls without an id are pointer 0, the primary pointer.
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
  static void pointerDown(vec2 screen) { pointerDown(kPrimaryPointer, screen); }
  static void pointerMove(vec2 screen) { pointerMove(kPrimaryPointer, screen); }
  static void pointerUp(vec2 screen) { pointerUp(kPrimaryPointer, screen); }
  // A down for a pointer that is already down first lets its earlier press go (an up, no click).
  static void pointerDown(PointerId id, vec2 screen);
  static void pointerMove(PointerId id, vec2 screen);
  static void pointerUp(PointerId id, vec2 screen);

  // Sees every pointer event from outside (not the ones the event system makes itself, such as
  // the up before a second down): replays record them. Null to stop.
  enum class PointerEventKind : uint8_t { Down, Move, Up };
  using PointerObserver = std::function<void(PointerEventKind, PointerId, vec2)>;
  static void setPointerObserver(PointerObserver observer);

  // The state as last fed, for the input layer and game code; without an id, pointer 0.
  static vec2 pointerPosition(PointerId id = kPrimaryPointer);
  static bool pointerHeld(PointerId id = kPrimaryPointer);
  // The ids of the pointers down now, ascending.
  static std::vector<PointerId> heldPointers();
  // Frame numbers (Time::frameCount) of the last press and release; 0 before the first.
  static uint64_t pointerDownFrame(PointerId id = kPrimaryPointer);
  static uint64_t pointerUpFrame(PointerId id = kPrimaryPointer);

  // The top-most raycast target at a screen point, or null.
  static Graphic* raycast(vec2 screen);
  // Every raycast target at the point, top-most first.
  static std::vector<Graphic*> raycastAll(vec2 screen);
  static bool isPointerOverGameObject(PointerId id = kPrimaryPointer);
  // The object whose handler took the pointer's current press, or null.
  static GameObject* pressedObject(PointerId id = kPrimaryPointer);

  // Sees every event of pointer 0 after the widgets have; returns a token for removeListener.
  static int addListener(std::function<void(PointerPhase, vec2)> fn);
  // Sees every event of every pointer, with its id.
  static int addListener(std::function<void(PointerPhase, vec2, PointerId)> fn);
  static void removeListener(int token);

  // Forgets every pointer (engine teardown, tests).
  static void reset();
};

}  // namespace platform::ui

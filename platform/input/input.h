#pragma once
// The touch-controls layer as the game reads it: named buttons and axes of the control layout,
// keys, the pointer and the cursor lock.
//
// Everything the game reads is a per-frame snapshot taken in the input phase (frame step 4):
// a button pressed between two snapshots reads as pressed-this-frame on exactly one frame,
// whatever else happens during that frame. Backends (the on-screen controls, keyboard, mouse,
// touch and gamepad, a scenario script) feed the live state at any time; what they feed shows
// at the next snapshot.
//
// Several backends may drive the same name at once (a key bound to "Fire" and the on-screen fire
// button): a button is held while any of them holds it, and an axis reads the value of largest
// magnitude among them.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace platform {

enum class InputSource : uint8_t { Keyboard, Mouse, Touch, Gamepad, OnScreen, Scenario, Code };
inline constexpr int kInputSourceCount = 7;

// A device or script that feeds the layer. poll() runs once per frame, just before the snapshot.
class InputBackend {
 public:
  virtual ~InputBackend() = default;
  virtual void poll() = 0;
  // The engine was torn down (scenario restart): forget pending presses.
  virtual void reset() {}
};

// How an axis fed by digital sources (keys bound to an axis) eases towards its target; analog
// sources (sticks, the on-screen joystick, scripts) pass straight through.
struct AxisResponse {
  float gravity = 3;      // units per second back towards 0 when nothing pushes
  float sensitivity = 3;  // units per second towards the pushed value
  bool snap = true;       // jump to 0 first when the push reverses
};

// Everything the backends have fed since the last snapshot: what a replay keeps of a frame's
// input, so that restoring it gives the game the very same snapshot.
struct InputFeeds {
  struct Button {
    std::string name;
    uint32_t holders = 0;  // one bit per InputSource
    bool pressed = false, released = false;
    friend bool operator==(const Button&, const Button&) = default;
  };
  struct Axis {
    std::string name;
    std::array<float, kInputSourceCount> value{};
    uint32_t analog = 0, fed = 0;
    friend bool operator==(const Axis&, const Axis&) = default;
  };
  std::vector<Button> buttons, keys;
  std::array<Button, 3> mouse{};
  std::vector<Axis> axes;
  vec2 pointer{0};
  bool pointerKnown = false;
  vec2 motion{0};
  float scroll = 0;
  bool locked = false, visible = true;
  friend bool operator==(const InputFeeds&, const InputFeeds&) = default;
};

// What a source held aside has fed since it last let go of everything (Input::holdAside): the
// controls it holds and the axes it pushes, and the pointer presses it made, in order. The
// autoplay player's device mode reads its pilots' wishes here and sends them on as the events a
// keyboard, a touch screen or a gamepad would send, so they reach the game through the devices.
struct HeldAside {
  struct Pointer {
    enum class Kind { Down, Move, Up } kind = Kind::Down;
    int id = 0;
    vec2 at{0};
    friend bool operator==(const Pointer&, const Pointer&) = default;
  };
  std::map<std::string, bool, std::less<>> buttons, keys;  // held (true) or let go
  std::map<std::string, float, std::less<>> axes;
  std::vector<Pointer> pointers;  // taken by whoever sends them on
};

class Input {
 public:
  // ---- Reading: the snapshot of this frame ----
  static bool getButton(std::string_view name);
  static bool getButtonDown(std::string_view name);
  static bool getButtonUp(std::string_view name);
  // Smoothed for digital sources, the raw value otherwise.
  static float getAxis(std::string_view name);
  static float getAxisRaw(std::string_view name);

  // Key names are case-insensitive ("space", "escape", "a", "left shift").
  static bool getKey(std::string_view key);
  static bool getKeyDown(std::string_view key);
  static bool getKeyUp(std::string_view key);
  static bool anyKey();
  static bool anyKeyDown();

  // Screen pixels from the bottom-left corner, y up (the interface's convention).
  static vec2 mousePosition();
  // 0 primary (and a touch), 1 secondary, 2 middle.
  static bool getMouseButton(int button);
  static bool getMouseButtonDown(int button);
  static bool getMouseButtonUp(int button);

  // A locked cursor is hidden and held in the window; pointer motion still arrives as
  // "Mouse X" / "Mouse Y". The windowed front applies it.
  static bool cursorLocked();
  static void setCursorLocked(bool locked);
  static bool cursorVisible();
  static void setCursorVisible(bool visible);

  // ---- Feeding (backends) ----
  static void setButton(std::string_view name, bool held, InputSource source);
  static void setAxis(std::string_view name, float value, InputSource source, bool analog = true);
  static void setKey(std::string_view key, bool held, InputSource source);
  static void setMouseButton(int button, bool held, InputSource source);
  // Moves the pointer; the movement since the last snapshot becomes "Mouse X" / "Mouse Y".
  static void setPointerPosition(vec2 pixels);
  // Moves the pointer without the move counting as motion (a finger holding an on-screen control:
  // its slide is the control's, not a look).
  static void placePointer(vec2 pixels);
  // Relative motion alone (a locked cursor does not move).
  static void addPointerMotion(vec2 pixels);
  // Wheel steps this frame; read as the axis "Mouse Scroll Wheel".
  static void addScroll(float steps);
  // Drops everything one source holds (a device unplugged, the window losing focus).
  static void releaseAll(InputSource source);

  // "Mouse X" = pixels moved × sensitivity (0.1 unless the settings say otherwise).
  static void setMouseSensitivity(float perPixel);
  static float mouseSensitivity();
  static void setAxisResponse(std::string_view name, AxisResponse response);

  // While a source is held aside, what it feeds (buttons, keys, axes, and its pointer presses
  // through PointerFeed) is kept in heldAside() instead of reaching the snapshot; releaseAll of
  // that source clears the kept controls. Off again: it feeds as before.
  static void holdAside(InputSource source, bool on);
  static bool isHeldAside(InputSource source);
  static HeldAside& heldAside();
  // How a digitally fed axis eases (the default response when none was set).
  static AxisResponse axisResponse(std::string_view name);

  static void addBackend(InputBackend* backend);
  static void removeBackend(InputBackend* backend);

  // ---- Engine side ----
  // Polls the backends and takes the frame's snapshot; the input system calls it each frame.
  static void snapshot(double realDelta);
  // Back to nothing held, no axes, cursor free (engine teardown, tests).
  static void reset();

  // ---- Replays ----
  // Called once a frame after the backends have polled and before the snapshot is taken.
  using FeedObserver = std::function<void(double realDelta)>;
  static void setFeedObserver(FeedObserver observer);
  // While set, the snapshot takes its feeds from `source` instead of polling the backends.
  static void setFeedSource(std::function<void()> source);
  static void captureFeeds(InputFeeds& out);
  static void restoreFeeds(const InputFeeds& in);
};

}  // namespace platform

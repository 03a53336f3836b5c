/*
 * Collects what several sources press, push and move, and turns it once a frame into the values
 * the game reads. Setters change only the feeds; snapshot lets the sources feed, then builds
 * frames from the result, and the button, key, mouse and axis getters read those frames, so their
 * answers hold still until the next snapshot. Cursor flags, by contrast, change at once. A source
 * held aside has its buttons, keys and axes recorded separately instead of reaching the feeds.
 * Everything shares one state without locks, so callers must not use it from several threads at
 * once.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <vector>

namespace platform {
namespace {

// The two flags stay set until the next snapshot takes them, so a tap that starts and ends between
// two snapshots is not lost.
struct ButtonFeed {
  uint32_t holders = 0;  // one bit per InputSource
  bool pressed = false;  // since the last snapshot
  bool released = false;
};
// Such a short tap reads as held false with down and up both true.
struct ButtonFrame {
  bool held = false;
  bool down = false;
  bool up = false;
};

// Each source has its own slot, so one source letting go does not wipe out another's push.
struct AxisFeed {
  std::array<float, kInputSourceCount> value{};
  uint32_t analog = 0;  // bit set: that source's value passes unsmoothed
  // One bit per source that has set a value since its last release; slots without it are skipped.
  uint32_t fed = 0;
};
// Unlike button frames, these stay from frame to frame, because smoothing starts from the previous
// smoothed value.
struct AxisFrame {
  float raw = 0;
  float smoothed = 0;
};

using ButtonMap = std::map<std::string, ButtonFeed, std::less<>>;
using ButtonFrames = std::map<std::string, ButtonFrame, std::less<>>;

struct State {
  ButtonMap buttons, keys;
  ButtonFrames buttonFrames, keyFrames;
  std::array<ButtonFeed, 3> mouse{};
  std::array<ButtonFrame, 3> mouseFrames{};
  std::map<std::string, AxisFeed, std::less<>> axes;
  std::map<std::string, AxisFrame, std::less<>> axisFrames;
  std::map<std::string, AxisResponse, std::less<>> responses;
  vec2 pointer{0};
  vec2 pointerFrame{0};
  // Until a first position arrives there is nothing to measure movement from.
  bool pointerKnown = false;
  vec2 motion{0};
  float scroll = 0;
  float sensitivity = 0.1f;
  bool locked = false;
  bool visible = true;
  bool anyHeld = false;
  bool anyDown = false;
  std::vector<InputBackend*> backends;
  uint32_t heldAsideSources = 0;
  // One record shared by whichever sources are held aside.
  HeldAside aside;
  Input::FeedObserver feedObserver;
  std::function<void()> feedSource;
};

State& state() {
  static State s;
  return s;
}

// The masks have 32 bits, so source values must stay below 32.
uint32_t bit(InputSource s) { return 1u << static_cast<unsigned>(s); }

// Edges belong to the button as a whole: if a second source presses while the first holds, there
// is no new press, and the release comes only when the last holder lets go.
void feed(ButtonFeed& f, bool held, InputSource source) {
  bool was = f.holders != 0;
  if (held) f.holders |= bit(source);
  else f.holders &= ~bit(source);
  bool now = f.holders != 0;
  if (!was && now) f.pressed = true;
  if (was && !now) f.released = true;
}

// Reads the edges and clears them, so each press or release shows in a single frame.
ButtonFrame take(ButtonFeed& f) {
  ButtonFrame out{f.holders != 0, f.pressed, f.released};
  f.pressed = f.released = false;
  return out;
}

std::string keyName(std::string_view key) {
  std::string k(key);
  for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

// Null means the name had no feed at the last snapshot; the getters read that as not held, pressed
// or released.
template <class Map>
const ButtonFrame* frameOf(const Map& frames, std::string_view name) {
  auto it = frames.find(name);
  return it == frames.end() ? nullptr : &it->second;
}

void snapshotButtons(ButtonMap& feeds, ButtonFrames& frames) {
  frames.clear();
  for (auto it = feeds.begin(); it != feeds.end();) {
    // The frame is stored before the feed may be erased, so a release still reaches the game for
    // one frame.
    frames.emplace(it->first, take(it->second));
    // Once nobody holds it, its release has been seen: the next frame reads it as untouched.
    if (it->second.holders == 0) it = feeds.erase(it);
    else ++it;
  }
}

// Moves at most rate times dt and never overshoots: at rate 3 and dt 0.1, 0 towards 1 gives 0.3,
// while 0.9 lands on 1.
float towards(float current, float target, float rate, double dt) {
  float step = rate * static_cast<float>(dt);
  if (std::fabs(target - current) <= step) return target;
  return current + (target > current ? step : -step);
}

}  // namespace

bool Input::getButton(std::string_view name) {
  auto* f = frameOf(state().buttonFrames, name);
  return f && f->held;
}
bool Input::getButtonDown(std::string_view name) {
  auto* f = frameOf(state().buttonFrames, name);
  return f && f->down;
}
bool Input::getButtonUp(std::string_view name) {
  auto* f = frameOf(state().buttonFrames, name);
  return f && f->up;
}

float Input::getAxis(std::string_view name) {
  auto& frames = state().axisFrames;
  auto it = frames.find(name);
  return it == frames.end() ? 0.0f : it->second.smoothed;
}
float Input::getAxisRaw(std::string_view name) {
  auto& frames = state().axisFrames;
  auto it = frames.find(name);
  return it == frames.end() ? 0.0f : it->second.raw;
}

bool Input::getKey(std::string_view key) {
  auto* f = frameOf(state().keyFrames, keyName(key));
  return f && f->held;
}
bool Input::getKeyDown(std::string_view key) {
  auto* f = frameOf(state().keyFrames, keyName(key));
  return f && f->down;
}
bool Input::getKeyUp(std::string_view key) {
  auto* f = frameOf(state().keyFrames, keyName(key));
  return f && f->up;
}
bool Input::anyKey() { return state().anyHeld; }
bool Input::anyKeyDown() { return state().anyDown; }

vec2 Input::mousePosition() { return state().pointerFrame; }
// A button number outside 0 to 2 reads as not pressed instead of indexing past the array.
bool Input::getMouseButton(int b) { return b >= 0 && b < 3 && state().mouseFrames[static_cast<std::size_t>(b)].held; }
bool Input::getMouseButtonDown(int b) { return b >= 0 && b < 3 && state().mouseFrames[static_cast<std::size_t>(b)].down; }
bool Input::getMouseButtonUp(int b) { return b >= 0 && b < 3 && state().mouseFrames[static_cast<std::size_t>(b)].up; }

bool Input::cursorLocked() { return state().locked; }
void Input::setCursorLocked(bool locked) { state().locked = locked; }
// Locking hides the cursor without touching the visible flag, so unlocking brings back the earlier
// choice.
bool Input::cursorVisible() { return state().visible && !state().locked; }
void Input::setCursorVisible(bool visible) { state().visible = visible; }

namespace {
bool asideFrom(InputSource source) { return (state().heldAsideSources & bit(source)) != 0; }
}  // namespace

void Input::setButton(std::string_view name, bool held, InputSource source) {
  if (asideFrom(source)) {
    state().aside.buttons[std::string(name)] = held;
    return;
  }
  auto& m = state().buttons;
  auto it = m.find(name);
  if (it == m.end()) {
    // Letting go of a name that has no feed changes nothing, so no entry is made for it.
    if (!held) return;
    it = m.emplace(std::string(name), ButtonFeed{}).first;
  }
  feed(it->second, held, source);
}

void Input::setAxis(std::string_view name, float value, InputSource source, bool analog) {
  // A NaN or infinity is dropped and the source's last value stays. An infinity let through would
  // outweigh any finite push in snapshot.
  if (!std::isfinite(value)) return;
  if (asideFrom(source)) {
    state().aside.axes[std::string(name)] = value;
    return;
  }
  auto& m = state().axes;
  auto it = m.find(name);
  if (it == m.end()) it = m.emplace(std::string(name), AxisFeed{}).first;
  auto i = static_cast<std::size_t>(source);
  // This is a level, not an amount per frame: it stays until the source sets another value or is
  // released.
  it->second.value[i] = value;
  it->second.fed |= bit(source);
  if (analog) it->second.analog |= bit(source);
  else it->second.analog &= ~bit(source);
}

void Input::setKey(std::string_view key, bool held, InputSource source) {
  // Lowercased before the branch, so the record of a held-aside source uses the same key names as
  // the feeds.
  std::string k = keyName(key);
  if (asideFrom(source)) {
    state().aside.keys[k] = held;
    return;
  }
  auto& m = state().keys;
  auto it = m.find(k);
  if (it == m.end()) {
    if (!held) return;
    it = m.emplace(k, ButtonFeed{}).first;
  }
  feed(it->second, held, source);
}

void Input::setMouseButton(int button, bool held, InputSource source) {
  // Mouse buttons of a held-aside source are dropped, not recorded.
  if (button < 0 || button >= 3 || asideFrom(source)) return;
  feed(state().mouse[static_cast<std::size_t>(button)], held, source);
}

void Input::setPointerPosition(vec2 pixels) {
  State& s = state();
  // Moves add up until the snapshot. The first known position only sets the starting point, so the
  // view does not jump.
  if (s.pointerKnown) s.motion += pixels - s.pointer;
  s.pointer = pixels;
  s.pointerKnown = true;
}

// Moves the pointer without counting the jump as motion; later positions are measured from here.
void Input::placePointer(vec2 pixels) {
  State& s = state();
  s.pointer = pixels;
  s.pointerKnown = true;
}

void Input::addPointerMotion(vec2 pixels) { state().motion += pixels; }
void Input::addScroll(float steps) { state().scroll += steps; }

void Input::releaseAll(InputSource source) {
  State& s = state();
  // For a held-aside source only the record is emptied; the live feeds are left alone.
  if (asideFrom(source)) {
    s.aside.buttons.clear();
    s.aside.keys.clear();
    s.aside.axes.clear();
    return;
  }
  // Goes through feed rather than clearing the maps, so what this source alone held gets its
  // release edge at the next snapshot and other holders keep theirs.
  for (auto& [n, f] : s.buttons) feed(f, false, source);
  for (auto& [n, f] : s.keys) feed(f, false, source);
  for (auto& f : s.mouse) feed(f, false, source);
  for (auto& [n, a] : s.axes) {
    a.value[static_cast<std::size_t>(source)] = 0;
    a.fed &= ~bit(source);
  }
}

void Input::setMouseSensitivity(float perPixel) { state().sensitivity = perPixel; }
float Input::mouseSensitivity() { return state().sensitivity; }
void Input::setAxisResponse(std::string_view name, AxisResponse response) {
  state().responses[std::string(name)] = response;
}

void Input::holdAside(InputSource source, bool on) {
  State& s = state();
  if (on) s.heldAsideSources |= bit(source);
  else s.heldAsideSources &= ~bit(source);
  // Switching either way starts with an empty record, so nothing recorded earlier carries over.
  s.aside = HeldAside{};
}
bool Input::isHeldAside(InputSource source) { return asideFrom(source); }
HeldAside& Input::heldAside() { return state().aside; }

AxisResponse Input::axisResponse(std::string_view name) {
  const auto& r = state().responses;
  auto it = r.find(name);
  return it == r.end() ? AxisResponse{} : it->second;
}

void Input::addBackend(InputBackend* backend) {
  auto& b = state().backends;
  // Adding a backend twice would poll it twice a frame. Only the pointer is kept, so a backend
  // must be removed before it is destroyed.
  if (std::find(b.begin(), b.end(), backend) == b.end()) b.push_back(backend);
}
void Input::removeBackend(InputBackend* backend) { std::erase(state().backends, backend); }

void Input::snapshot(double realDelta) {
  State& s = state();
  // A feed source takes the place of the backends: while one is set, they are not polled.
  if (s.feedSource) {
    s.feedSource();
  } else {
    // Loops over a copy, so a backend may add or remove backends from its poll without breaking
    // the loop.
    for (InputBackend* b : std::vector<InputBackend*>(s.backends)) b->poll();
  }
  // Must run after feeding and before the edges are taken, so that captureFeeds called from it
  // sees all of this frame's presses, releases and motion.
  if (s.feedObserver) s.feedObserver(realDelta);

  snapshotButtons(s.buttons, s.buttonFrames);
  snapshotButtons(s.keys, s.keyFrames);
  for (std::size_t i = 0; i < s.mouse.size(); ++i) s.mouseFrames[i] = take(s.mouse[i]);

  // Built from keys and mouse buttons only; a named button alone does not count.
  s.anyHeld = s.anyDown = false;
  for (auto& [n, f] : s.keyFrames) {
    s.anyHeld |= f.held;
    s.anyDown |= f.down;
  }
  for (auto& f : s.mouseFrames) {
    s.anyHeld |= f.held;
    s.anyDown |= f.down;
  }

  // Pointer movement and the wheel are per-frame quantities: they feed the axes as a source of
  // their own kind and are cleared once read.
  vec2 motion = s.motion * s.sensitivity;
  // Sensitivity scales pointer motion only: 20 pixels at 0.1 read as 2, while wheel steps pass
  // unscaled.
  float scroll = s.scroll;
  s.motion = vec2(0);
  s.scroll = 0;
  s.pointerFrame = s.pointer;

  // The push with the largest size wins, whatever its sign: -0.8 beats 0.5. On a tie the lower
  // source number stays. The analog flag is that of the winning source.
  auto rawOf = [](const AxisFeed& a, bool& analog) {
    float best = 0;
    analog = true;
    for (std::size_t i = 0; i < a.value.size(); ++i) {
      if (!(a.fed & (1u << i))) continue;
      if (std::fabs(a.value[i]) > std::fabs(best)) {
        best = a.value[i];
        analog = (a.analog & (1u << i)) != 0;
      }
    }
    return best;
  };
  auto settle = [&](std::string_view name, float raw, bool analog) {
    auto it = s.axisFrames.find(name);
    if (it == s.axisFrames.end()) it = s.axisFrames.emplace(std::string(name), AxisFrame{}).first;
    AxisFrame& f = it->second;
    f.raw = raw;
    // Analog values are taken as they are; a digital push is eased towards its target below.
    if (analog) {
      f.smoothed = raw;
      return;
    }
    AxisResponse r;
    if (auto ri = s.responses.find(name); ri != s.responses.end()) r = ri->second;
    if (raw == 0) {
      f.smoothed = towards(f.smoothed, 0, r.gravity, realDelta);
    } else {
      // With snap, a reversal starts from zero: at 0.6 with a push of -1, sensitivity 3 and dt
      // 0.1, the result is -0.3, where easing alone would give 0.3.
      if (r.snap && f.smoothed != 0 && (f.smoothed > 0) != (raw > 0)) f.smoothed = 0;
      f.smoothed = towards(f.smoothed, raw, r.sensitivity, realDelta);
    }
  };

  for (auto& [name, a] : s.axes) {
    bool analog = true;
    float raw = rawOf(a, analog);
    settle(name, raw, analog);
  }
  // Has to follow the loop above, because for a shared axis it compares with the raw value just
  // written there.
  auto addMotion = [&](const char* name, float v) {
    if (s.axes.contains(name)) {
      // A script or stick also drives it: the larger push wins, as for any shared axis.
      AxisFrame& f = s.axisFrames[name];
      if (std::fabs(v) > std::fabs(f.raw)) f.raw = f.smoothed = v;
    } else {
      // With no other feed, the axis is rewritten each frame and returns to 0 when the mouse
      // rests.
      settle(name, v, true);
    }
  };
  addMotion("Mouse X", motion.x);
  addMotion("Mouse Y", motion.y);
  addMotion("Mouse Scroll Wheel", scroll);
}

void Input::setFeedObserver(FeedObserver observer) { state().feedObserver = std::move(observer); }
void Input::setFeedSource(std::function<void()> source) { state().feedSource = std::move(source); }

namespace {
InputFeeds::Button toRecord(const std::string& name, const ButtonFeed& f) { return {name, f.holders, f.pressed, f.released}; }
ButtonFeed fromRecord(const InputFeeds::Button& b) { return {b.holders, b.pressed, b.released}; }
}  // namespace

// Copies the feeds with their untaken edges, plus the cursor flags. Frames, sensitivity and axis
// responses are left out, so equal results later need the same settings and the same smoothed
// values to start from.
void Input::captureFeeds(InputFeeds& out) {
  const State& s = state();
  out = InputFeeds{};
  for (const auto& [n, f] : s.buttons) out.buttons.push_back(toRecord(n, f));
  for (const auto& [n, f] : s.keys) out.keys.push_back(toRecord(n, f));
  // Mouse buttons are told apart by position, so their records carry an empty name.
  for (std::size_t i = 0; i < s.mouse.size(); ++i) out.mouse[i] = toRecord({}, s.mouse[i]);
  for (const auto& [n, a] : s.axes) out.axes.push_back({n, a.value, a.analog, a.fed});
  out.pointer = s.pointer;
  out.pointerKnown = s.pointerKnown;
  out.motion = s.motion;
  out.scroll = s.scroll;
  out.locked = s.locked;
  out.visible = s.visible;
}

// Replaces the feeds instead of merging. The game sees the restored input after the next snapshot,
// since the frames are untouched here; the cursor flags apply at once.
void Input::restoreFeeds(const InputFeeds& in) {
  State& s = state();
  s.buttons.clear();
  s.keys.clear();
  s.axes.clear();
  for (const auto& b : in.buttons) s.buttons.emplace(b.name, fromRecord(b));
  for (const auto& b : in.keys) s.keys.emplace(b.name, fromRecord(b));
  for (std::size_t i = 0; i < s.mouse.size(); ++i) s.mouse[i] = fromRecord(in.mouse[i]);
  for (const auto& a : in.axes) s.axes.emplace(a.name, AxisFeed{a.value, a.analog, a.fed});
  s.pointer = in.pointer;
  s.pointerKnown = in.pointerKnown;
  s.motion = in.motion;
  s.scroll = in.scroll;
  s.locked = in.locked;
  s.visible = in.visible;
}

void Input::reset() {
  State& s = state();
  // What was set up from outside is moved out before the state is replaced and put back after:
  // backends, responses, observer, feed source and sensitivity.
  auto backends = std::move(s.backends);
  float sensitivity = s.sensitivity;
  auto responses = std::move(s.responses);
  auto observer = std::move(s.feedObserver);
  auto source = std::move(s.feedSource);
  // Which sources are held aside also survives, but their record is emptied.
  const uint32_t aside = s.heldAsideSources;
  s = State{};
  s.heldAsideSources = aside;
  s.backends = std::move(backends);
  s.feedObserver = std::move(observer);
  s.feedSource = std::move(source);
  s.sensitivity = sensitivity;
  s.responses = std::move(responses);
  // Runs last, with the list back in place, so anything a backend feeds while resetting lands in
  // the new state.
  for (InputBackend* b : s.backends) b->reset();
}

}  // namespace platform

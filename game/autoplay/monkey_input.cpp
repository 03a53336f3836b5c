/*
 * Plays random input from one seeded generator. Starting installs a single instance as an input
 * backend; each poll first ages or releases what earlier polls pressed, then draws chances for new
 * presses. Fields remember the finger, keys and buttons still down, since a later poll or the stop
 * has to let them go. Every choice draws from the same state, so adding, removing or reordering a
 * draw changes all the input that follows for a given seed.
 */
#include "game/autoplay/monkey_input.h"

#include <memory>

#include "platform/app/app.h"
#include "platform/input/control_names.h"
#include "platform/input/pointer_feed.h"

namespace game::autoplay {

namespace {
using platform::Input;
using platform::InputSource;

constexpr platform::ui::PointerId kMonkeyFinger = 8;

std::unique_ptr<MonkeyInput>& monkey() {
  static std::unique_ptr<MonkeyInput> m;
  return m;
}

// The system back key stays out: a monkey that leaves the game on the first screen tests nothing.
bool allowedKey(const std::string& k) { return k != "escape"; }
}  // namespace

MonkeyInput* MonkeyInput::current() { return monkey().get(); }

MonkeyInput& MonkeyInput::start(uint64_t seed) {
  stop();
  monkey().reset(new MonkeyInput(seed));
  Input::addBackend(monkey().get());
  return *monkey();
}

// The finger is lifted while its position still exists, and the backend is unregistered before the
// object is freed, so the input layer is not left with a dangling pointer.
void MonkeyInput::stop() {
  if (!monkey()) return;
  MonkeyInput& m = *monkey();
  if (m.fingerDown_) platform::PointerFeed::up(kMonkeyFinger, m.finger_, InputSource::Touch);
  Input::removeBackend(&m);
  // No later poll will release what is still held, so all three sources the monkey uses are let go
  // here.
  for (InputSource s : {InputSource::Touch, InputSource::Keyboard, InputSource::Gamepad}) Input::releaseAll(s);
  monkey().reset();
}

MonkeyInput::MonkeyInput(uint64_t seed) : state_(seed * 6364136223846793005ull + 1442695040888963407ull) {}

MonkeyInput::~MonkeyInput() = default;

uint32_t MonkeyInput::next() {
  // PCG-style: a 64-bit LCG step, the high bits mixed down.
  state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
  // The top three bits add 0 to 7 to the shift: with 5 there it is 27, and the low 32 bits of the
  // result are kept.
  return static_cast<uint32_t>((state_ ^ (state_ >> 22)) >> (22 + (state_ >> 61)));
}

// Sends no releases, only forgets what was held. The generator and the counts carry on, so the
// sequence does not begin again.
void MonkeyInput::reset() {
  fingerDown_ = false;
  buttons_.clear();
  keysDown_.clear();
}

void MonkeyInput::poll() {
  const platform::Screen screen = platform::App::screen();
  const float w = static_cast<float>(screen.width > 0 ? screen.width : 1280);
  const float h = static_cast<float>(screen.height > 0 ? screen.height : 720);

  // The finger: down somewhere, maybe dragged, up after a few frames.
  if (fingerDown_) {
    if (--fingerFrames_ <= 0) {
      platform::PointerFeed::up(kMonkeyFinger, finger_, InputSource::Touch);
      fingerDown_ = false;
    } else if (unit() < 0.3f) {
      // Each axis moves by at most 40 pixels, and the clamp keeps the finger on the screen.
      finger_ = glm::clamp(finger_ + platform::vec2(unit() - 0.5f, unit() - 0.5f) * 80.0f, platform::vec2(0), platform::vec2(w, h));
      platform::PointerFeed::move(kMonkeyFinger, finger_);
    }
  } else if (unit() < 0.15f) {
    finger_ = platform::vec2(unit() * w, unit() * h);
    // Gives 1 to 20; with 1 the next poll already lifts the finger.
    fingerFrames_ = 1 + below(20);
    platform::PointerFeed::down(kMonkeyFinger, finger_, InputSource::Touch);
    fingerDown_ = true;
    ++taps_;
  }

  // Keys: pressed for one frame.
  for (const std::string& k : keysDown_) Input::setKey(k, false, InputSource::Keyboard);
  keysDown_.clear();
  if (unit() < 0.04f) {
    const std::vector<std::string> all = platform::ControlNames::all(platform::ControlKind::Key);
    if (!all.empty()) {
      const std::string& k = all[static_cast<std::size_t>(below(static_cast<int>(all.size())))];
      // A refused key has already used its draws, but is neither pressed nor counted.
      if (allowedKey(k)) {
        Input::setKey(k, true, InputSource::Keyboard);
        keysDown_.push_back(k);
        ++keys_;
      }
    }
  }

  // Buttons: held for a while.
  for (Held& b : buttons_)
    if (--b.frames <= 0) Input::setButton(b.name, false, InputSource::Gamepad);
  // Runs after the releases above, which still need the names of the expired entries.
  std::erase_if(buttons_, [](const Held& b) { return b.frames <= 0; });
  if (unit() < 0.05f) {
    const std::vector<std::string> all = platform::ControlNames::all(platform::ControlKind::Button);
    if (!all.empty()) {
      Held b{all[static_cast<std::size_t>(below(static_cast<int>(all.size())))], 1 + below(90)};
      Input::setButton(b.name, true, InputSource::Gamepad);
      buttons_.push_back(b);
      ++holds_;
    }
  }

  // Sticks and look: a new push now and then, held until the next.
  if (unit() < 0.03f) {
    const std::vector<std::string> all = platform::ControlNames::all(platform::ControlKind::Axis);
    if (!all.empty()) {
      const std::string& a = all[static_cast<std::size_t>(below(static_cast<int>(all.size())))];
      // Maps 0 up to 1 onto -1 up to 1: a draw of 0.75 pushes the axis to 0.5.
      Input::setAxis(a, unit() * 2.0f - 1.0f, InputSource::Gamepad);
    }
  }
}

}  // namespace game::autoplay

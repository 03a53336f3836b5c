// The game in a real window under Xvfb, on a simulated real-time clock: frame counts, the
// screenshot, the sound handed to the output, and resizing, F11 and closing through SDL's
// event queue.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/app/app.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/module.h"
#include "platform/core/assets.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/ui/module.h"
#include "platform/window/audio_output.h"
#include "platform/window/frame_pacer.h"
#include "platform/window/windowed_loop.h"
#include "tests/platform/window/window_server_sync.h"
#include "tests/support/engine_test.h"
#include "tools/synth/synth.h"

using namespace platform;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// OpenAL Soft picks its backends once per process: ask for the null output before anything opens.
const bool kNullOutput = (::setenv("ALSOFT_DRIVERS", "null", 0), true);

struct Quitter : Behaviour {
  float after = 0.3f;
  void update() override {
    if (Time::realtimeSinceStartup() >= after) App::quit();
  }
  static void describe(Describe<Quitter>& d) { d.field("after", &Quitter::after); }
};

// Real time for the loop that moves only when the loop waits: every frame takes no time and
// each wait lasts exactly as long as asked.
struct SimulatedClock {
  window::FramePacer::Clock::time_point now{100s};
  void drive(window::WindowOptions& o) {
    o.clock = [this] { return now; };
    o.wait = [this](window::FramePacer::Clock::duration d) { now += d; };
  }
};

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  std::array<int, 3> at(int x, int y) const {  // y from the top
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

Png readPng(const fs::path& file) {
  Png p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return p;
  image.format = PNG_FORMAT_RGBA;
  p.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) {
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
  }
  return p;
}

// Lets SDL read the X server until a window event of `kind` is queued (left in the queue for
// the loop); false if none comes within a few seconds.
bool awaitWindowEvent(Uint8 kind) {
  for (int i = 0; i < 3000; ++i) {
    SDL_PumpEvents();
    SDL_Event events[32];
    int n = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int k = 0; k < n; ++k)
      if (events[k].window.event == kind) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

class WindowedLoop : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (!window::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    render::registerModule();
    ui::registerModule();
    audio::registerModule();
    registerType<Quitter>();
    Assets::clear();
    Assets::addMaterial({"red", {1, 0, 0, 1}});
    App::clearQuit();
    shot = fs::temp_directory_path() / ("windowed_" + std::to_string(::getpid()) + ".png");
    fs::remove(shot);
    scene_file::buildFromString(R"(
objects:
  - name: Env
    components: [{type: RenderEnvironment, ambientLight: [1, 1, 1]}]
  - name: Cam
    tag: MainCamera
    components: [{type: Camera, clearFlags: SolidColour, backgroundColour: [0, 0, 1]}]
  - name: Box
    position: [0, 0, 3]
    components: [{type: MeshRenderer, materials: ["material:red"]}]
)");
    clock.drive(options);
  }
  void TearDown() override {
    fs::remove(shot);
    App::clearQuit();
    App::setHeadless(true);
    AudioListener::pause = false;
    EngineTest::TearDown();
  }
  fs::path shot;
  SimulatedClock clock;
  window::WindowOptions options;
};

TEST_F(WindowedLoop, ScreenshotThenQuitAfterOnTheLoopsClock) {
  options.width = 320;
  options.height = 240;
  options.screenshotAt = 0.2;
  options.screenshotFile = shot.string();
  options.quitAfter = 0.51;
  EXPECT_EQ(window::runWindowed(options), 0);
  EXPECT_TRUE(logs.contains("written to"));
  Png png = readPng(shot);
  ASSERT_EQ(png.width, 320);
  ASSERT_EQ(png.height, 240);
  EXPECT_EQ(png.at(160, 120), (std::array<int, 3>{255, 0, 0}));  // the box
  EXPECT_EQ(png.at(5, 5), (std::array<int, 3>{0, 0, 255}));       // the background
  // Frames start 1/60 s apart: the first at 0, the 32nd at 31/60 s, the first past 0.51 s.
  EXPECT_EQ(Time::frameCount(), 32u);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 31.0 / 60, 1e-4);
  EXPECT_FALSE(App::headless());
}

TEST_F(WindowedLoop, GameQuitEndsTheRunAndAMissingShotFileIsRefused) {
  GameObject::create("Q")->addComponent<Quitter>()->after = 0.09f;
  options.width = 200;
  options.height = 150;
  options.quitAfter = 5;
  EXPECT_EQ(window::runWindowed(options), 0);
  // The quit is asked in the 7th frame, the first to start at 0.09 s or later (at 6/60 s).
  EXPECT_EQ(Time::frameCount(), 7u);

  window::WindowOptions bad;
  bad.screenshotAt = 1;
  EXPECT_EQ(window::runWindowed(bad), 2);
  EXPECT_TRUE(logs.contains("needs a file"));
}

// The desktop asking the program to quit (logging out, a signal) ends the run like a close.
TEST_F(WindowedLoop, TheDesktopsQuitEndsTheRunBeforeAnotherFrame) {
  options.width = 200;
  options.height = 150;
  options.quitAfter = 5;
  int frame = 0;
  options.afterFrame = [&](double) {
    if (++frame != 3) return;
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  };
  EXPECT_EQ(window::runWindowed(options), 0);
  EXPECT_EQ(Time::frameCount(), 3u);
}

// What plays in the game reaches the sound output at its volume, and a paused listener silences it.
TEST_F(WindowedLoop, TheOutputPlaysWhatTheGameSoundsAtItsVolume) {
  fs::path sounds = fs::temp_directory_path() / ("windowed_sounds_" + std::to_string(::getpid()));
  fs::create_directories(sounds);
  ASSERT_TRUE(precinct::synth::writeWav((sounds / "engine_loop.wav").string(), precinct::synth::synthesize("engine_loop")));
  window::AudioOutput out;
  if (!out.openLoopback()) GTEST_SKIP() << "OpenAL Soft's loopback device is not available";
  out.setSoundDir(sounds.string());
  options.sound = &out;
  AudioSystem audio;
  engine->addSystem(&audio, AudioSystem::kOrder);
  Assets::addClip({"engine_loop", 1.0f});
  auto* source = GameObject::create("Engine")->addComponent<AudioSource>();
  source->clip = Assets::clip("engine_loop");
  source->loop = true;
  source->playOnAwake = false;

  // The peak of a tenth of a second of output, after the mixer's short fade from before.
  auto peak = [&out] {
    std::vector<int16_t> fade(2048 * 2), buf(4410 * 2);
    out.renderLoopback(fade.data(), 2048);
    out.renderLoopback(buf.data(), 4410);
    int p = 0;
    for (int16_t s : buf) p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
  };
  int frame = 0, silent = -1, loud = -1, quiet = -1, paused = -1;
  options.width = 200;
  options.height = 150;
  options.quitAfter = 5;
  options.afterFrame = [&](double) {
    switch (++frame) {
      case 2: silent = peak(); source->play(); break;
      case 4: loud = peak(); source->volume = 0.1f; break;
      case 6: quiet = peak(); AudioListener::pause = true; break;
      case 8: paused = peak(); App::quit(); break;
    }
  };
  EXPECT_EQ(window::runWindowed(options), 0);
  engine->removeSystem(&audio);
  out.close();
  fs::remove_all(sounds);
  EXPECT_LT(silent, 50) << "nothing plays before the source starts";
  EXPECT_GT(loud, 1000) << "the playing source reaches the output";
  EXPECT_GT(quiet, 0);
  EXPECT_GT(loud, quiet * 5) << "the source's volume reaches the output";
  EXPECT_LT(paused, 50) << "the listener's pause reaches the output";
}

// A resized window draws the scene and the interface at its new size; F11 goes fullscreen and
// back; closing the window ends the run right there.
TEST_F(WindowedLoop, ResizingFullscreenAndClosingThroughTheEventQueue) {
  scene_file::buildFromString(R"(
objects:
  - name: Canvas
    components: [{type: Canvas, renderMode: ScreenSpaceOverlay}]
    children:
      - name: RightHalf
        rect: {anchorMin: [0.5, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
        components: [{type: Image, colour: [0, 1, 0, 1]}]
)");
  InputSystem input;  // the snapshot the game reads the pointer from
  engine->addSystem(&input, InputSystem::kOrder);
  SDL_DisplayMode desktop{};
  int frame = 0, resizedAt = 0, fullAt = 0, backAt = 0, closedAt = 0;
  Screen resized, full, back;
  vec2 mouse{-1};
  bool fullFlag = false;
  options.width = 320;
  options.height = 240;
  options.screenshotAt = 0.5;
  options.screenshotFile = shot.string();
  options.quitAfter = 10;
  auto pushKey = [](SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
  };
  options.afterFrame = [&](double t) {
    ++frame;
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    if (frame == 2) {
      SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(w), &desktop);
      SDL_SetWindowSize(w, 480, 270);
      ASSERT_TRUE(awaitWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED)) << "the X server did not resize the window";
      syncWithWindowServer(w);
      resizedAt = frame;
    } else if (frame == resizedAt + 1) {
      resized = App::screen();
      SDL_Event e{};  // the mouse near the new top-right corner, in window coordinates
      e.type = SDL_MOUSEMOTION;
      e.motion.windowID = SDL_GetWindowID(w);
      e.motion.x = 470;
      e.motion.y = 10;
      SDL_PushEvent(&e);
    } else if (frame == resizedAt + 2) {
      mouse = Input::mousePosition();
    } else if (t > 0.55 && !fullAt) {  // after the screenshot
      pushKey(SDLK_F11);
      fullAt = frame;
    } else if (frame == fullAt + 1 || frame == backAt + 1) {
      // The loop took the key in this frame; its new size comes in the next one.
      awaitWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
    } else if (fullAt && frame == fullAt + 2) {
      full = App::screen();
      fullFlag = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
      pushKey(SDLK_F11);
      backAt = frame;
    } else if (backAt && frame == backAt + 2) {
      back = App::screen();
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_CLOSE;
      e.window.windowID = SDL_GetWindowID(w);
      SDL_PushEvent(&e);
      closedAt = frame;
    }
  };
  EXPECT_EQ(window::runWindowed(options), 0);
  engine->removeSystem(&input);

  EXPECT_EQ(resized.width, 480);
  EXPECT_EQ(resized.height, 270);
  EXPECT_EQ(mouse, vec2(470, 260)) << "the pointer is measured from the new bottom edge";
  Png png = readPng(shot);
  ASSERT_EQ(png.width, 480);
  ASSERT_EQ(png.height, 270);
  EXPECT_EQ(png.at(470, 135), (std::array<int, 3>{0, 255, 0})) << "the interface's right half reaches the new right edge";
  EXPECT_EQ(png.at(250, 135), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(png.at(230, 10), (std::array<int, 3>{0, 0, 255})) << "and starts at the new middle";
  EXPECT_EQ(png.at(220, 135), (std::array<int, 3>{255, 0, 0})) << "the scene follows too: the box stays in the middle";

  ASSERT_GT(fullAt, 0);
  EXPECT_TRUE(fullFlag) << "F11 makes the window fullscreen";
  EXPECT_EQ(full.width, desktop.w);
  EXPECT_EQ(full.height, desktop.h);
  EXPECT_EQ(back.width, 480) << "a second F11 gives back the window at its size";
  EXPECT_EQ(back.height, 270);

  ASSERT_GT(closedAt, 0);
  EXPECT_EQ(Time::frameCount(), static_cast<uint64_t>(closedAt)) << "no frame runs after the window is closed";
}

}  // namespace

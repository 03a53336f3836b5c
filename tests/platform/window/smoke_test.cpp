// The windowed game end to end under Xvfb: boot the real content into the main menu, take a
// screenshot, check what the scene file puts on screen, and click through SDL's event queue.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "apps/precinct/modules.h"
#include "platform/app/app.h"
#include "platform/app/game_process.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/window/windowed_loop.h"
#include "platform/window/windowed_script.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  std::array<int, 3> at(int x, int yFromBottom) const {
    int y = height - 1 - yFromBottom;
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
  if (png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) p.width = static_cast<int>(image.width), p.height = static_cast<int>(image.height);
  return p;
}

bool near(std::array<int, 3> a, std::array<int, 3> b, int tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)]) > tolerance) return false;
  return true;
}

class WindowedSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    if (!window::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    dir = fs::temp_directory_path() / ("smoke_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    precinct::registerModules();
  }
  void TearDown() override {
    if (process) process->stop();
    process.reset();
    App::setHeadless(true);
    App::clearQuit();
    fs::remove_all(dir);
  }
  void boot(bool headless) {
    if (process) process->stop();
    ProcessOptions o;
    o.contentDir = PRECINCT_CONTENT_DIR;
    o.dataDir = (dir / (headless ? "headless" : "windowed")).string();
    o.settingsFile = (dir / "settings.yaml").string();
    o.headless = headless;
    o.screen = {1280, 720, 96};
    process = std::make_unique<GameProcess>(o);
    process->start();
    ASSERT_TRUE(SceneManager::loadSceneImmediately(1));
  }
  vec2 centreOf(const char* path) {
    GameObject* o = GameObject::find(path);
    if (!o) return vec2(-1);
    return o->getComponent<ui::RectTransform>()->screenRect().centre();
  }
  fs::path dir;
  std::unique_ptr<GameProcess> process;
};

// The menu offers the daily bonus a second after it opens (a dialog over the middle of the
// screen), so the screenshot comes before that and the click goes to the settings button in
// the corner, which the dialog leaves free.
TEST_F(WindowedSmoke, MainMenuShowsAndAClickThroughSdlActsAsHeadless) {
  boot(false);
  fs::path shot = dir / "menu.png";
  vec2 play(-1), gear(-1);
  int pushed = 0;
  bool opened = false;
  window::WindowOptions o;
  // Real time that moves only while the loop waits for its next frame: the screenshot and the
  // click come at the same frames on any machine.
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::seconds(100);
  o.clock = [&now] { return now; };
  o.wait = [&now](std::chrono::steady_clock::duration d) { now += d; };
  o.screenshotAt = 0.8;
  o.screenshotFile = shot.string();
  o.quitAfter = 8;
  o.afterFrame = [&](double t) {
    if (play.x < 0) play = centreOf("/Canvas/Play");
    if (GameObject* d = GameObject::find("/Canvas/SettingsDialog"); d && d->activeInHierarchy()) {
      opened = true;
      App::quit();
    }
    if (t < 1.5 || pushed >= 2) return;
    if (pushed == 0) gear = centreOf("/Canvas/Settings");
    // Down on one frame, up on the next, at the button's place in window coordinates.
    SDL_Event e{};
    e.type = pushed == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = pushed == 0 ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(gear.x);
    e.button.y = static_cast<int>(720 - gear.y);
    SDL_PushEvent(&e);
    ++pushed;
  };
  ASSERT_FALSE(GameObject::find("/Canvas/SettingsDialog"));  // hidden until the button is pressed
  EXPECT_EQ(window::runWindowed(o), 0);
  EXPECT_EQ(pushed, 2);
  EXPECT_TRUE(opened) << "the click on the settings button did not open the settings dialog";

  Png png = readPng(shot);
  ASSERT_EQ(png.width, 1280);
  ASSERT_EQ(png.height, 720);
  // The Play button (#2fa84f): left of its label, inside its rounded shape.
  ASSERT_GE(play.x, 0);
  EXPECT_TRUE(near(png.at(static_cast<int>(play.x) - 120, static_cast<int>(play.y)), {0x2f, 0xa8, 0x4f}, 12));
  // Its label: white ink at the centre line of the button.
  int white = 0;
  for (int x = static_cast<int>(play.x) - 60; x < static_cast<int>(play.x) + 60; ++x)
    for (int y = static_cast<int>(play.y) - 15; y < static_cast<int>(play.y) + 15; ++y) white += near(png.at(x, y), {255, 255, 255}, 30);
  EXPECT_GT(white, 200);
  // The title "PRECINCT" (#f2b233) above it, and the background colour in a corner.
  int gold = 0;
  for (int x = 340; x < 940; x += 2)
    for (int y = 540; y < 620; y += 2) gold += near(png.at(x, y), {0xf2, 0xb2, 0x33}, 30);
  EXPECT_GT(gold, 100);
  EXPECT_TRUE(near(png.at(5, 360), {0x14, 0x20, 0x2c}, 8));

  // The same press and release, headless, does the same.
  boot(true);
  Engine::current().runSeconds(1.5);
  vec2 at = centreOf("/Canvas/Settings");
  ui::EventSystem::pointerDown(at);
  Engine::current().runFrames(1);
  ui::EventSystem::pointerUp(at);
  Engine::current().runFrames(1);
  GameObject* dialog = GameObject::find("/Canvas/SettingsDialog");
  EXPECT_TRUE(dialog && dialog->activeInHierarchy());
}

// A script in a window: the same simulated frames as headless, drawn, with pictures on request.
// Two runs of one script give the same picture to the byte, and it shows the main menu.
TEST_F(WindowedSmoke, AScriptRunsDrawnInAWindowAndItsScreenshotsRepeat) {
  fs::path script = dir / "menu.scenario";
  std::ofstream(script) << "fresh\nboot 1\nrun 30 frames\nscreenshot " << (dir / "run.png").string()
                        << "\nexpect time.frame == 30\nexpect scene.index == 1\n";
  std::vector<uint8_t> first;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ProcessOptions o;
    o.contentDir = PRECINCT_CONTENT_DIR;
    o.dataDir = (dir / "scripted").string();
    o.settingsFile = (dir / "settings.yaml").string();
    o.seed = 7;
    o.screen = {640, 360, 96};
    GameProcess p(o);
    p.start();
    window::ScriptWindowOptions w;
    w.hidden = true;
    EXPECT_EQ(window::runScriptWindowed(p, script.string(), w), 0);
    EXPECT_TRUE(App::headless()) << "the game side of a scripted run stays headless";
    vec2 play = centreOf("/Canvas/Play");
    p.stop();
    Png png = readPng(dir / "run.png");
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 360);
    EXPECT_TRUE(near(png.at(play.x - 60, play.y), {0x2f, 0xa8, 0x4f}, 12)) << "the Play button's green";
    EXPECT_TRUE(near(png.at(3, 180), {0x14, 0x20, 0x2c}, 8)) << "the menu's background";
    if (run == 0) first = png.rgba;
    else EXPECT_TRUE(png.rgba == first) << "the second run drew a different frame";
  }
}

}  // namespace

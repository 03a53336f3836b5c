// The front-end screens of the real content, laid out at three screen sizes with the top banner
// up: no control sits under the banner's strip, dialogs keep off the title, locked cards show
// their lock and the level list's viewport clips the cards scrolled out of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "apps/precinct/modules.h"
#include "game/frontend/layout/banner_clearance.h"
#include "platform/app/app.h"
#include "platform/app/game_process.h"
#include "platform/app/scenario_runner.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/services/ads/ad_service.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace game::testing {
namespace {

using platform::GameObject;
using platform::ui::Rect;
namespace fs = std::filesystem;

struct ScreenSize {
  int width, height, dpi;
};

std::string describe(const Rect& r) {
  std::ostringstream s;
  s << "[" << r.min.x << ", " << r.min.y << " .. " << r.max.x << ", " << r.max.y << "]";
  return s.str();
}

// Overlapping by more than a pixel's rounding.
bool overlaps(const Rect& a, const Rect& b) {
  return a.min.x < b.max.x - 0.5f && b.min.x < a.max.x - 0.5f && a.min.y < b.max.y - 0.5f && b.min.y < a.max.y - 0.5f;
}

class ScreenLayout : public ::testing::TestWithParam<ScreenSize> {
 protected:
  void SetUp() override {
    platform::log::setEcho(false);
    precinct::registerModules();
    platform::scenario::registerCoreCommands();
    const ScreenSize& s = GetParam();
    dir = fs::temp_directory_path() / ("precinct-layout-" + std::to_string(::getpid()) + "-" + std::to_string(s.width) + "x" +
                                       std::to_string(s.height));
    fs::remove_all(dir);
    platform::ProcessOptions o;
    o.contentDir = PRECINCT_CONTENT_DIR;
    o.dataDir = (dir / "data").string();
    o.settingsFile = (dir / "settings.yaml").string();  // none: the built-in defaults
    o.screen = {s.width, s.height, static_cast<float>(s.dpi)};
    process = std::make_unique<platform::GameProcess>(o);
    process->start();
    runner = std::make_unique<platform::scenario::Runner>(*process);
  }
  void TearDown() override {
    runner.reset();
    if (process) process->stop();
    process.reset();
    fs::remove_all(dir);
  }
  void run(const std::string& script) { ASSERT_EQ(runner->runText(script, "layout.scenario"), 0) << script; }

  // The top banner as the advertising service draws it, bottom-left origin.
  static bool banner(Rect& out) {
    auto service = platform::ads::Service::current();
    if (!service) return false;
    float h = static_cast<float>(platform::App::screen().height);
    for (const auto& o : service->overlays())
      if (o.format == platform::ads::Format::Banner && o.position == platform::ads::AdPosition::Top && o.visible) {
        out.min = {o.rect.x, h - o.rect.y - o.rect.height};
        out.max = {o.rect.x + o.rect.width, h - o.rect.y};
        return true;
      }
    return false;
  }

  // By path, hidden objects too.
  static GameObject* find(std::string_view path) {
    GameObject* found = nullptr;
    platform::detail::forEachObject(true, [&](GameObject& o) {
      if (o.path() == path) found = &o;
      return found == nullptr;
    });
    return found;
  }
  static Rect rectOf(std::string_view path) {
    GameObject* o = find(path);
    EXPECT_NE(o, nullptr) << path;
    auto* rt = o ? o->getComponent<platform::ui::RectTransform>() : nullptr;
    return rt ? rt->screenRect() : Rect{};
  }

  // Every control on screen (buttons, toggles, sliders) and every element that keeps clear of
  // the banner, on the game's own canvases.
  static std::vector<std::pair<std::string, Rect>> controls() {
    std::vector<std::pair<std::string, Rect>> out;
    auto add = [&](platform::Component& c) {
      GameObject& o = c.gameObject();
      if (!o.activeInHierarchy() || o.path().rfind("/AdsOverlay", 0) == 0) return;
      if (auto* rt = o.getComponent<platform::ui::RectTransform>()) out.emplace_back(o.path(), rt->screenRect());
    };
    for (auto* s : platform::findObjectsOfType<platform::ui::Selectable>()) add(*s);
    for (auto* c : platform::findObjectsOfType<BannerClearance>()) add(*c);
    return out;
  }

  // With the banner up, nothing of `controls()` under it; a screen without a banner says so.
  void expectClearOfTheBanner(const std::string& screen, std::size_t atLeast = 3) {
    SCOPED_TRACE(screen);
    Rect strip;
    ASSERT_TRUE(banner(strip)) << "no top banner on " << screen;
    auto all = controls();
    EXPECT_GE(all.size(), atLeast);
    for (auto& [path, r] : all)
      EXPECT_FALSE(overlaps(r, strip)) << path << " " << describe(r) << " is under the banner " << describe(strip);
  }

  fs::path dir;
  std::unique_ptr<platform::GameProcess> process;
  std::unique_ptr<platform::scenario::Runner> runner;
};

TEST_P(ScreenLayout, EveryScreenKeepsItsControlsClearOfTheBanner) {
  run(R"(
fresh
boot 0
run 10 frames
click /Canvas/ConsentDialog/Yes
until scene.index == 1 within 10s
until ads.banner.visible == true within 5s
)");
  // The banner keeps its strip across the screens: a wide one across the top.
  Rect strip;
  ASSERT_TRUE(banner(strip));
  EXPECT_GE(strip.width(), platform::App::screen().width - 1);
  expectClearOfTheBanner("main menu");
  run("until \"@daily_dialog.active\" == true within 3s\nrun 0.5s\nexpect \"@daily_dialog.active\" == true");
  expectClearOfTheBanner("main menu, daily bonus");
  EXPECT_FALSE(overlaps(rectOf("/Canvas/DailyBonusDialog"), rectOf("/Canvas/TitleArea/Title")))
      << "the daily bonus covers the title: " << describe(rectOf("/Canvas/DailyBonusDialog")) << " over "
      << describe(rectOf("/Canvas/TitleArea/Title"));
  run("click /Canvas/DailyBonusDialog/Row/Bonus1\nrun 3s\nclick /Canvas/Settings\nrun 0.5s\n"
      "expect \"/Canvas/SettingsDialog.active\" == true");
  expectClearOfTheBanner("main menu, settings");
  run("click /Canvas/SettingsDialog/Close\nclick /Canvas/FreeCoins\nrun 0.5s\n"
      "expect \"/Canvas/NotEnoughCoinsDialog.active\" == true");
  expectClearOfTheBanner("main menu, not enough coins");

  run("click /Canvas/NotEnoughCoinsDialog/Close\nclick /Canvas/Play\nuntil scene.index == 2 within 5s\n"
      "until ads.showing == \"none\" within 5s\nrun 0.5s\nexpect \"@mode_screen.active\" == true");
  expectClearOfTheBanner("chapter list");
  // The locked chapter's countdown and its name each have their own part of the button.
  ASSERT_NE(find("/Canvas/ModeScreen/Chapter6/TimedUnlock/Text"), nullptr);
  EXPECT_NE(find("/Canvas/ModeScreen/Chapter6/TimedUnlock/Text")->getComponent<platform::ui::Text>()->text(), "");
  EXPECT_FALSE(overlaps(rectOf("/Canvas/ModeScreen/Chapter6/TimedUnlock/Text"), rectOf("/Canvas/ModeScreen/Chapter6/TimedUnlock/Name")));

  run("click /Canvas/ModeScreen/Chapter0\nuntil ads.showing == \"none\" within 5s\nrun 0.5s\n"
      "expect \"@level_screen.active\" == true");
  expectClearOfTheBanner("level cards");
  const std::string cards = "/Canvas/LevelScreen/Chapter0/Scroll/Viewport/Content/";
  ASSERT_NE(find(cards + "Level2/Lock"), nullptr);
  EXPECT_FALSE(find(cards + "Level1/Lock")->activeSelf()) << "the open level shows a lock";
  EXPECT_TRUE(find(cards + "Level2/Lock")->activeSelf()) << "a locked level shows no lock";
  // The tenth card lies beyond the viewport's right edge: the pointer does not find it there.
  Rect viewport = rectOf("/Canvas/LevelScreen/Chapter0/Scroll/Viewport");
  Rect tenth = rectOf(cards + "Level10");
  ASSERT_GT(tenth.centre().x, viewport.max.x);
  if (tenth.centre().x < platform::App::screen().width) {
    platform::ui::Graphic* hit = platform::ui::EventSystem::raycast(tenth.centre());
    EXPECT_TRUE(!hit || !hit->gameObject().transform().isChildOf(&find(cards + "Level10")->transform()));
  }

  for (int scene : {3, 4, 5}) {
    run("boot " + std::to_string(scene) + "\nrun 1 frame\nuntil ads.banner.visible == true within 5s\nrun 0.5s\n" +
        "expect scene.index == " + std::to_string(scene));
    expectClearOfTheBanner("selection screen " + std::to_string(scene));
    run("click /Canvas/Right\nclick /Canvas/Buy\nrun 0.5s\nexpect \"/Canvas/LessCoins.active\" == true");
    expectClearOfTheBanner("selection screen " + std::to_string(scene) + ", coins short");
  }
  // Boot and loading show no banner of their own; one left over from the menu would have to
  // keep clear as well.
  for (int scene : {7, 0}) {
    run("boot " + std::to_string(scene) + "\nrun " + (scene == 0 ? "1 frame" : "0.5s") + "\nexpect scene.index == " +
        std::to_string(scene));
    if (banner(strip)) expectClearOfTheBanner("scene " + std::to_string(scene), 0);
  }
}

// A desktop window, the headless default (a 1080p phone) and a 20:9 phone.
INSTANTIATE_TEST_SUITE_P(Sizes, ScreenLayout,
                         ::testing::Values(ScreenSize{1280, 720, 96}, ScreenSize{1920, 1080, 480}, ScreenSize{2400, 1080, 420}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "at" +
                                  std::to_string(info.param.dpi);
                         });

}  // namespace
}  // namespace game::testing

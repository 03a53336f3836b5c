#include "game/autoplay/autoplay_player.h"

#include <memory>
#include <vector>

#include "fmt/format.h"
#include "game/autoplay/bike_pilot.h"
#include "game/autoplay/car_pilot.h"
#include "game/autoplay/companion_pilot.h"
#include "game/autoplay/on_foot_pilot.h"
#include "game/mission/level_manager.h"
#include "game/state/game_data.h"
#include "platform/app/app.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/input/pointer_feed.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"

namespace game::autoplay {

namespace {
using platform::InputSource;

constexpr int kBoot = 0, kMainMenu = 1, kLevelSelection = 2, kBikes = 3, kCars = 4, kWeapons = 5, kGameplay = 6;
// Seconds between two taps: screens animate in, and a person does not tap faster.
constexpr double kTapInterval = 0.6;
// Seconds of play a losing bot stands in the open before it gives up.
constexpr double kLoseWait = 20;
// The bot's finger; real fingers and the mouse keep pointer 0.
constexpr platform::ui::PointerId kBotPointer = 7;
// What tap() is given for an advert's close control.
const std::string kAdvertClose = "close the advert";

std::unique_ptr<AutoplayPlayer>& bot() {
  static std::unique_ptr<AutoplayPlayer> b;
  return b;
}

bool boundTo(const platform::ui::Button& b, const std::string& method, const std::string& argument) {
  for (const platform::ui::Binding& binding : b.onClick.bindings)
    if (binding.method == method && (argument.empty() || (binding.argument.set && binding.argument.text == argument)))
      return true;
  return false;
}

bool isDescendant(const platform::Transform* t, const platform::Transform& of) {
  for (; t; t = t->parent())
    if (t == &of) return true;
  return false;
}
}  // namespace

const char* toString(Outcome o) {
  switch (o) {
    case Outcome::Won: return "won";
    case Outcome::Lost: return "lost";
    default: return "playing";
  }
}

AutoplayPlayer* AutoplayPlayer::current() { return bot().get(); }

AutoplayPlayer& AutoplayPlayer::start(Goal goal, int chapter, int level) {
  stop();
  bot().reset(new AutoplayPlayer(goal, chapter, level));
  platform::Input::addBackend(bot().get());
  return *bot();
}

void AutoplayPlayer::openLevel(int chapter, int level) {
  // A chapter behind a countdown is open once its status says so; the level cards show up to
  // the unlocked count. The "finished" mark of a chapter is left alone: it is the player's.
  platform::Store::setInt("UNLOCK_STATUS_CHAPTER_" + std::to_string(chapter), 1);
  if (GameData::GetUnlockedLevels(chapter) < level) GameData::UnlockLevel(chapter, level);
}

void AutoplayPlayer::stop() {
  if (!bot()) return;
  if (bot()->devices_) {
    bot()->devices_->releaseAll();
    platform::Input::holdAside(InputSource::Code, false);
  }
  platform::Input::removeBackend(bot().get());
  platform::Input::releaseAll(InputSource::Code);
  bot().reset();
}

AutoplayPlayer::AutoplayPlayer(Goal goal, int chapter, int level)
    : goal_(goal), chapter_(chapter), level_(level), startedAt_(platform::Time::unscaledTime()) {}

AutoplayPlayer::~AutoplayPlayer() = default;

double AutoplayPlayer::seconds() const {
  return (endedAt_ >= 0 ? endedAt_ : platform::Time::unscaledTime()) - startedAt_;
}

void AutoplayPlayer::reset() {
  tapDown_ = false;
  dragTo_.reset();
  pilot_.reset();
  pilotFor_ = -1;
}

void AutoplayPlayer::setDoing(std::string what) {
  if (what != doing_) platform::log::infof("autoplay: {}", what);
  doing_ = std::move(what);
}

bool AutoplayPlayer::tap(const std::string& method, const std::string& argument) {
  // An advert on screen is closed with its own control (it has no method to be found by) in a
  // windowed run, which leaves adverts to the player; headless, they answer themselves.
  const bool advert = method == kAdvertClose;
  if (advert && platform::App::headless()) return false;
  std::vector<platform::ui::Button*> buttons;
  if (!advert) {
    // The shown buttons are found once a frame however many taps the bot weighs in it: a tap
    // only presses a finger, so nothing comes or goes between two of them.
    if (buttonsFrame_ != platform::Time::frameCount()) {
      shownButtons_ = platform::findObjectsOfType<platform::ui::Button>(false);
      buttonsFrame_ = platform::Time::frameCount();
    }
    buttons = shownButtons_;
  } else if (platform::GameObject* close = platform::GameObject::find("/AdsOverlay/Interstitial/Close")) {
    if (auto* b = close->getComponent<platform::ui::Button>()) buttons.push_back(b);
  }
  for (platform::ui::Button* b : buttons) {
    if (!b->isInteractable() || (!advert && !boundTo(*b, method, argument))) continue;
    auto* rect = b->getComponent<platform::ui::RectTransform>();
    if (!rect) continue;
    const platform::vec2 at = rect->screenRect().centre();
    // Only what a finger can reach: the top-most thing at that point must be this button.
    platform::ui::Graphic* top = platform::ui::EventSystem::raycast(at);
    if (!top || !isDescendant(&top->transform(), b->transform())) {
      if (coveredLogged_.insert(b->gameObject().path()).second)
        platform::log::infof("autoplay: {} is covered by {} at ({:.0f}, {:.0f})", b->gameObject().path(),
                             top ? top->gameObject().path() : std::string("nothing"), at.x, at.y);
      continue;
    }
    platform::PointerFeed::down(kBotPointer, at, InputSource::Code);
    tapDown_ = true;
    tapX_ = at.x;
    tapY_ = at.y;
    nextTapAt_ = platform::Time::unscaledTime() + kTapInterval;
    setDoing(argument.empty() ? "tap " + method : fmt::format("tap {} {}", method, argument));
    return true;
  }
  return false;
}

bool AutoplayPlayer::scrollToCard(const std::string& level) {
  for (platform::ui::Button* b : platform::findObjectsOfType<platform::ui::Button>(false)) {
    if (!b->isInteractable() || !boundTo(*b, "PlayLevel", level)) continue;
    auto* scroll = b->gameObject().getComponentInParent<platform::ui::ScrollRect>();
    auto* card = b->getComponent<platform::ui::RectTransform>();
    auto* view = scroll ? scroll->getComponent<platform::ui::RectTransform>() : nullptr;
    if (!card || !view) return false;
    const platform::ui::Rect v = view->screenRect();
    const platform::vec2 c = card->screenRect().centre();
    if (c.x >= v.min.x && c.x <= v.max.x) return false;  // in view, only covered
    // A thumb in the strip above the cards, sliding the card's way by up to a third of the view.
    const float dx = std::clamp(v.centre().x - c.x, -v.width() / 3, v.width() / 3);
    const platform::vec2 from(v.centre().x - dx / 2, v.max.y - 6);
    platform::ui::Graphic* top = platform::ui::EventSystem::raycast(from);
    if (!top || !isDescendant(&top->transform(), scroll->transform()) ||
        top->gameObject().getComponentInParent<platform::ui::Button>())
      return false;
    platform::PointerFeed::down(kBotPointer, from, InputSource::Code);
    tapDown_ = true;
    dragTo_ = from + platform::vec2(dx, 0);
    tapX_ = dragTo_->x;
    tapY_ = dragTo_->y;
    nextTapAt_ = platform::Time::unscaledTime() + kTapInterval;
    setDoing("drag the level cards towards level " + level);
    return true;
  }
  return false;
}

void AutoplayPlayer::frontEnd(int scene) {
  const std::string chapter = std::to_string(chapter_), level = std::to_string(level_);
  switch (scene) {
    case kBoot:
      if (!tap("Yes")) setDoing("wait for the boot screen");
      break;
    case kMainMenu:
      // Whatever pops up first (the daily bonus, the rate prompt, a coins dialog) is closed.
      if (tap("DailyBonusToggle", "false") || tap("eventHandler", "later") || tap("CrossButtonClicked") ||
          tap("CloseCoinsDialog") || tap("PlayBtn"))
        break;
      setDoing("wait for the main menu");
      break;
    case kLevelSelection:
      if (tap("PlayLevel", level) || tap("SelectChapter", chapter) || scrollToCard(level)) break;
      setDoing("wait for the level cards");
      break;
    case kBikes:
    case kCars:
    case kWeapons:
      if (!tap("hideItemPurchesed") && !tap("SelectVehicle")) setDoing("wait for the selection screen");
      break;
    default: setDoing(fmt::format("wait in scene {}", scene)); break;
  }
}

void AutoplayPlayer::inLevel() {
  LevelManager* level = LevelManager::Instance();
  if (!level) {
    setDoing("wait for the level");
    return;
  }
  if (level->Game_Elements.LevelComplete && level->Game_Elements.LevelComplete->activeInHierarchy()) {
    outcome_ = Outcome::Won;
  } else if (level->Game_Elements.LevelFailed && level->Game_Elements.LevelFailed->activeInHierarchy()) {
    outcome_ = Outcome::Lost;
  }
  if (outcome_ != Outcome::Playing) {
    if (endedAt_ < 0) endedAt_ = platform::Time::unscaledTime();
    // Back to the main menu from the panel, as a player who is done.
    if (platform::Time::unscaledTime() >= nextTapAt_ && tap("MainMenu")) return;
    setDoing(fmt::format("the level is {}", toString(outcome_)));
    return;
  }
  if (level->iscomplete) {
    setDoing("watch the outcome");
    return;
  }
  if (level->Game_Elements.objectiveDialog && level->Game_Elements.objectiveDialog->activeInHierarchy()) {
    if (platform::Time::unscaledTime() >= nextTapAt_ && tap("OK_DIALOG_PRESSED")) return;
    setDoing("read the objective");
    return;
  }
  // Asked to lose, the bot gives the enemies a while to win; then it gives up through the pause
  // panel as a player would (the open modes have nothing else that ends them but a death).
  if (goal_ == Goal::Lose) {
    if (playingSince_ < 0) playingSince_ = platform::Time::unscaledTime();
    if (platform::Time::unscaledTime() - playingSince_ > kLoseWait) {
      if (platform::Time::unscaledTime() >= nextTapAt_ && (tap("LevelFail") || tap("PauseGame"))) return;
    }
  }
  // The HUD's objective buttons (defuse the bomb, catch the prisoner) show when the rig is
  // where the objective wants it, and an objective's word in between (the radio's "now knock
  // down the gang") is read and closed: tapped as soon as they can be reached.
  if (goal_ == Goal::Win && platform::Time::unscaledTime() >= nextTapAt_ && (tap("DiffuseBomb") || tap("CatchPrisoner") || tap("ItemButtonOkClicked")))
    return;
  const int mode = static_cast<int>(level->playerType);
  if (!pilot_ || pilotFor_ != mode) {
    pilotFor_ = mode;
    pilot_.reset();
    if (level->playerType == PlayerType::RFPS) pilot_ = std::make_unique<OnFootPilot>(goal_);
    if (level->playerType == PlayerType::Car) pilot_ = std::make_unique<CarPilot>(goal_);
    if (level->playerType == PlayerType::Bike) pilot_ = std::make_unique<BikePilot>(goal_);
    if (level->playerType == PlayerType::Dog) pilot_ = std::make_unique<CompanionPilot>(goal_);
  }
  if (!pilot_) {
    // A rig the bot cannot drive yet: it gets out and goes on foot where the level allows.
    if (platform::Time::unscaledTime() < nextTapAt_ || !tap("MakeMeAShooter"))
      setDoing(fmt::format("no driver for player mode {}", mode));
    return;
  }
  setDoing(pilot_->drive(*level));
}

void AutoplayPlayer::sendThroughDevices(Via via, platform::DeviceEvents& out) {
  devices_ = std::make_unique<DeviceTranslator>(via, out);
  platform::Input::holdAside(InputSource::Code, true);
  platform::log::infof("autoplay: playing through the {}", via == Via::Keys ? "keys and the mouse" : via == Via::Touch ? "touch screen" : "gamepad");
}

void AutoplayPlayer::poll() {
  decide();
  if (devices_) devices_->send(platform::Input::heldAside(), platform::Time::unscaledTime());
}

void AutoplayPlayer::decide() {
  platform::Input::releaseAll(InputSource::Code);
  if (tapDown_ && dragTo_) {
    platform::PointerFeed::move(kBotPointer, *dragTo_, InputSource::Code);
    dragTo_.reset();
    return;
  }
  if (tapDown_) {
    platform::PointerFeed::up(kBotPointer, platform::vec2(tapX_, tapY_), InputSource::Code);
    tapDown_ = false;
    return;
  }
  const int scene = platform::SceneManager::activeSceneIndex();
  if (outcome_ != Outcome::Playing && scene != kGameplay) {
    setDoing(fmt::format("done: the level was {}", toString(outcome_)));
    return;
  }
  if (scene == kGameplay) {
    if (platform::Time::unscaledTime() >= nextTapAt_ && tap(kAdvertClose)) return;
    inLevel();
    return;
  }
  if (platform::Time::unscaledTime() < nextTapAt_) return;
  if (tap(kAdvertClose)) return;
  frontEnd(scene);
}

}  // namespace game::autoplay

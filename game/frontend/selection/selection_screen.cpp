/*
 * Holds the logic shared by the selection screens: browsing a row, locking and buying items,
 * adding coins, and the camera drag. Derived screens supply the row, the current number and the
 * price display through virtual methods. Item numbers count from 1, while activeObjectIdx and
 * ownership ids count from 0. After a change of item or ownership, SetLock brings the buttons,
 * price and balance up to date, and showModel switches the visible model.
 */
#include "game/frontend/selection/selection_screen.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "game/frontend/front_end.h"
#include "game/frontend/main_menu/main_menu_handler.h"
#include "game/frontend/settings/sound_manager.h"
#include "game/services/ads_utility.h"
#include "game/state/game_data.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/tween/tween.h"

namespace game {

std::string groupedNumber(int value) {
  // Widened before negation, because the lowest int has no positive counterpart in int.
  std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    out += digits[static_cast<std::size_t>(i)];
    // A comma follows a digit when the number of digits left is a multiple of three, except after
    // the last. For 1500, three digits remain after the 1, which gives "1,500".
    if ((n - i - 1) % 3 == 0 && i != n - 1) out += ',';
  }
  return value < 0 ? "-" + out : out;
}

void SelectionScreen::onEnable() {
  AdsUtility::showBanner();
  AdsUtility::hideBigBanner();
}

// The number must be set before SetLock and showModel, since both read it back through itemNumber.
void SelectionScreen::browse(int step) {
  if (auto* l = leftPanel()) l->setActive(false);
  if (auto* r = rightPanel()) r->setActive(false);
  frontend::click();
  const int n = static_cast<int>(models().size());
  // In C++ the remainder of a negative number is negative or zero, so n is added before the second
  // modulo. Stepping left from 0 in a row of 4 gives (-1 + 4) % 4 = 3. An empty row is skipped to
  // avoid dividing by zero.
  if (n > 0) activeObjectIdx = ((activeObjectIdx + step) % n + n) % n;
  setItemNumber(activeObjectIdx + 1);
  SetLock();
  showModel();
  if (auto* l = leftPanel()) l->setActive(true);
  if (auto* r = rightPanel()) r->setActive(true);
}

void SelectionScreen::LeftFun() { browse(-1); }
void SelectionScreen::RightFun() { browse(+1); }

// k counts from 1, so item 3 reads prices[2].
int SelectionScreen::priceOf(int k) const {
  if (k < 1 || k > static_cast<int>(prices.size())) {
    platform::log::errorf("{}: no price for item {} (prices holds {})", gameObject().path(), k, prices.size());
    return 0;
  }
  return prices[static_cast<std::size_t>(k - 1)];
}

// Leaves exactly one of the buy and select buttons active, according to ownership, and rewrites
// the coin total from the stored balance.
void SelectionScreen::SetLock() {
  const int k = itemNumber();
  if (owned(k - 1)) {
    buyButton->setActive(false);
    btnSelect->setActive(true);
    hidePrice();
  } else {
    showPrice(priceOf(k));
    buyButton->setActive(true);
    btnSelect->setActive(false);
  }
  totalEarning->setText(std::to_string(GameData::Coins()));
}

void SelectionScreen::showModel() {
  auto& row = models();
  // Everything in the row is switched off first. specs may be shorter than the row or have empty
  // entries, hence the separate checks.
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i]) row[i]->setActive(false);
    if (i < specs.size() && specs[i]) specs[i]->setActive(false);
  }
  // An item number of 0 would wrap to a huge index here, fail both bounds checks and show nothing.
  const std::size_t shown = static_cast<std::size_t>(itemNumber() - 1);
  if (shown < row.size() && row[shown]) row[shown]->setActive(true);
  if (shown < specs.size() && specs[shown]) specs[shown]->setActive(true);
}

void SelectionScreen::BuyButton() {
  frontend::click();
  beforeBuying();
  const int k = itemNumber();
  const int price = priceOf(k);
  // A balance equal to the price is enough: 500 coins buy an item at 500 and leave 0.
  if (GameData::Coins() < price) {
    lessCoins->setActive(true);
    return;
  }
  buyButton->setActive(false);
  GameData::Coins(GameData::Coins() - price);
  markOwned(k - 1);
  itemPurechesed->setActive(true);
  // Has to come after the deduction and markOwned, because it reads both the new balance and the
  // new ownership.
  SetLock();
  if (SoundManager* s = SoundManager::Instance()) s->UnlockSound();
}

// Closes whichever of the two purchase messages is open.
void SelectionScreen::hideItemPurchesed() {
  frontend::click();
  itemPurechesed->setActive(false);
  lessCoins->setActive(false);
}

// An int or numeric text starts the count-up directly; other kinds of argument, and empty text,
// ask for a rewarded video, whose reward arrives in RewardedVideoComplete.
void SelectionScreen::AddCoins(platform::Variant amount) {
  // Scene bindings hand their argument over as text; a whole number there is an amount too.
  if (auto* coins = std::get_if<int>(&amount)) {
    startRoutine(CoinCountUp(*coins));
  } else if (auto* text = std::get_if<std::string>(&amount); text && !text->empty()) {
    int value = 0;
    // from_chars stops at the first character it can't use, so the end must be checked too: "50"
    // is accepted, "50x" is refused. A number too large for int is reported through ec.
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec == std::errc() && end == text->data() + text->size()) startRoutine(CoinCountUp(value));
    else platform::log::errorf("{}: AddCoins takes a whole number of coins, not '{}'", gameObject().path(), *text);
  } else {
    AdsUtility::showRewardedVideo(this);
  }
}

void SelectionScreen::RewardedVideoComplete() {
  // The reward is credited by the count-up when it finishes, while the message closes at once.
  startRoutine(CoinCountUp(100));
  lessCoins->setActive(false);
}

platform::Routine SelectionScreen::CoinCountUp(int amount) {
  co_await platform::nextFrame();
  // This snapshot drives only the displayed count. The completion callback adds to the balance of
  // that moment: with 500 coins, a reward of 100 and a purchase of 200 in between, 400 is stored.
  const int v = GameData::Coins();
  startRoutine(CoinSounds(1.0f));
  // Shared ownership keeps the counter alive for the tween callbacks, which run after this routine
  // has ended.
  auto counted = std::make_shared<int>(v);
  platform::Ref<platform::ui::Text> text = totalEarning;
  // The stored balance changes once, at the end, so a purchase made meanwhile stays in effect.
  platform::tween::integer(v, v + amount, 1.0f, [counted](int value) { *counted = value; })
      .setDelay(1.0f)
      .setUpdateRealTime(true)
      .onUpdate([counted, text] {
        if (text) text->setText(std::to_string(*counted));
      })
      .onComplete([amount] { GameData::Coins(GameData::Coins() + amount); });
}

// Meant to run once per frame, as it scales by the frame time; drag carries the state from one
// call to the next. With turnCamera false the zoom and timers still work, but nothing fades or
// turns.
void SelectionScreen::cameraDrag(Drag& drag, platform::ui::CanvasGroup* group, bool turnCamera) {
  platform::Camera* camera = platform::Camera::main();
  if (!camera) return;
  const float dt = platform::Time::deltaTime();
  // Both press and release restart the hold timer and bring the interface back.
  if (platform::Input::getMouseButtonDown(0) || platform::Input::getMouseButtonUp(0)) {
    drag.isUIFadeSet = false;
    drag.timeSpent = 0;
    if (turnCamera && group) platform::tween::alpha(*group, 1.0f, 0.5f).setUpdateRealTime(true);
  }
  float targetFov = 60;
  if (platform::Input::getMouseButton(0)) {
    drag.timeSpent += dt;
    // With the default speed of 1.5 the result stays between -3 and 3, however fast the mouse
    // moves.
    float moved = std::clamp(platform::Input::getAxis("Mouse X"), -2.0f, 2.0f) * drag.cameraRotateSpeed;
    drag.x = platform::math::lerp(drag.x, moved, dt * 2.4f);
    camera->fieldOfView = std::clamp(camera->fieldOfView, 50.0f, 60.0f);
    targetFov = 50;
  } else {
    // Released, the turn eases toward a slow constant drift: 1.5 * 0.01 = 0.015 per call.
    drag.x = platform::math::lerp(drag.x, drag.cameraRotateSpeed * 0.01f, dt * 5);
  }
  // Moves a fraction dt of the remaining way. From 60 toward 50 with a frame time of 0.02, the
  // view goes to 59.8.
  camera->fieldOfView = platform::math::lerp(camera->fieldOfView, targetFov, dt);
  // Half a second of holding separates a drag from a tap. The flag keeps the fade from being
  // started again on each frame of the same hold.
  if (drag.timeSpent > 0.5f && !drag.isUIFadeSet) {
    drag.isUIFadeSet = true;
    if (turnCamera && group) platform::tween::alpha(*group, 0.0f, 0.5f).setUpdateRealTime(true);
  }
  if (turnCamera)
    if (platform::Transform* pivot = camera->transform().parent())
      pivot->setLocalEulerAngles(pivot->localEulerAngles() + platform::vec3(0, drag.x, 0));
}

void SelectionScreen::describe(platform::Describe<SelectionScreen>& d) {
  d.field("specs", &SelectionScreen::specs)
      .field("prices", &SelectionScreen::prices)
      .field("buyButton", &SelectionScreen::buyButton)
      .field("totalEarning", &SelectionScreen::totalEarning)
      .field("activeObjectIdx", &SelectionScreen::activeObjectIdx)
      .field("itemPurechesed", &SelectionScreen::itemPurechesed)
      .field("lessCoins", &SelectionScreen::lessCoins)
      .field("btnSelect", &SelectionScreen::btnSelect)
      .method("LeftFun", &SelectionScreen::LeftFun)
      .method("RightFun", &SelectionScreen::RightFun)
      .method("BuyButton", &SelectionScreen::BuyButton)
      .method("hideItemPurchesed", &SelectionScreen::hideItemPurchesed)
      .method("AddCoins", &SelectionScreen::AddCoins)
      .method("RewardedVideoComplete", &SelectionScreen::RewardedVideoComplete)
      .method("SetLock", &SelectionScreen::SetLock);
}

}  // namespace game

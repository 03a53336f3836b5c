#pragma once
// What the weapon, bike and car screens share: one item of a row shown at a time, browsed with
// left and right, bought with coins or chosen, and 100 coins for a rewarded video.
#include <string>
#include <vector>

#include "game/services/rewarded_video_listenrer.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

class SelectionScreen : public platform::Behaviour, public RewardedVideoListenrer {
 public:
  std::vector<platform::Ref<platform::GameObject>> specs;
  std::vector<int> prices;
  platform::Ref<platform::GameObject> buyButton;
  platform::Ref<platform::ui::Text> totalEarning;
  int activeObjectIdx = 0;
  platform::Ref<platform::GameObject> itemPurechesed;
  platform::Ref<platform::GameObject> lessCoins;
  platform::Ref<platform::GameObject> btnSelect;

  void LeftFun();
  void RightFun();
  void BuyButton();
  void hideItemPurchesed();
  // Without an argument: a rewarded video for coins; with an integer: the coin count-up.
  void AddCoins(platform::Variant amount);
  void RewardedVideoComplete() override;
  void SetLock();

  void onEnable() override;

  static void describe(platform::Describe<SelectionScreen>& d);

 protected:
  // The row's models, in row order.
  virtual std::vector<platform::Ref<platform::GameObject>>& models() = 0;
  virtual int itemNumber() const = 0;
  virtual void setItemNumber(int k) = 0;
  virtual bool owned(int id) const = 0;
  virtual void markOwned(int id) = 0;
  virtual void showPrice(int price) = 0;
  virtual void hidePrice() = 0;
  virtual platform::GameObject* leftPanel() const = 0;
  virtual platform::GameObject* rightPanel() const = 0;
  virtual void beforeBuying() {}

  // Shows model and details panel k - 1 only.
  void showModel();
  int priceOf(int k) const;
  // The camera drag of the vehicle screens; `turnCamera` also turns the view and fades the interface.
  struct Drag {
    float x = 0;
    float cameraRotateSpeed = 1.5f;
    float timeSpent = 0;
    bool isUIFadeSet = false;
  };
  void cameraDrag(Drag& drag, platform::ui::CanvasGroup* group, bool turnCamera);

 private:
  void browse(int step);
  platform::Routine CoinCountUp(int amount);
};

// Digit grouping without decimals: 1500 -> "1,500".
std::string groupedNumber(int value);

}  // namespace game

/*
 * Declares the weapon variant of SelectionScreen. The overrides hand the base class the buses row
 * and the number in GunNumber, while selecting, going back and loading the level are this screen's
 * own work.
 */
#pragma once
// The weapon selection screen (build index 5).
#include <memory>
#include <vector>

#include "game/frontend/selection/selection_screen.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/slider.h"

namespace game {

class GunSelectionHandler : public SelectionScreen {
 public:
  std::vector<platform::Ref<platform::GameObject>> buses;
  // Runs parallel to buses: entry GunNumber - 1 is the value stored as CurrentWeapon_Index on
  // selection.
  std::vector<int> playerWeaponsIndex;
  platform::Ref<platform::ui::Text> price;
  // Counts from 1, while the ids passed to owned and markOwned count from 0.
  int GunNumber = 1;
  platform::Ref<platform::GameObject> Loading;
  platform::Ref<platform::ui::Slider> loadingBar;  // on the loading overlay: the level's load
  platform::Ref<platform::GameObject> leftHandSideData;
  platform::Ref<platform::GameObject> rightHandSideData;
  std::shared_ptr<platform::AsyncOperation> async;

  void SelectVehicle();
  void BackButton();

  void start() override;

  static void describe(platform::Describe<GunSelectionHandler>& d);

 protected:
  std::vector<platform::Ref<platform::GameObject>>& models() override { return buses; }
  int itemNumber() const override { return GunNumber; }
  void setItemNumber(int k) override { GunNumber = k; }
  bool owned(int id) const override;
  void markOwned(int id) override;
  void showPrice(int value) override;
  void hidePrice() override;
  platform::GameObject* leftPanel() const override { return leftHandSideData.get(); }
  platform::GameObject* rightPanel() const override { return rightHandSideData.get(); }
  // BuyButton calls this before it looks up the price and compares it with the balance.
  void beforeBuying() override { hidePrice(); }

 private:
  platform::Routine LoadLevel();
};

}  // namespace game

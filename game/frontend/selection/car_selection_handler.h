/*
 * Declares the car variant of the shared selection screen. The base class does the browsing,
 * locking and buying, and reaches the car row, its current number, ownership, price display and
 * side panels through the protected overrides. The current number lives in a static, so it
 * outlasts any one instance.
 */
#pragma once
// The car selection screen (build index 4).
#include <vector>

#include "game/frontend/selection/selection_screen.h"

namespace game {

class CarSelectionHandler : public SelectionScreen {
 public:
  // Class-level: survives scene changes within a run, reset to 1 when the screen starts.
  static int vehcileNumber;

  std::vector<platform::Ref<platform::GameObject>> guns;
  platform::Ref<platform::ui::CanvasGroup> canvasGroup;
  platform::Ref<platform::ui::Image> price;
  platform::Ref<platform::GameObject> leftHandSideObject;
  platform::Ref<platform::GameObject> rightHandSideObject;
  // These four fields repeat the names and defaults of SelectionScreen::Drag.
  float x = 0;
  float cameraRotateSpeed = 1.5f;
  float timeSpent = 0;
  bool isUIFadeSet = false;

  void SelectVehicle();
  void BackButton();

  void start() override;
  void update() override;

  static void describe(platform::Describe<CarSelectionHandler>& d);

 protected:
  std::vector<platform::Ref<platform::GameObject>>& models() override { return guns; }
  int itemNumber() const override { return vehcileNumber; }
  // k counts from 1: browse passes activeObjectIdx + 1, so guns[2] is item 3.
  void setItemNumber(int k) override { vehcileNumber = k; }
  // id counts from 0, because SetLock and BuyButton pass the item number less one.
  bool owned(int id) const override;
  void markOwned(int id) override;
  void showPrice(int value) override;
  void hidePrice() override;
  platform::GameObject* leftPanel() const override { return leftHandSideObject.get(); }
  platform::GameObject* rightPanel() const override { return rightHandSideObject.get(); }
};

}  // namespace game

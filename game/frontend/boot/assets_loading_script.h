#pragma once
// The disclaimer pause and the loading bar that ends in the main menu.
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/ui/image.h"

namespace game {

class AssetsLoadingScript : public platform::Behaviour {
 public:
  platform::Ref<platform::ui::Image> FillBar;

  // Starts the disclaimer routine once more (for a button or an animation event).
  void StartDisclaimer();
  // One step of the bar, called every 0.01 s once the disclaimer has been read.
  void FillLoadingBar();

  void start() override;

  static void describe(platform::Describe<AssetsLoadingScript>& d);

 private:
  platform::Routine Disclaimer();
};

}  // namespace game

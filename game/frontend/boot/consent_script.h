#pragma once
// The consent question at boot: asked until the player accepts once, then skipped. The
// advertising service starts with the answer and the next scene loads in the background.
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class ConsentScript : public platform::Behaviour {
 public:
  std::string TermConditionsLink;
  platform::Ref<platform::GameObject> consentDailouge;
  std::string sceneToLoad;

  void Yes();
  void No();
  void InitilizedSDKs(bool consent);
  void openPrivacyPolicy();
  void openTermPolicy();

  void onEnable() override;

  static void describe(platform::Describe<ConsentScript>& d);
};

}  // namespace game

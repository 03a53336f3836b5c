#pragma once
// A plain privacy dialog: its pages open in the browser and either answer only closes it.
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class ConsentHandler : public platform::Behaviour {
 public:
  std::string PrivacyPolicyLink;
  std::string TermConditionsLink;
  platform::Ref<platform::GameObject> dilog;

  void openPrivacyPolicy();
  void openTermPolicy();
  void Yes();
  void No();

  void start() override;

  static void describe(platform::Describe<ConsentHandler>& d);
};

}  // namespace game

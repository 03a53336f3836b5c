/*
 * Runs a consent dialog whose buttons open the two policy addresses or close it. start() finds the
 * dialog among the children, and Yes and No act alike: each only hides it.
 */
#include "game/frontend/boot/consent_handler.h"

#include "platform/app/app.h"
#include "platform/core/log.h"

namespace game {

void ConsentHandler::start() {
  // The first child replaces whatever the `dilog` field held, so child order matters; with no
  // children the field keeps its value.
  if (transform().childCount() > 0) dilog = &transform().child(0)->gameObject();
  else platform::log::warnf("{}: ConsentHandler needs the dialog as its first child", gameObject().path());
}

void ConsentHandler::openPrivacyPolicy() { platform::App::openAddress(PrivacyPolicyLink); }
void ConsentHandler::openTermPolicy() { platform::App::openAddress(TermConditionsLink); }
void ConsentHandler::Yes() { dilog->setActive(false); }
void ConsentHandler::No() { dilog->setActive(false); }

void ConsentHandler::describe(platform::Describe<ConsentHandler>& d) {
  d.field("PrivacyPolicyLink", &ConsentHandler::PrivacyPolicyLink)
      .field("TermConditionsLink", &ConsentHandler::TermConditionsLink)
      .field("dilog", &ConsentHandler::dilog)
      .method("openPrivacyPolicy", &ConsentHandler::openPrivacyPolicy)
      .method("openTermPolicy", &ConsentHandler::openTermPolicy)
      .method("Yes", &ConsentHandler::Yes)
      .method("No", &ConsentHandler::No);
}

}  // namespace game

/*
 * Decides at boot whether the player still has to answer the consent question, then starts
 * advertising and moves on to the next scene. onEnable reads the stored answer and either goes
 * straight on or shows the dialog, whose Yes and No end in the same scene load. Only an acceptance
 * is written to the store.
 */
#include "game/frontend/boot/consent_script.h"

#include "game/frontend/front_end.h"
#include "game/services/admob_mediation_manager.h"
#include "platform/app/app.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/store/store.h"

namespace game {

using platform::Store;

void ConsentScript::onEnable() {
  int accepted = Store::getInt("ConsentAccepted");
  if (accepted == 1) {
    consentDailouge->setActive(false);
    InitilizedSDKs(true);
    platform::SceneManager::loadSceneAsync(sceneToLoad);
  } else if (accepted == 0) {
    // The service starts without consent while the question is open; an early answer restarts it.
    consentDailouge->setActive(true);
    InitilizedSDKs(false);
  }
}

void ConsentScript::Yes() {
  Store::setInt("ConsentAccepted", 1);
  InitilizedSDKs(true);
  consentDailouge->setActive(false);
  platform::SceneManager::loadSceneAsync(sceneToLoad);
}

// A refusal is not stored, so ConsentAccepted keeps its value and the next onEnable asks again.
void ConsentScript::No() {
  InitilizedSDKs(false);
  consentDailouge->setActive(false);
  platform::SceneManager::loadSceneAsync(sceneToLoad);
}

// Can run twice in one boot: with false while the dialog is open, then with the player's answer.
void ConsentScript::InitilizedSDKs(bool consent) {
  AdmobMediationManager* ads = AdmobMediationManager::Instance();
  if (!ads) {
    platform::log::error("The boot scene has no AdmobMediationManager; the advertising service cannot start");
    // Only the advertising start is given up here; Yes and No still load the next scene
    // afterwards.
    return;
  }
  ads->initilaizeAds(consent);
}

void ConsentScript::openPrivacyPolicy() { frontend::openPage(frontend::pages::kPrivacyKey); }

// The scene may name its own terms page; without one the pages.terms setting decides.
void ConsentScript::openTermPolicy() {
  if (TermConditionsLink.empty()) frontend::openPage(frontend::pages::kTermsKey);
  else platform::App::openAddress(TermConditionsLink);
}

void ConsentScript::describe(platform::Describe<ConsentScript>& d) {
  d.field("TermConditionsLink", &ConsentScript::TermConditionsLink)
      .field("consentDailouge", &ConsentScript::consentDailouge)
      .field("sceneToLoad", &ConsentScript::sceneToLoad)
      .method("Yes", &ConsentScript::Yes)
      .method("No", &ConsentScript::No)
      .method("InitilizedSDKs", &ConsentScript::InitilizedSDKs)
      .method("openPrivacyPolicy", &ConsentScript::openPrivacyPolicy)
      .method("openTermPolicy", &ConsentScript::openTermPolicy);
}

}  // namespace game

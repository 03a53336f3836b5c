/*
 * Shared helpers for the front-end screens: they turn page keys into addresses, keep dates in the
 * store as encoded text, and reach the sound manager only if there is one. None of them holds
 * state of its own.
 */
#include "game/frontend/front_end.h"

#include "game/frontend/settings/sound_manager.h"
#include "game/state/game_manager.h"
#include "platform/app/app.h"
#include "platform/app/settings.h"
#include "platform/store/store.h"
#include "platform/store/stored_date_time.h"

namespace game::frontend {

GameManager& runState() { return GameManager::Instance(); }

// A value in the settings wins over the built-in one. A key outside the five known pages has an
// empty fallback, so a new page needs its own branch here.
std::string pageAddress(std::string_view key) {
  std::string_view fallback;
  if (key == pages::kPrivacyKey) fallback = pages::kPrivacyDefault;
  else if (key == pages::kPrivacy2Key) fallback = pages::kPrivacy2Default;
  else if (key == pages::kTermsKey) fallback = pages::kTermsDefault;
  else if (key == pages::kMoreGamesKey) fallback = pages::kMoreGamesDefault;
  else if (key == pages::kStoreKey) fallback = pages::kStoreDefault;
  return platform::Settings::getString(key, fallback);
}

void openPage(std::string_view key) { platform::App::openAddress(pageAddress(key)); }

// Callers get one absent result for both a missing key and undecodable text, so they need a single
// check.
std::optional<platform::WallClock::TimePoint> readStoredDate(std::string_view key) {
  if (!platform::Store::hasKey(key)) return std::nullopt;
  return platform::decodeStoredDateTime(platform::Store::getString(key));
}

void writeStoredDate(std::string_view key, platform::WallClock::TimePoint moment) {
  platform::Store::setString(key, platform::encodeStoredDateTime(moment));
}

void click() {
  if (SoundManager* s = SoundManager::Instance()) s->PlayClickSound();
}

void unmuteSoundManagerSource() {
  if (SoundManager* s = SoundManager::Instance())
    if (platform::AudioSource* own = s->ownAudioSource()) own->mute = false;
}

}  // namespace game::frontend

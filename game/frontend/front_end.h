#pragma once
// Small steps every screen of the front end repeats: the optional click, un-muting the sound
// manager's own source, and opening the outside pages named in the settings.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/time.h"

namespace game {
class GameManager;
}

namespace game::frontend {

// The run-state object (GameManager.Instance).
GameManager& runState();

// The page addresses are settings; these are the built-in values.
namespace pages {
inline constexpr std::string_view kPrivacyKey = "pages.privacy";
inline constexpr std::string_view kPrivacy2Key = "pages.privacy2";
inline constexpr std::string_view kTermsKey = "pages.terms";
inline constexpr std::string_view kMoreGamesKey = "pages.more_games";
inline constexpr std::string_view kStoreKey = "pages.store";
inline constexpr std::string_view kPrivacyDefault = "https://precinct-game.example.org/privacy";
inline constexpr std::string_view kPrivacy2Default = "https://precinct-game.example.org/privacy-ads";
inline constexpr std::string_view kTermsDefault = "https://precinct-game.example.org/terms";
inline constexpr std::string_view kMoreGamesDefault = "https://precinct-game.example.org/more-games";
inline constexpr std::string_view kStoreDefault = "https://precinct-game.example.org/store/details?id=org.precinct.game";
}  // namespace pages

// The address a page setting holds (its built-in value when the settings leave it out).
std::string pageAddress(std::string_view key);
// Hands the page to the platform's browser; the result is not examined.
void openPage(std::string_view key);

// Stored date-times (the daily bonus's last claim, the timed unlocks' moments): absent when the
// key is missing or does not hold a stored date-time.
std::optional<platform::WallClock::TimePoint> readStoredDate(std::string_view key);
void writeStoredDate(std::string_view key, platform::WallClock::TimePoint moment);

// SoundManager.PlayClickSound when a sound manager exists.
void click();
// Un-mutes the first audio source on the sound manager's own object, when there is one.
void unmuteSoundManagerSource();

}  // namespace game::frontend

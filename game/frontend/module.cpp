/*
 * Registers the front end's component types with the platform and installs one handler that clears
 * their static state on an engine reset. The types' describe() functions name the fields and
 * methods, while this list makes the types themselves known. A new front-end component needs a
 * line here, and one with static state also needs its clean-up in the reset handler.
 */
#include "game/frontend/module.h"

#include "game/frontend/boot/assets_loading_script.h"
#include "game/frontend/boot/consent_handler.h"
#include "game/frontend/boot/consent_script.h"
#include "game/frontend/boot/fake_loading.h"
#include "game/frontend/daily_bonus/daily_bonus.h"
#include "game/frontend/daily_bonus/time_management.h"
#include "game/frontend/layout/banner_clearance.h"
#include "game/frontend/level_select/levels_handler.h"
#include "game/frontend/level_select/locked_mark.h"
#include "game/frontend/level_select/timed_unlock.h"
#include "game/frontend/main_menu/main_menu_handler.h"
#include "game/frontend/rate_prompt/rate_us_handler.h"
#include "game/frontend/selection/bike_selection_handler.h"
#include "game/frontend/selection/car_selection_handler.h"
#include "game/frontend/selection/carousel_tweener.h"
#include "game/frontend/selection/gun_selection_handler.h"
#include "game/frontend/selection/selection_animation.h"
#include "game/frontend/settings/settings.h"
#include "game/frontend/settings/sound_manager.h"
#include "game/frontend/ui_anim/coin_animation_manager.h"
#include "game/frontend/ui_anim/scale_tween.h"
#include "game/frontend/ui_anim/sprite_animation_manager.h"
#include "game/frontend/ui_anim/transition_tween.h"
#include "game/frontend/ui_anim/tween_manager.h"
#include "game/frontend/ui_anim/tween_manager_3d.h"
#include "platform/core/engine.h"

namespace game::frontend {

void registerModule() {
  // The flag lives as long as the process and is not cleared by a reset, so a repeated call
  // neither registers the types twice nor adds a second reset handler.
  static bool done = false;
  if (done) return;
  done = true;
  using platform::registerType;
  registerType<ConsentScript>();
  registerType<AssetsLoadingScript>();
  registerType<FakeLoading>();
  registerType<ConsentHandler>();
  registerType<MainMenuHandler>();
  registerType<LevelsHandler>();
  registerType<TimedUnlock>();
  registerType<GunSelectionHandler>();
  registerType<BikeSelectionHandler>();
  registerType<CarSelectionHandler>();
  registerType<CarouselTweener>();
  registerType<SelectionAnimation>();
  registerType<Bonus>();
  registerType<DailyBonus>();
  registerType<TimeManagement>();
  registerType<SoundManager>();
  registerType<Settings>();
  registerType<RateUsHandler>();
  registerType<TweenManager>();
  registerType<TweenManager3D>();
  registerType<ScaleTween>();
  registerType<SpriteAnimationManager>();
  registerType<CoinAnimationManager>();
  registerType<TransitionTween>();
  registerType<BannerClearance>();
  registerType<LockedMark>();

  // A relaunch starts without any of the class-level registrations of the last run.
  platform::Engine::onReset([] {
    // Static references outlive the objects of a run; cleared here, they cannot lead the next run
    // to a component of the last one.
    SoundManager::_instance.reset();
    TimeManagement::instance.reset();
    MainMenuHandler::instance.reset();
    CoinAnimationManager::instance.reset();
    // The same 1 as in the definitions of both statics, so a relaunch in the same process begins
    // with the first vehicle just as a fresh start does.
    BikeSelectionHandler::vehcileNumber = 1;
    CarSelectionHandler::vehcileNumber = 1;
  });
}

}  // namespace game::frontend

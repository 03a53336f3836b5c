#include "game/npc/last_kill_finale.h"

#include "game/npc/level_link.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/packages/overlays/slow_motion_tint.h"
#include "platform/packages/shooter/weapon_set.h"
#include "platform/render/camera.h"

using namespace platform;

namespace game {
namespace {
// A reference, so a host gone with its scene (or its engine) never counts as running.
Ref<LastKillFinale> host;

// The screen's slow-motion tint, where the scene has one, shows while the time crawls.
void tint(bool on) {
  for (SlowMotionTint* t : findObjectsOfType<SlowMotionTint>(false)) {
    if (on) t->show();
    else t->hide();
  }
}
}  // namespace

LastKillFinale* LastKillFinale::running() { return host.get(); }

LastKillFinale* LastKillFinale::begin() {
  if (LastKillFinale* running = host.get()) return running;
  auto* finale = GameObject::create("Last kill finale")->addComponent<LastKillFinale>();
  host = finale;
  finale->startRoutine(finale->HandletTimeScale());
  return finale;
}

void LastKillFinale::onDestroy() {
  if (host.get() == this) host = nullptr;
}

Routine LastKillFinale::HandletTimeScale() {
  Time::setTimeScale(0.05f);
  Time::setFixedDeltaTime(Time::fixedDeltaTime() * Time::timeScale());
  tint(true);
  co_await realSeconds(1.2);
  tint(false);
  Time::setTimeScale(3);
  Time::setFixedDeltaTime(0.02f);
  startRoutine(PlayerMain());
}

Routine LastKillFinale::PlayerMain() {
  co_await realSeconds(3);
  // The rig is put away for the level's closing shot. In a level whose kill target is not its
  // last objective (a bag to hand in, a bomb or a bay still to reach) nothing closes: the officer
  // stays on the street with his gun, or the level would go on with nobody left to play it.
  LevelLink* level = LevelLink::current();
  if (level && level->Objectives() <= 0) {
    if (Camera* c = level->WeaponCamera()) c->depth = 20;
    if (Camera* c = level->FpsCamera()) c->depth = 20;
    if (GameObject* player = level->PlayerMain()) player->setActive(false);
    if (WeaponSet* set = level->playerWeapons()) {
      int entry = set->currentEntry();
      if (entry >= 1 && entry <= static_cast<int>(set->models.size()) && set->models[entry - 1])
        set->models[entry - 1]->gameObject().setActive(false);
      set->gameObject().setActive(false);
    }
  }
  Time::setTimeScale(1);
  Time::setFixedDeltaTime(0.02f);
  startRoutine(LevelCompleteDelay());
}

Routine LastKillFinale::LevelCompleteDelay() {
  co_await realSeconds(0);
  if (LevelLink* level = LevelLink::current()) level->OnLevelCheck(false);
  destroy(&gameObject());
}

void LastKillFinale::describe(Describe<LastKillFinale>& d) {
  d.method("HandletTimeScale", &LastKillFinale::HandletTimeScale)
      .method("PlayerMain", &LastKillFinale::PlayerMain)
      .method("LevelCompleteDelay", &LastKillFinale::LevelCompleteDelay);
}

}  // namespace game

/*
 * Puts the two bots within reach of scenario scripts. The commands check their arguments, turn bad
 * ones into script errors, and hand over to the static start and stop of the bot concerned. The
 * roots look up the current player each time they are read and keep no pointer to it, so they stay
 * valid across stops and restarts. An engine reset stops both bots.
 */
#include "game/autoplay/module.h"

#include "game/autoplay/autoplay_player.h"
#include "game/autoplay/monkey_input.h"
#include "platform/app/scenario.h"
#include "platform/core/engine.h"

namespace game::autoplay {

void registerModule() {
  // Set before anything is registered, so a second call adds neither the commands nor the reset
  // hook again.
  static bool done = false;
  if (done) return;
  done = true;
  namespace scenario = platform::scenario;
  using platform::Value;
  scenario::addCommand("autoplay", "autoplay win|lose CHAPTER LEVEL | autoplay stop",
                       [](scenario::Context&, const scenario::Args& a) {
                         if (a.size() == 1 && a[0] == "stop") {
                           AutoplayPlayer::stop();
                           return;
                         }
                         // The count is tested first, which makes reading a[0] to a[2] below
                         // valid; "stop" with extra words also ends here.
                         if (a.size() != 3 || (a[0] != "win" && a[0] != "lose"))
                           throw scenario::ScriptError("usage: autoplay win|lose CHAPTER LEVEL | autoplay stop");
                         int chapter = 0, level = 0;
                         // std::stoi throws both for text with no leading number and for one too
                         // large for an int.
                         try {
                           chapter = std::stoi(a[1]);
                           level = std::stoi(a[2]);
                         } catch (const std::exception&) {
                           throw scenario::ScriptError("autoplay: CHAPTER and LEVEL are numbers, found '" + a[1] + "' '" + a[2] + "'");
                         }
                         AutoplayPlayer::start(a[0] == "win" ? Goal::Win : Goal::Lose, chapter, level);
                       });
  scenario::addRoot("autoplay.outcome", 0, [](scenario::Context&, const scenario::Args&) {
    AutoplayPlayer* b = AutoplayPlayer::current();
    return Value::of(std::string(b ? toString(b->outcome()) : "none"));
  });
  scenario::addRoot("autoplay.doing", 0, [](scenario::Context&, const scenario::Args&) {
    AutoplayPlayer* b = AutoplayPlayer::current();
    return Value::of(b ? b->doing() : std::string());
  });
  scenario::addCommand("monkey", "monkey SEED | monkey stop", [](scenario::Context&, const scenario::Args& a) {
    if (a.size() == 1 && a[0] == "stop") {
      MonkeyInput::stop();
      return;
    }
    uint64_t seed = 0;
    try {
      // Thrown inside the try so that a wrong argument count and an unreadable seed end in the
      // same usage message.
      if (a.size() != 1) throw std::invalid_argument("arguments");
      seed = std::stoull(a[0]);
    } catch (const std::exception&) {
      throw scenario::ScriptError("usage: monkey SEED | monkey stop (SEED a whole number)");
    }
    MonkeyInput::start(seed);
  });
  // The bots go with the engine (a scenario's restart is a new process).
  platform::Engine::onReset([] {
    AutoplayPlayer::stop();
    MonkeyInput::stop();
  });
}

}  // namespace game::autoplay

#pragma once
// The autoplay player: a bot that plays a level the way a person does, through the controls
// only. It taps the visible buttons of the front end's screens on the way into the level it was
// asked for, confirms the objective, then drives the rig it finds itself in from what a player
// could know (the objective, the enemies in sight, the navmesh) until the level is won or lost.
// Asked to lose, it stands in the open and lets the enemies win, or lets the clock run out; when
// nothing has ended the level after a while, it gives up through the pause panel.
//
// It feeds the input layer as one more backend (source Code); the game cannot tell it from a
// person holding the same sticks and buttons.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/autoplay/device_translator.h"
#include "platform/input/input.h"

namespace platform::ui {
class Button;
}

namespace game::autoplay {

enum class Goal { Win, Lose };
enum class Outcome { Playing, Won, Lost };

class Pilot;  // one rig's driver (on_foot_pilot.h, …)

class AutoplayPlayer final : public platform::InputBackend {
 public:
  // The bot of this process, once started (null before).
  static AutoplayPlayer* current();
  // Starts (or restarts) the bot for a level; it plugs itself into the input layer.
  static AutoplayPlayer& start(Goal goal, int chapter, int level);
  static void stop();
  // Opens a level in the stored progress as for a player who has just reached it: its chapter
  // open (one that opens on a countdown too) and the level the newest open one of its chapter,
  // the levels before it taken as won. A chapter whose later levels are open keeps them.
  static void openLevel(int chapter, int level);

  ~AutoplayPlayer() override;

  Goal goal() const { return goal_; }
  Outcome outcome() const { return outcome_; }
  // What the bot is trying to do now, in words ("tap PlayBtn", "walk to gangster 2 (14 m)").
  const std::string& doing() const { return doing_; }
  // Simulated seconds from the start until the outcome (or until now while playing).
  double seconds() const;

  // Device mode: from now on the bot's wishes go out as `via`'s events into `out` (which must
  // outlive the bot) and reach the game through the devices' input path, not straight into the
  // input layer.
  void sendThroughDevices(Via via, platform::DeviceEvents& out);

  void poll() override;
  void reset() override;

 private:
  void decide();
  AutoplayPlayer(Goal goal, int chapter, int level);
  void frontEnd(int scene);
  void inLevel();
  // Taps the visible, uncovered, interactable button bound to `method` (and `argument` when
  // given); false when there is none on the screen now.
  bool tap(const std::string& method, const std::string& argument = {});
  // Drags the scroll view that holds the card of `level` towards it, when the card is out of
  // view (every card of a long chapter open shows the newest ones); false when there is none.
  bool scrollToCard(const std::string& level);
  void setDoing(std::string what);

  Goal goal_;
  int chapter_, level_;
  Outcome outcome_ = Outcome::Playing;
  std::string doing_;
  double startedAt_ = 0, endedAt_ = -1;
  // A tap is down on one frame and up on the next; taps are spaced so each screen can react.
  bool tapDown_ = false;
  float tapX_ = 0, tapY_ = 0;
  std::optional<platform::vec2> dragTo_;  // the finger down slides here before it lifts
  double nextTapAt_ = 0;
  double playingSince_ = -1;
  // The shown buttons of the frame buttonsFrame_ (tap() looks them up once a frame).
  std::vector<platform::ui::Button*> shownButtons_;
  uint64_t buttonsFrame_ = UINT64_MAX;
  std::set<std::string> coveredLogged_;  // buttons it found covered, logged once each  // real time play began in the level (losing bot)
  std::unique_ptr<Pilot> pilot_;
  int pilotFor_ = -1;  // the player mode the pilot was made for
  std::unique_ptr<DeviceTranslator> devices_;
};

const char* toString(Outcome o);

}  // namespace game::autoplay

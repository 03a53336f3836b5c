#include "platform/window/windowed_replay.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

#include "platform/app/app.h"
#include "platform/app/replay.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/window/window_session.h"

namespace platform::window {

bool runReplayWindowed(ReplayReader& reader, const std::string& title, const ReplayWindowOptions& options,
                       ReplayOutcome& outcome) {
  const ReplayHeader& h = reader.header();
  WindowSession session;
  WindowSession::Options so;
  so.window.width = h.width;
  so.window.height = h.height;
  so.window.hidden = options.hidden;
  so.window.resizable = false;
  so.window.title = "Precinct replay: " + title;
  if (!session.open(so)) {
    outcome.message = "no window opened for the replay";
    return false;
  }
  // The game side keeps the recorded screen whatever window the display gives: only the picture
  // follows the window.
  int w = 0, h2 = 0;
  session.window().drawableSize(w, h2);
  if (w != h.width || h2 != h.height)
    log::infof("replay: the window is {}x{}, the recording's screen {}x{}: the run plays on the recorded screen, the picture may be cut", w, h2, h.width, h.height);
  using Clock = std::chrono::steady_clock;
  Clock::time_point start = Clock::now();
  double recordedSeconds = 0;  // the recorded real time of the frames played so far
  ReplayPlayer player(reader);
  Engine& engine = Engine::current();
  for (;;) {
    // The window's events only close it; input comes from the recording alone.
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
        outcome = player.outcome(engine);
        outcome.matched = false;
        outcome.message = "the window was closed at frame " + std::to_string(outcome.frames) + ", before the recording's end";
        return false;
      }
    }
    session.attach();
    if (!player.step(engine)) break;
    // The lead-in of a saved level (the run up to the level's start) plays as fast as it can,
    // unseen and unheard; the clock the pace is kept by starts with the level.
    if (player.framesPlayed() <= h.leadInFrames) {
      start = Clock::now();
      continue;
    }
    recordedSeconds += engine.clock().unscaledDeltaTime;
    session.playSound();
    session.window().swap();
    if (options.speed > 0) {
      auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(recordedSeconds / options.speed));
      auto now = Clock::now();
      if (due > now) std::this_thread::sleep_for(due - now);
    }
  }
  outcome = player.outcome(engine);
  return true;
}

}  // namespace platform::window

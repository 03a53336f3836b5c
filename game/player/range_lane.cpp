/*
 * Runs a lane around the `running` flag: the start trigger opens a run, each fallen target calls
 * back into the lane, and the last one closes it, scores it and saves the bests. Between those
 * points update() only advances the clock. State changes end in showBoard(), which rebuilds the
 * whole text from the fields and the store.
 */
#include "game/player/range_lane.h"

#include <cmath>
#include <fmt/format.h>

#include "game/player/range_target.h"
#include "platform/core/transform.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/store/store.h"
#include "platform/ui/text.h"

namespace game {

using namespace platform;

std::string RangeLane::scoreKey() const { return fmt::format("RangeLane{}_BestScore", laneNumber); }
std::string RangeLane::timeKey() const { return fmt::format("RangeLane{}_BestTime", laneNumber); }
int RangeLane::bestScore() const { return Store::getInt(scoreKey(), 0); }
float RangeLane::bestTime() const { return Store::getFloat(timeKey(), 0); }

void RangeLane::awake() {
  // Targets learn their lane here, and without this link a knockdown would reach no one. Empty
  // references are skipped.
  for (auto& t : targets)
    if (t) t->lane = this;
  showBoard();
}

void RangeLane::onTriggerEnter(Collider& other) {
  if (!running && other.gameObject().compareTag("Player")) StartLane();
}

// Unlike the trigger, this does not check `running`, so a direct call during a run starts it
// afresh.
void RangeLane::StartLane() {
  running = true;
  down = 0;
  elapsed = 0;
  for (auto& t : targets)
    if (t) t->raise();
  showBoard();
}

// A target reports only the hit that takes it from standing to fallen, so counting calls is
// enough. Targets shot outside a run do not count.
void RangeLane::targetDown(RangeTarget&) {
  if (!running) return;
  ++down;
  if (down >= static_cast<int>(targets.size())) finish();
  else showBoard();
}

void RangeLane::finish() {
  running = false;
  ++runs;
  lastTime = elapsed;
  // Only whole seconds under par earn the bonus. With 5 targets, parTime 20 and elapsed 12.4,
  // floor(7.6) is 7, so the score is 500 + 70 = 570. Finishing over par adds 0 rather than a
  // penalty.
  lastScore = down * 100 + static_cast<int>(std::max(0.0f, std::floor(parTime - elapsed)) * 10);
  if (lastScore > bestScore()) Store::setInt(scoreKey(), lastScore);
  const float best = bestTime();
  // A stored time of 0 means there is none yet, so the first clear is always saved. Score and time
  // are judged separately and can come from different runs.
  if (best <= 0 || elapsed < best) Store::setFloat(timeKey(), elapsed);
  log::infof("firing range: lane {} cleared in {:.2f} s, score {}", laneNumber, elapsed, lastScore);
  showBoard();
}

void RangeLane::update() {
  if (!running) return;
  elapsed += Time::deltaTime();
  // The clock on the board moves in tenths.
  if (std::floor(elapsed * 10) != std::floor(shownTime_ * 10)) showBoard();
}

void RangeLane::showBoard() {
  // Set before the early return, so that update() calls this once a tenth, not every frame, even
  // on a lane with no text.
  shownTime_ = elapsed;
  if (!scoreText) return;
  const float best = bestTime();
  std::string bestText = best > 0 ? fmt::format("best {} in {:.1f} s", bestScore(), best) : std::string("best -");
  std::string now;
  if (running) now = fmt::format("{}/{}  {:.1f} s", down, targets.size(), elapsed);
  else if (runs > 0) now = fmt::format("score {}  {:.1f} s", lastScore, lastTime);
  else now = "step on the pad";
  scoreText->setText(fmt::format("{}  {}\n{}\n{}", laneNumber, laneName, now, bestText));
}

void RangeLane::describe(Describe<RangeLane>& d) {
  d.field("laneNumber", &RangeLane::laneNumber)
      .field("laneName", &RangeLane::laneName)
      .field("targets", &RangeLane::targets)
      .field("parTime", &RangeLane::parTime)
      .field("scoreText", &RangeLane::scoreText)
      .field("running", &RangeLane::running)
      .field("down", &RangeLane::down)
      .field("elapsed", &RangeLane::elapsed)
      .field("lastScore", &RangeLane::lastScore)
      .field("lastTime", &RangeLane::lastTime)
      .field("runs", &RangeLane::runs)
      .method("StartLane", &RangeLane::StartLane);
}

}  // namespace game

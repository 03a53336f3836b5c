#pragma once
// One lane of the firing range: stepping onto its start pad (this object's trigger) raises its
// targets and starts the clock; knocking them all down ends the run. A run scores 100 a target
// and 10 for each second under `parTime`; the lane's best score and best time are kept in the
// progress store under "RangeLane<N>_BestScore" (int) and "RangeLane<N>_BestTime" (float, seconds).
//
// Scene data (beside a trigger collider: the start pad):
//   - type: RangeLane
//     laneNumber: 1
//     laneName: Pop-up
//     targets: ["@lane1_t1:RangeTarget", ...]
//     parTime: 20
//     scoreText: "@lane1_text:Text"
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform::ui {
class Text;
}

namespace game {

class RangeTarget;

class RangeLane final : public platform::Behaviour {
 public:
  int laneNumber = 1;
  std::string laneName;
  std::vector<platform::Ref<RangeTarget>> targets;
  float parTime = 20;
  platform::Ref<platform::ui::Text> scoreText;
  // State, for reading.
  bool running = false;
  int down = 0;
  float elapsed = 0;
  int lastScore = 0;
  float lastTime = 0;
  int runs = 0;

  void StartLane();
  void targetDown(RangeTarget& t);
  int bestScore() const;
  // 0 when the lane has never been cleared.
  float bestTime() const;
  std::string scoreKey() const;
  std::string timeKey() const;

  void awake() override;
  void update() override;
  void onTriggerEnter(platform::Collider& other) override;
  static void describe(platform::Describe<RangeLane>& d);

 private:
  void finish();
  void showBoard();
  float shownTime_ = -1;
};

}  // namespace game

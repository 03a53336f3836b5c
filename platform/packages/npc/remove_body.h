#pragma once
// Clears a dead body away: `bodyStayTime` seconds of game time after it is enabled it destroys
// its object. The time is read when it runs out, so it may be set just after enabling; disabling
// it keeps the body, enabling it again starts the count over.
//
// Scene data:
//   - {type: RemoveBody, enabled: false, bodyStayTime: 3}
#include "platform/core/component.h"

namespace platform {

class RemoveBody final : public Behaviour {
 public:
  float bodyStayTime = 3.0f;

  // Game time left before the body goes (while enabled).
  float timeLeft() const;

  void onEnable() override;
  void update() override;

  static void describe(Describe<RemoveBody>& d);

 private:
  double enabledAt_ = 0;
  bool gone_ = false;
};

}  // namespace platform

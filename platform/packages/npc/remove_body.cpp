/*
 * Destroys its object once the game time since it was last enabled reaches `bodyStayTime`.
 */
#include "platform/packages/npc/remove_body.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace platform {

void RemoveBody::onEnable() { enabledAt_ = Time::time(); }

float RemoveBody::timeLeft() const { return static_cast<float>(enabledAt_ + bodyStayTime - Time::time()); }

void RemoveBody::update() {
  if (gone_ || timeLeft() > 0) return;
  // Set first so that destroy is called once, even if another update runs.
  gone_ = true;
  destroy(&gameObject());
}

void RemoveBody::describe(Describe<RemoveBody>& d) { d.field("bodyStayTime", &RemoveBody::bodyStayTime); }

}  // namespace platform

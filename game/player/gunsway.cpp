#include "game/player/gunsway.h"

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace game {

using namespace platform;

void gunsway::start() {
  if (!root) return;
  vec3 e = root->eulerAngles();
  oldX = e.x;
  oldY = e.y;
}

void gunsway::update() {
  if (!root) return;
  const vec3 e = root->eulerAngles();
  x = math::deltaAngle(oldX, e.x) / -100;
  y = math::deltaAngle(oldY, e.y) / -150;
  // The raw rotation value with its x and y replaced: a small tilt, not an angle.
  quat now = transform().localRotation();
  quat wanted = glm::normalize(quat{now.w, x, y, now.z});
  transform().setLocalRotation(math::slerp(now, wanted, Time::deltaTime() * speed));
  oldX = e.x;
  oldY = e.y;
}

void gunsway::describe(Describe<gunsway>& d) {
  d.field("root", &gunsway::root).field("speed", &gunsway::speed).field("x", &gunsway::x).field("y", &gunsway::y);
}

}  // namespace game

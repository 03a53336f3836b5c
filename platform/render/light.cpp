/*
 * Looks the sun up afresh on each call, so switching a light on or off shows at the next call.
 */
#include "platform/render/light.h"

#include "platform/core/game_object.h"

namespace platform {

Light* Light::sun() {
  for (Light* l : findObjectsOfType<Light>())
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}

vec3 Light::direction() const { return transform().forward(); }

void Light::describe(Describe<Light>& d) { d.field("colour", &Light::colour).field("intensity", &Light::intensity); }

}  // namespace platform

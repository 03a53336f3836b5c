#pragma once
// The scene's sun: a directional light shining along its object's forward axis. The renderer
// uses the first enabled one in scene order; the ambient term comes from RenderSettings.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class Light : public Behaviour {
 public:
  Colour colour{1, 0.96f, 0.9f, 1};
  float intensity = 1;

  // The light that lights the scene, or null.
  static Light* sun();
  vec3 direction() const;

  static void describe(Describe<Light>& d);
};

}  // namespace platform

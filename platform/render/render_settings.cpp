/*
 * Holds the scene look as global values and copies a scene's settings into them. An environment
 * overwrites the whole set when it is enabled, or when apply() is called after its fields change,
 * so the last one applied wins. reset() takes the same path with a default-built environment.
 */
#include "platform/render/render_settings.h"

#include <algorithm>

namespace platform {

// These starting values equal the member defaults of RenderEnvironment, which reset() copies;
// change both together or the look before the first reset will differ from the look after it.
Colour RenderSettings::ambientLight{0.35f, 0.37f, 0.42f, 1};
bool RenderSettings::fog = false;
Colour RenderSettings::fogColour{0.6f, 0.65f, 0.7f, 1};
float RenderSettings::fogStartDistance = 50;
float RenderSettings::fogEndDistance = 300;
Colour RenderSettings::skyColour{0.25f, 0.45f, 0.8f, 1};
Colour RenderSettings::horizonColour{0.75f, 0.82f, 0.9f, 1};
Colour RenderSettings::groundColour{0.35f, 0.33f, 0.3f, 1};
bool RenderSettings::shadows = true;
float RenderSettings::shadowDistance = 50;
int RenderSettings::shadowResolution = 1024;

float SkyMaterial::getFloat(std::string_view name) const {
  auto it = floats_.find(std::string(name));
  // An unset name reads as 0; hasProperty() tells that apart from a stored 0.
  return it == floats_.end() ? 0.0f : it->second;
}

SkyMaterial& RenderSettings::skybox() {
  static SkyMaterial sky;
  return sky;
}

void RenderSettings::reset() {
  RenderEnvironment defaults;
  defaults.apply();
  // Must follow apply(), which stores "_Rotation"; in the other order that property would remain
  // set after a reset.
  skybox().clear();
}

void RenderEnvironment::onEnable() { apply(); }

void RenderEnvironment::apply() {
  RenderSettings::ambientLight = ambientLight;
  RenderSettings::fog = fog;
  RenderSettings::fogColour = fogColour;
  RenderSettings::fogStartDistance = fogStartDistance;
  RenderSettings::fogEndDistance = fogEndDistance;
  RenderSettings::skyColour = skyColour;
  RenderSettings::horizonColour = horizonColour;
  RenderSettings::groundColour = groundColour;
  RenderSettings::shadows = shadows;
  // Limits are applied to the global copy only, and the component keeps its own number: a distance
  // of 0 becomes 1 here, and a resolution of 10000 becomes 4096.
  RenderSettings::shadowDistance = std::max(shadowDistance, 1.0f);
  RenderSettings::shadowResolution = std::clamp(shadowResolution, 64, 4096);
  RenderSettings::skybox().setFloat("_Rotation", skyRotation);
}

void RenderEnvironment::describe(Describe<RenderEnvironment>& d) {
  d.field("ambientLight", &RenderEnvironment::ambientLight)
      .field("fog", &RenderEnvironment::fog)
      .field("fogColour", &RenderEnvironment::fogColour)
      .field("fogStartDistance", &RenderEnvironment::fogStartDistance)
      .field("fogEndDistance", &RenderEnvironment::fogEndDistance)
      .field("skyColour", &RenderEnvironment::skyColour)
      .field("horizonColour", &RenderEnvironment::horizonColour)
      .field("groundColour", &RenderEnvironment::groundColour)
      .field("skyRotation", &RenderEnvironment::skyRotation)
      .field("shadows", &RenderEnvironment::shadows)
      .field("shadowDistance", &RenderEnvironment::shadowDistance)
      .field("shadowResolution", &RenderEnvironment::shadowResolution)
      .method("apply", &RenderEnvironment::apply);
}

}  // namespace platform

#pragma once
// Scene-wide look: ambient light, distance fog, the sun's shadows and the sky. The sky is a
// gradient from the horizon colour to the zenith (skyColour) above and to the ground colour
// below, with a sun and cloud bands whose heading is the sky material's float "_Rotation"
// (degrees about Y), which the camera tours turn while they run. Everything past the fog's end
// is fully fogged and is not drawn at all.
#include <map>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

// Named float properties of the sky, as game code sets them ("_Rotation").
class SkyMaterial {
 public:
  void setFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
  float getFloat(std::string_view name) const;
  bool hasProperty(std::string_view name) const { return floats_.count(std::string(name)) != 0; }
  void clear() { floats_.clear(); }

 private:
  std::map<std::string, float> floats_;
};

struct RenderSettings {
  static Colour ambientLight;
  static bool fog;
  static Colour fogColour;
  static float fogStartDistance;
  static float fogEndDistance;
  static Colour skyColour;      // zenith
  static Colour horizonColour;
  static Colour groundColour;
  // The sun's shadows cover the camera's view up to shadowDistance metres, in a square map of
  // shadowResolution texels.
  static bool shadows;
  static float shadowDistance;
  static int shadowResolution;
  static SkyMaterial& skybox();
  // Back to the built-in look (on engine teardown and when a scene sets no environment).
  static void reset();
};

// Scene data for RenderSettings: a scene that places one gets its look when it is shown.
class RenderEnvironment : public Behaviour {
 public:
  Colour ambientLight{0.35f, 0.37f, 0.42f, 1};
  bool fog = false;
  Colour fogColour{0.6f, 0.65f, 0.7f, 1};
  float fogStartDistance = 50;
  float fogEndDistance = 300;
  Colour skyColour{0.25f, 0.45f, 0.8f, 1};
  Colour horizonColour{0.75f, 0.82f, 0.9f, 1};
  Colour groundColour{0.35f, 0.33f, 0.3f, 1};
  float skyRotation = 0;
  bool shadows = true;
  float shadowDistance = 50;
  int shadowResolution = 1024;

  void onEnable() override;
  void apply();

  static void describe(Describe<RenderEnvironment>& d);
};

}  // namespace platform

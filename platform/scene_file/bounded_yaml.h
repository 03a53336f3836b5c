#pragma once
// The bounded YAML loader lives in platform/core (assets load templates through it); this
// name stays for the code that reached it from here.
#include "platform/core/bounded_yaml.h"

namespace platform::scene_file {
using platform::loadBounded;
using platform::YamlBounds;
}  // namespace platform::scene_file

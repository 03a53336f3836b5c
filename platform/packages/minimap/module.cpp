/*
 * Registers the mini-map's component types once, however often it is called, and has each engine
 * reset empty the static marker list.
 */
#include "platform/packages/minimap/module.h"

#include "platform/core/engine.h"
#include "platform/packages/minimap/mini_map.h"
#include "platform/packages/minimap/mini_map_marker.h"

namespace platform::minimap {

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  registerType<MiniMap>();
  registerType<MiniMapMarker>();
  Engine::onReset([] { MiniMapMarker::clearRegistry(); });
}

}  // namespace platform::minimap

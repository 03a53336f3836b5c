/*
 * Registers the road piece type on the first call; repeated calls do nothing.
 */
#include "platform/packages/roads/module.h"

#include "platform/packages/roads/road_piece.h"

namespace platform::roads {

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  registerType<RoadPiece>();
}

}  // namespace platform::roads

/*
 * Keeps one process-wide list of the enabled markers and takes a marker's icons off the map.
 * onEnable() adds the marker to the list; onDisable(), onDestroy() and removeImmediately() take it
 * out, sweeping entries whose marker has gone as they do. The icons are made by the maps, but
 * hidden and destroyed here by the marker.
 */
#include "platform/packages/minimap/mini_map_marker.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace platform {
namespace {
// Every enabled marker, in the order it was enabled (a Ref each, so a marker destroyed
// without its onDisable cannot be reached through it).
std::vector<Ref<MiniMapMarker>>& markerRegistry() {
  static std::vector<Ref<MiniMapMarker>> markers;
  return markers;
}
}  // namespace

// Dead entries are dropped first, so no returned pointer is null. The result is a copy: enabling
// or disabling a marker while walking it does not disturb the walk.
std::vector<MiniMapMarker*> MiniMapMarker::enabledMarkers() {
  auto& all = markerRegistry();
  std::erase_if(all, [](const Ref<MiniMapMarker>& m) { return !m; });
  std::vector<MiniMapMarker*> out;
  out.reserve(all.size());
  for (auto& m : all) out.push_back(m.get());
  return out;
}

void MiniMapMarker::clearRegistry() { markerRegistry().clear(); }

void MiniMapMarker::onEnable() {
  // A marker already removed must not get back into the list.
  if (removed_) return;
  auto& all = markerRegistry();
  if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(Ref<MiniMapMarker>(this));
}

void MiniMapMarker::onDisable() {
  std::erase_if(markerRegistry(), [this](const Ref<MiniMapMarker>& m) { return m == this || !m; });
  hideIcons();
}

void MiniMapMarker::onDestroy() {
  std::erase_if(markerRegistry(), [this](const Ref<MiniMapMarker>& m) { return m == this || !m; });
  for (auto& icon : icons_)
    if (icon) destroy(icon.get());
  icons_.clear();
}

void MiniMapMarker::show() { visible = true; }

void MiniMapMarker::hide() {
  visible = false;
  hideIcons();
}

void MiniMapMarker::removeImmediately() {
  if (removed_) return;
  // Set before anything else, so a second call returns at once and shown() is already false.
  removed_ = true;
  std::erase_if(markerRegistry(), [this](const Ref<MiniMapMarker>& m) { return m == this || !m; });
  for (auto& icon : icons_)
    if (icon) {
      // Hidden first, so the icon is not drawn even if destroy() takes effect later.
      icon->setActive(false);
      destroy(icon.get());
    }
  icons_.clear();
  destroy(this);
}

void MiniMapMarker::hideIcons() {
  for (auto& icon : icons_)
    if (icon) icon->setActive(false);
}

void MiniMapMarker::describe(Describe<MiniMapMarker>& d) {
  d.field("kind", &MiniMapMarker::kind)
      .field("sprite", &MiniMapMarker::sprite)
      .field("colour", &MiniMapMarker::colour)
      .field("size", &MiniMapMarker::size)
      .field("clampToRim", &MiniMapMarker::clampToRim)
      .field("visible", &MiniMapMarker::visible)
      .method("show", &MiniMapMarker::show)
      .method("hide", &MiniMapMarker::hide)
      .method("removeImmediately", &MiniMapMarker::removeImmediately);
}

}  // namespace platform

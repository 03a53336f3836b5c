#pragma once
// A scene object's place on the mini-map: an icon of its kind (the player, an enemy, an
// objective, a vehicle, or a sprite of its own) that every MiniMap draws where the object is.
//
// The icon shows while the component is enabled, `visible` is on and its object is shown;
// disabling the component, hide() or hiding the object takes it off the map at once (the same
// frame), and enabling or show() brings it back. removeImmediately() takes the icon off and
// destroys the marker there and then: nothing of it is drawn again, and getComponent() no
// longer finds it.
//
// Scene data:
//   - type: MiniMapMarker
//     kind: Objective      # Player, Enemy, Objective, Vehicle, Custom
//     sprite: "sprite:x"   # replaces the kind's icon (Custom needs one)
//     colour: [1, 1, 1, 1] # multiplies the icon's own colour
//     size: 0              # canvas units; 0: the map's markerSize
//     clampToRim: false    # out of range: stays on the rim (true) or is hidden
//     visible: true
#include <span>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {

class GameObject;

enum class MarkerKind { Player, Enemy, Objective, Vehicle, Custom };
inline std::span<const EnumName> enumNames(MarkerKind) {
  static const EnumName names[] = {{"Player", 0}, {"Enemy", 1}, {"Objective", 2}, {"Vehicle", 3}, {"Custom", 4}};
  return names;
}

class MiniMapMarker final : public Behaviour {
 public:
  MarkerKind kind = MarkerKind::Objective;
  Asset<Sprite> sprite;
  Colour colour{1, 1, 1, 1};
  float size = 0;
  bool clampToRim = false;
  bool visible = true;

  void show();
  void hide();
  // Off the map now, and the component is destroyed (at once for everything that asks).
  void removeImmediately();
  // Whether the icon is meant to be on the map (enabled, visible, object shown).
  bool shown() const { return isActiveAndEnabled() && visible && !removed_; }
  // Player and vehicle icons point the way their object faces.
  bool turnsWithObject() const { return kind == MarkerKind::Player || kind == MarkerKind::Vehicle; }

  // The markers enabled now, in the order they were enabled.
  static std::vector<MiniMapMarker*> enabledMarkers();
  // Forgets every marker (engine teardown).
  static void clearRegistry();

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  static void describe(Describe<MiniMapMarker>& d);

 private:
  friend class MiniMap;
  void hideIcons();
  // The icons maps made for this marker; hidden by the marker itself so that a change shows
  // in the frame it is made, whatever runs after it.
  std::vector<Ref<GameObject>> icons_;
  bool removed_ = false;
};

}  // namespace platform

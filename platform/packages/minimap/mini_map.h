#pragma once
// A round mini-map: the city's layout round a followed target, turning with it (or north up),
// with the icons of every enabled MiniMapMarker in range.
//
// It sits on an interface element (square for a circle); the element's own Image, if any, is
// the map's background. At start it reads the layout from the scene: every shown static
// MeshRenderer with a Box or Plane mesh whose first material is named in one of the material
// lists becomes a flat rectangle of that list's colour (its footprint on the ground), drawn
// in the order ground, water, blocks, roads, buildings. The city kit's pieces need nothing
// more; rebuildLayout() reads the scene again after it changes.
//
// The map draws itself in three children it makes: "Layout" (clipped to the circle by an
// ellipse RectMask), and "Markers" over it, unclipped, so an icon on the rim shows whole.
// World +X is east (right on a north-up map) and +Z north (up).
//
// Scene data:
//   - type: MiniMap
//     target: "@player"     # the followed node; the map stands still without one
//     northUp: false        # false: the target's heading points up
//     range: 60             # metres from the centre to the rim (the zoom)
//     markerSize: 28        # canvas units
//     roadMaterials: [road_lane, road_crossing, asphalt, parking_bay]   (and the others below)
//     roadColour: "#..."    (groundColour, waterColour, blockColour, buildingColour)
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {

class GameObject;
class MiniMapMarker;

class MiniMap final : public Behaviour {
 public:
  Ref<Transform> target;
  bool northUp = false;
  float range = 60;
  float markerSize = 28;
  std::vector<std::string> groundMaterials{"grass"};
  std::vector<std::string> waterMaterials{"water"};
  std::vector<std::string> blockMaterials{"pavement", "concrete"};
  std::vector<std::string> roadMaterials{"road_lane", "road_crossing", "asphalt", "parking_bay"};
  std::vector<std::string> buildingMaterials{"facade_office", "facade_brick", "facade_concrete", "facade_shop",
                                             "warehouse_wall", "container_red", "container_blue", "container_green"};
  Colour groundColour{0.33f, 0.45f, 0.3f, 1};
  Colour waterColour{0.2f, 0.42f, 0.65f, 1};
  Colour blockColour{0.52f, 0.54f, 0.56f, 1};
  Colour roadColour{0.16f, 0.17f, 0.2f, 1};
  Colour buildingColour{0.78f, 0.76f, 0.7f, 1};

  // Follows another node (null: the map stands still where it is).
  void setTarget(Transform* node) { target = node; }
  // Metres from the centre to the rim; kept above 1.
  void setRange(float metres);
  // Reads the layout from the scene again.
  void rebuildLayout();
  int layoutPieces() const { return pieces_; }

  // Where a world point shows, in canvas units from the map's centre (before any clamping).
  vec2 mapPoint(const vec3& world) const;
  // The map's heading: degrees clockwise from north that point up (0 when north up).
  float heading() const;
  // The icon this map shows for a marker (null when it has none).
  GameObject* iconOf(const MiniMapMarker& marker) const;
  // Canvas units from the centre to the rim.
  float radius() const;

  void awake() override;
  void start() override;
  void lateUpdate() override;
  void onDisable() override;

  static void describe(Describe<MiniMap>& d);

 private:
  struct Icon {
    Ref<MiniMapMarker> marker;
    Ref<GameObject> object;
  };
  void makeChildren();
  void place();
  GameObject* iconFor(MiniMapMarker& marker);

  Ref<GameObject> layout_, turn_, offset_, markers_;
  std::vector<Icon> icons_;
  int pieces_ = 0;
  vec3 centre_{0};
};

}  // namespace platform

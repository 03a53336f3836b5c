#pragma once
// Arcs round the middle of the screen pointing to where the player's hits come from: the top
// for a hit from ahead, the right for one from the right, the bottom for one from behind. Each
// arc keeps pointing at its source as the viewer turns and fades out over `duration` seconds
// (real time by default, so it fades during slow motion and pauses too). A second hit from
// within 20 degrees of a showing arc renews that arc; at most `maxArcs` show at once (a new
// one replaces the oldest).
//
// Put it on a full-screen interface element. Scene data:
//   - type: DamageIndicator
//     viewer: "@fps_camera"   # whose view the directions are taken in; empty: the main camera
//     duration: 1.2
//     radius: 0.3             # of the screen's smaller side, from the middle to the arcs
//     arcDegrees: 50
//     thickness: 14           # canvas units
//     colour: [0.9, 0.05, 0.05, 0.85]
//     realTime: true
//     maxArcs: 4
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {

class GameObject;

class DamageIndicator final : public Behaviour {
 public:
  Ref<Transform> viewer;
  float duration = 1.2f;
  float radius = 0.3f;
  float arcDegrees = 50;
  float thickness = 14;
  Colour colour{0.9f, 0.05f, 0.05f, 0.85f};
  bool realTime = true;
  int maxArcs = 4;

  // A hit from a point in the world.
  void showHit(const vec3& from);
  // A hit from a direction relative to the viewer: degrees clockwise from straight ahead.
  void showDirection(float degrees);
  // Takes every arc off at once.
  void clear();

  int arcCount() const { return static_cast<int>(arcs_.size()); }
  // Where arc i points on the screen (degrees clockwise from the top) and its alpha now.
  float arcAngle(int i) const;
  float arcAlpha(int i) const;

  void awake() override;
  void lateUpdate() override;

  static void describe(Describe<DamageIndicator>& d);

 private:
  struct Arc {
    bool fromPoint;
    vec3 point;
    float angle;  // screen degrees, clockwise from the top
    float age;
    Ref<GameObject> node;
  };
  Transform* viewerNode() const;
  float angleTo(const vec3& point) const;
  void add(bool fromPoint, const vec3& point, float angle);
  GameObject* makeArc();
  void draw(Arc& arc);
  std::vector<Arc> arcs_;
};

}  // namespace platform

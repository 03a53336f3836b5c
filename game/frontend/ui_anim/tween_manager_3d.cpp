/*
 * Replays a local move and a scale on a scene node at every enable. Both begin by writing their
 * start value to the node, and they run side by side over the same duration; only the move uses
 * ease and ends with a sound.
 */
#include "game/frontend/ui_anim/tween_manager_3d.h"

#include "game/frontend/settings/sound_manager.h"
#include "platform/core/transform.h"

namespace game {

namespace tw = platform::tween;

void TweenManager3D::onEnable() {
  platform::Transform& n = transform();
  if (isPosition) {
    platform::vec3 at = n.localPosition();
    // A switched-off axis keeps its current coordinate throughout. With isX off and the node at x
    // = 5, both from.x and to.x are 5.
    platform::vec3 from{isX ? startX : at.x, isY ? startY : at.y, isZ ? startZ : at.z};
    n.setLocalPosition(from);
    platform::vec3 to{isX ? endX : from.x, isY ? endY : from.y, isZ ? endZ : from.z};
    tw::moveLocal(n, to, duration).setEase(ease).onComplete([] {
      // The manager is looked up when the move ends, not when it starts, and both it and its
      // source may be null.
      if (SoundManager* s = SoundManager::Instance())
        if (s->barksource) s->barksource->play();
    });
  }
  if (isScale) {
    // The scale has no end setting: it runs from startScale to 1.
    n.setLocalScale(platform::vec3(startScale));
    tw::scale(n, platform::vec3(1), duration);
  }
}

void TweenManager3D::describe(platform::Describe<TweenManager3D>& d) {
  d.field("isScale", &TweenManager3D::isScale)
      .field("startScale", &TweenManager3D::startScale)
      .field("isPosition", &TweenManager3D::isPosition)
      .field("isX", &TweenManager3D::isX)
      .field("startX", &TweenManager3D::startX)
      .field("endX", &TweenManager3D::endX)
      .field("isY", &TweenManager3D::isY)
      .field("startY", &TweenManager3D::startY)
      .field("endY", &TweenManager3D::endY)
      .field("isZ", &TweenManager3D::isZ)
      .field("startZ", &TweenManager3D::startZ)
      .field("endZ", &TweenManager3D::endZ)
      .field("duration", &TweenManager3D::duration)
      .field("ease", &TweenManager3D::ease);
}

}  // namespace game
